// What a screen reader says about the screen. Where the program tells its place (a menu and its
// entry, a page, an article, a question) that is said, in its words; the screen's text only where
// it is the matter (an article's lines, a page). Without a place, as screen readers do in a
// terminal: the text at the cursor when the cursor moves or its row changes (a menu's highlight
// is colour alone, so a change of colour counts), and the text new to the screen when other rows
// change.
#pragma once

#include <cstdint>

#include "console/device.h"
#include "console/screen_picture.h"

namespace console::web {

// Lines of spoken text are joined by this byte; every other byte is a code page 437 character.
constexpr uint8_t kSpokenLineBreak = '\n';
// Every row of the screen and the cursor's phrase with a heading, with their line breaks.
constexpr int kSpokenMax = kCells + kRows + 2 * kColumns + 2;

struct Spoken {
    uint8_t text[kSpokenMax];
    int length;
};

// Box lines, blocks, shades, dots and the glyphs of the control codes: the picture around the
// text, read as a gap between words.
constexpr bool IsPictureCharacter(uint8_t character) {
    return (character >= 0x01 && character <= 0x1F) || character == 0x7F ||
           (character >= 0xB0 && character <= 0xDF) || character == 0xF9 || character == 0xFA ||
           character == 0xFE;
}

// The text at the cursor: the stretch of the cursor's row between picture characters that
// holds the cursor's cell, trimmed; empty when the cursor stands on a picture character.
void ReadCursorPhrase(const uint8_t* displayMemory, int column, int row, Spoken& out);

// What changed between two frames, as it is said: when characters changed on a row other than
// the cursor's, every changed row whose text was not already on the screen (a scroll says only
// the lines it brings in, "blank" for a blank one), then the phrase at the cursor; when only
// the cursor's row changed and the cursor stayed on it, the characters typed or erased; when
// the cursor moved or colours changed, the phrase at the cursor alone, the first line of a list
// ("1.") with the heading above it. A gap of three cells or more reads as a comma. before is
// null for the first frame.
void ReadChange(const uint8_t* before, int beforeColumn, int beforeRow, const uint8_t* now,
                int column, int row, Spoken& out);

// What ReadInputLine reported since the last frame: the last edit, and how many characters were
// erased one by one.
struct LineEditFacts {
    bool any;
    LineEdit edit;
    uint8_t character;
    int erased;
};

struct FrameFacts {
    const uint8_t* before;  // null for the first frame
    int beforeColumn, beforeRow;
    const uint8_t* now;
    int column, row;
    const ReaderPlace* place;      // where the program waits now; null: it never said
    const ReaderPlace* lastPlace;  // where it waited at the frame before; null: nowhere yet
    LineEditFacts edit;
};

// What is said of a frame: a new screen by its name and its words (a menu with its entries in
// their order and the highlighted one's place), a move by the new place, a key that changed
// nothing by why (the end of an article, a full answer) or the place again, an edit of an answer
// by what it did (never the character typed: the screen reader echoes that itself).
void ReadFrame(const FrameFacts& facts, Spoken& out);

// Where the reader is, for a reader coming back to the page: "Main menu: Credits, 4 of 4".
void ReadPlace(const ReaderPlace& place, Spoken& out);

}  // namespace console::web
