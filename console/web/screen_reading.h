// What a screen reader says about the screen, as screen readers do in a terminal: the text at
// the cursor when the cursor moves or its row changes (a menu's highlight is colour alone, so a
// change of colour counts), and the text new to the screen when other rows change.
#pragma once

#include <cstdint>

#include "console/model/screen_picture.h"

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

}  // namespace console::web
