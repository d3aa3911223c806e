// A picture as an ANSI-art file, the form art editors write and art viewers read, and as a
// BinaryText .bin, each with its SAUCE record.
#include <charconv>
#include <string>

#include "console/model/colours.h"
#include "content/labels.h"
#include "tools/content/exports.h"

namespace content_tool {

namespace {

// SAUCE flags: blink, not iCE colours (bit 0 clear); 9-dot letter spacing (bits 1-2 = 10b); the
// shape of the PC's screen, whose dots were taller than wide, to be stretched (bits 3-4 = 01b).
constexpr uint8_t kSauceFlags = 0x04 | 0x08;
constexpr std::string_view kSauceFontName = "IBM VGA";
// As the credits give them: the ANSI is Nightjar's, of the Quasar Art Xchange.
constexpr std::string_view kSauceAuthor = "Nightjar";
constexpr std::string_view kSauceGroup = "Quasar Art Xchange";
// The date, so that the output does not change by day.
constexpr std::string_view kSauceDate = "19911019";

// What a record says its file is: data type, file type and the two numbers that go with them.
struct SauceKind {
    uint8_t dataType;
    uint8_t fileType;
    uint16_t info1, info2;
};
constexpr SauceKind kAnsiSauce = {1, 1, console::kColumns, console::kRows};  // character, ANSi
// BinaryText: the file type is half the width in columns, the rows follow from the size.
constexpr SauceKind kBinSauce = {5, console::kColumns / 2, 0, 0};

struct PictureTitle {
    std::string_view name, title;
};
constexpr PictureTitle kTitles[] = {
    {"MainMenuPicture", "The QAX Report #3: title screen"},
    {"GameReviewsMenuPicture", "Menu: Game Reviews"},
    {"NewsMenuPicture", "Menu: News/Releases"},
    {"IntroductionPicture", "The QAX Report #3: introduction"},
    {"CreditsPicture", "The QAX Report #3: credits"},
    {"NewsFramePicture", "News frame"},
    {"ApplicationFormPicture", "Distribution site application"},
};
constexpr std::string_view kReviewFrameName = "ReviewFramePicture";

// Bytes that art viewers act on instead of drawing (tab, line feed, carriage return, end of
// file, escape) go out as spaces, and so does 00h, which some end a string on; the .bin keeps
// them. The VGA draws 00h as a blank, so only the others change what a viewer shows.
bool IsActedOn(uint8_t c) {
    return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0x1A || c == 0x1B;
}

uint8_t ExportedGlyph(uint8_t c) {
    return IsActedOn(c) ? ' ' : c;
}

// A cell an editor leaves out at the end of a row: nothing drawn on black.
bool IsBlankOnBlack(uint8_t glyph, uint8_t attribute) {
    return ExportedGlyph(glyph) == ' ' && console::AttributeBackground(attribute) == 0;
}

void AppendPadded(std::string& out, std::string_view text, size_t width, char pad) {
    const std::string_view cut = text.substr(0, width);
    out += cut;
    out.append(width - cut.size(), pad);
}

void AppendLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendSgr(std::string& out, uint8_t attribute) {
    const int foreground = console::AttributeForeground(attribute);
    const int background = console::AttributeBackground(attribute);
    // Art viewers take bold as the bright half of the foreground, as ANSI.SYS did.
    out += "\x1b[0";
    if (foreground >= 8) out += ";1";
    out += ";3" + std::to_string(console::kAnsiColourOrder[foreground & 7]);
    out += ";4" + std::to_string(console::kAnsiColourOrder[background]);
    out += 'm';
}

// SAUCE 00: 128 bytes after the file's own fileSize bytes and an end-of-file byte.
void AppendSauce(std::string& out, const SauceKind& kind, std::string_view title) {
    const auto fileSize = static_cast<uint32_t>(out.size());
    out += '\x1a';
    out += "SAUCE00";
    AppendPadded(out, title, 35, ' ');
    AppendPadded(out, kSauceAuthor, 20, ' ');
    AppendPadded(out, kSauceGroup, 20, ' ');
    out += kSauceDate;
    AppendLe(out, fileSize, 4);
    out += static_cast<char>(kind.dataType);
    out += static_cast<char>(kind.fileType);
    AppendLe(out, kind.info1, 2);
    AppendLe(out, kind.info2, 2);
    AppendLe(out, 0, 2);
    AppendLe(out, 0, 2);
    out += '\x00';  // no comment lines
    out += static_cast<char>(kSauceFlags);
    AppendPadded(out, kSauceFontName, 22, '\0');
}

}  // namespace

std::string SauceTitle(std::string_view pictureName) {
    for (const PictureTitle& entry : kTitles)
        if (entry.name == pictureName) return std::string(entry.title);
    if (pictureName.substr(0, kReviewFrameName.size()) == kReviewFrameName) {
        const std::string_view digits = pictureName.substr(kReviewFrameName.size());
        int number = 0;
        const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (read.ptr == digits.data() + digits.size() && number >= 1 &&
            number <= static_cast<int>(std::size(content::kReviewLabels)))
            return "Review frame: " + std::string(content::kReviewLabels[number - 1]);
    }
    return std::string(pictureName);
}

std::string FormatAnsi(const console::ScreenPicture& picture, std::string_view title) {
    std::string out;
    int current = -1;
    bool afterFullRow = false;
    for (int row = 1; row <= console::kRows; ++row) {
        const auto glyphAt = [&](int column) {
            return picture.bytes[console::CellIndex(column, row) * 2];
        };
        const auto attributeAt = [&](int column) {
            return picture.bytes[console::CellIndex(column, row) * 2 + 1];
        };
        int end = console::kColumns;
        while (end > 0 && IsBlankOnBlack(glyphAt(end), attributeAt(end)))
            --end;
        // Viewers size the image by the last cell written: the last row keeps one cell so that
        // the picture stays 25 rows high. After a full row the cursor waits in column 80 for
        // the next write to wrap it (xterm and its kind; ANSI.SYS wraps at once): a bare CR
        // there would cancel that wait and lose the row, so the row under a full one always
        // writes its first cell.
        if ((row == console::kRows || afterFullRow) && end == 0) end = 1;
        for (int column = 1; column <= end; ++column) {
            if (attributeAt(column) != current) {
                current = attributeAt(column);
                AppendSgr(out, static_cast<uint8_t>(current));
            }
            out += static_cast<char>(ExportedGlyph(glyphAt(column)));
        }
        // A write in column 80 wraps to the next row, so a full row needs no line end.
        afterFullRow = end == console::kColumns;
        if (!afterFullRow && row < console::kRows) out += "\r\n";
    }
    out += "\x1b[0m";
    AppendSauce(out, kAnsiSauce, title);
    return out;
}

std::string FormatBin(const console::ScreenPicture& picture, std::string_view title) {
    std::string out(reinterpret_cast<const char*>(picture.bytes), console::kScreenBytes);
    AppendSauce(out, kBinSauce, title);
    return out;
}

}  // namespace content_tool
