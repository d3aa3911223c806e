// The console device for a web browser: display memory drawn to the page's canvas whenever the
// program waits for a key, keys from the page's key events in PC codes, the browser's date, and
// the program's end shown on the page. The page side is web_device.js; a key wait suspends the
// program through Asyncify so that the browser keeps running.
#include <cstdlib>

#include "console/cp437/cp437.h"
#include "console/device.h"
#include "console/web/screen_reading.h"
#include "console/web/vga_raster.h"

// Implemented in web_device.js.
extern "C" {
void web_device_start(const uint32_t* glyphCodePoints, int columns, int rows, int cellWidth,
                      int cellHeight, int cursorFirstLine, int cursorLines);
int web_take_key();  // a key byte, kNoKey, or kBreakOrEnd
int web_wait_key();  // suspends until a key byte or a break
int web_break_requested();
void web_drop_keys();
void web_show_frame(const uint8_t* rgba, const uint8_t* cells, int firstRow, int lastRow,
                    int cursorColumn, int cursorRow, uint32_t cursorColour);
// What a screen reader says of the frame just shown, the text at the cursor, and where the reader
// is (said again when the reader comes back to the page), in CP437; the place's kind by name
// (null: none), title, entry and number, for the page's address.
void web_speak(const uint8_t* said, int saidLength, const uint8_t* phrase, int phraseLength,
               const uint8_t* placeWords, int placeWordsLength, const char* placeKind,
               const char* title, int titleLength, const char* entry, int entryLength, int number);
void web_beep();
uint32_t web_calendar_date();          // year << 16 | month << 8 | day
void web_program_ended(int exitCode);  // suspends for good
}

namespace console {
namespace {

constexpr int kNoKey = -2;

// The page's names of the kinds of place.
const char* KindName(PlaceKind kind) {
    switch (kind) {
        case PlaceKind::Menu:
            return "menu";
        case PlaceKind::Page:
            return "page";
        case PlaceKind::Article:
            return "article";
        case PlaceKind::Question:
            return "question";
    }
    return "";
}

web::ScreenRaster Raster;
web::Spoken Said, Phrase, PlaceWords;
// Where the program waits now and where it waited at the last frame, and what its line input did
// since the place was reported.
ReaderPlace Place, SaidPlace;
bool PlaceKnown, SaidPlaceKnown;
web::LineEditFacts Edit;
uint32_t GlyphCodePoints[256];
int ShownCursorColumn, ShownCursorRow;
uint32_t ShownCursorColour;

// Tells the page what a screen reader says of the change from what the page shows now. The last
// frame, the program's end, is said from the screen alone: its closing words.
void SpeakChange(bool ending) {
    const uint8_t* before = Raster.drawnOnce ? Raster.drawnCells : nullptr;
    if (ending) {
        web::ReadChange(before, ShownCursorColumn, ShownCursorRow, Console.displayMemory,
                        Console.cursorColumn, Console.cursorRow, Said);
    } else {
        web::ReadFrame({before, ShownCursorColumn, ShownCursorRow, Console.displayMemory,
                        Console.cursorColumn, Console.cursorRow, PlaceKnown ? &Place : nullptr,
                        SaidPlaceKnown ? &SaidPlace : nullptr, Edit},
                       Said);
    }
    SaidPlace = Place;
    SaidPlaceKnown = PlaceKnown;
    Edit = {};
    web::ReadCursorPhrase(Console.displayMemory, Console.cursorColumn, Console.cursorRow, Phrase);
    PlaceWords.length = 0;
    if (PlaceKnown) web::ReadPlace(Place, PlaceWords);
    web_speak(Said.text, Said.length, Phrase.text, Phrase.length, PlaceWords.text,
              PlaceWords.length, PlaceKnown ? KindName(Place.kind) : nullptr, Place.title.data(),
              static_cast<int>(Place.title.size()), Place.entry.data(),
              static_cast<int>(Place.entry.size()), Place.number);
}

// Sends what changed since the last frame: the cells' pixels, and the cursor's place and colour.
void ShowFrame(bool ending) {
    SpeakChange(ending);
    const web::ChangedRows rows = web::DrawChangedCells(Raster, Console.displayMemory);
    const uint32_t cursorColour =
        web::CursorColour(Console.displayMemory, Console.cursorColumn, Console.cursorRow);
    if (rows.first == 0 && Console.cursorColumn == ShownCursorColumn &&
        Console.cursorRow == ShownCursorRow && cursorColour == ShownCursorColour)
        return;
    ShownCursorColumn = Console.cursorColumn;
    ShownCursorRow = Console.cursorRow;
    ShownCursorColour = cursorColour;
    web_show_frame(Raster.rgba, Console.displayMemory, rows.first, rows.last, ShownCursorColumn,
                   ShownCursorRow, cursorColour);
}

}  // namespace

void DeviceStart() {
    for (int byte = 0; byte < 256; ++byte)
        GlyphCodePoints[byte] = Cp437ToUnicode(static_cast<uint8_t>(byte));
    web_device_start(GlyphCodePoints, kColumns, kRows, web::kCellWidth, web::kCellHeight,
                     web::kCursorFirstLine, web::kCursorLastLine - web::kCursorFirstLine + 1);
}

bool DeviceBreakRequested() {
    return web_break_requested() != 0;
}

int DeviceReadKeyByte() {
    const int key = web_take_key();
    if (key != kNoKey) return key;
    ShowFrame(false);  // the program is about to wait: show it what it drew
    return web_wait_key();
}

void DeviceDropPendingKeys() {
    web_drop_keys();
}

void DeviceBeep() {
    web_beep();
}

CalendarDate DeviceCalendarDate() {
    const uint32_t date = web_calendar_date();
    return CalendarDate{static_cast<uint16_t>(date >> 16),
                        static_cast<uint16_t>((date >> 8) & 0xFF),
                        static_cast<uint16_t>(date & 0xFF)};
}

void DeviceEndProgram(int exitCode) {
    ShowFrame(true);
    web_program_ended(exitCode);
    std::abort();  // not reached: the page never resumes an ended program
}

void DeviceReportPlace(const ReaderPlace& place) {
    Place = place;
    PlaceKnown = true;
    Edit = {};
}

// Erasures one by one add up; any other edit is the one said.
void DeviceReportLineEdit(LineEdit edit, uint8_t character) {
    const bool erasing = edit == LineEdit::Erased;
    const int erased =
        erasing ? (Edit.any && Edit.edit == LineEdit::Erased ? Edit.erased : 0) + 1 : 0;
    Edit = {true, edit, character, erased};
}

// A page has no signals: nothing ends the program but the program itself.
void DeviceFinishDespiteBreak() {}
void DeviceRemoveOnAbruptEnd(const char*) {}
void DeviceHoldBreaks() {}
void DeviceReleaseBreaks() {}
void DeviceFailWritesPastSizeLimit() {}

}  // namespace console

// The page turns typed characters into the bytes the PC's keyboard gave for them.
extern "C" int WebUnicodeToCp437(uint32_t codePoint) {
    return console::UnicodeToCp437(static_cast<char32_t>(codePoint));
}
