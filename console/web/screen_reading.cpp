// The screen as a screen reader hears it: rows as words between the picture's characters.
#include "console/web/screen_reading.h"

#include <cstring>

namespace console::web {
namespace {

// Not null-terminated: only the first length bytes count. A space is written only for a gap cell
// already passed, so the text never outgrows the columns read.
struct RowText {
    uint8_t text[kColumns];
    int length;
};

// 0x00 and 0xFF show as blanks in code page 437 but are not picture characters, so they separate
// words without ending the phrase at the cursor.
bool IsGap(uint8_t character) {
    return character == ' ' || character == 0x00 || character == 0xFF ||
           IsPictureCharacter(character);
}

// A row's characters with the picture and every run of spaces read as one space, trimmed.
RowText SpokenRow(const uint8_t* displayMemory, int row, int fromColumn, int toColumn) {
    RowText out{{}, 0};
    bool pendingSpace = false;
    for (int column = fromColumn; column <= toColumn; ++column) {
        const uint8_t character = displayMemory[CellIndex(column, row) * 2];
        if (IsGap(character)) {
            // Stays false until a character has been written, which drops leading gaps. A trailing
            // gap is dropped because the space is written only ahead of the next character.
            pendingSpace = out.length > 0;
            continue;
        }
        if (pendingSpace) out.text[out.length++] = ' ';
        pendingSpace = false;
        out.text[out.length++] = character;
    }
    return out;
}

bool SameText(const RowText& a, const RowText& b) {
    return a.length == b.length && std::memcmp(a.text, b.text, a.length) == 0;
}

// An empty text adds no line break either. Nothing checks the room left: kSpokenMax covers all
// rows plus one phrase, so out.length must start at 0 for each reading.
void Append(Spoken& out, const uint8_t* text, int length) {
    if (length == 0) return;
    if (out.length > 0) out.text[out.length++] = kSpokenLineBreak;
    std::memcpy(out.text + out.length, text, length);
    out.length += length;
}

// Compares the character bytes only, so a change of colour on another row does not count as new
// text.
bool RowCharactersDiffer(const uint8_t* before, const uint8_t* now, int row) {
    for (int column = 1; column <= kColumns; ++column) {
        const int at = CellIndex(column, row) * 2;
        if (before[at] != now[at]) return true;
    }
    return false;
}

// Takes in the attribute bytes too, which is how a highlight that only changes colour gets spoken.
bool AnyCellDiffers(const uint8_t* before, const uint8_t* now) {
    return std::memcmp(before, now, kScreenBytes) != 0;
}

bool OnScreen(int column, int row) {
    return column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
}

// The rows whose characters changed, each unless the same text stood on some row before (each
// row of before vouches for one row of now, so repeated lines still count).
void ReadNewRows(const uint8_t* before, const uint8_t* now, Spoken& out) {
    // The whole table is filled before any row is spoken, so that an unchanged row further down
    // has claimed its own text before a changed row above can match it.
    RowText earlier[kRows];
    bool used[kRows] = {};
    for (int row = 1; row <= kRows; ++row) {
        earlier[row - 1] = before ? SpokenRow(before, row, 1, kColumns) : RowText{{}, 0};
        // A row that stayed vouches for itself.
        used[row - 1] = before && !RowCharactersDiffer(before, now, row);
    }
    for (int row = 1; row <= kRows; ++row) {
        if (before && !RowCharactersDiffer(before, now, row)) continue;
        const RowText text = SpokenRow(now, row, 1, kColumns);
        bool seen = false;
        // Without a before frame nothing can match, so every row with text is said.
        for (int other = 0; other < kRows && before && !seen; ++other) {
            if (!used[other] && SameText(earlier[other], text)) seen = used[other] = true;
        }
        if (!seen) Append(out, text.text, text.length);
    }
}

}  // namespace

// The length is cleared first, so each early return leaves an empty phrase.
void ReadCursorPhrase(const uint8_t* displayMemory, int column, int row, Spoken& out) {
    out.length = 0;
    if (!OnScreen(column, row)) return;
    const auto at = [&](int c) { return displayMemory[CellIndex(c, row) * 2]; };
    if (IsPictureCharacter(at(column))) return;
    // Blanks do not stop the search, only picture characters and the row's ends do. The bounds are
    // tested first, so at() never leaves the row.
    int from = column, to = column;
    while (from > 1 && !IsPictureCharacter(at(from - 1)))
        --from;
    while (to < kColumns && !IsPictureCharacter(at(to + 1)))
        ++to;
    const RowText text = SpokenRow(displayMemory, row, from, to);
    Append(out, text.text, text.length);
}

void ReadChange(const uint8_t* before, int beforeColumn, int beforeRow, const uint8_t* now,
                int column, int row, Spoken& out) {
    Spoken phrase;
    ReadCursorPhrase(now, column, row, phrase);
    // A first frame counts as changed everywhere and returns below, so AnyCellDiffers never gets a
    // null before.
    bool otherRowsChanged = before == nullptr;
    for (int r = 1; r <= kRows && !otherRowsChanged; ++r)
        otherRowsChanged = r != row && RowCharactersDiffer(before, now, r);
    out.length = 0;
    if (otherRowsChanged) {
        ReadNewRows(before, now, out);
        Append(out, phrase.text, phrase.length);
        return;
    }
    const bool cursorMoved = beforeColumn != column || beforeRow != row;
    if (cursorMoved || AnyCellDiffers(before, now)) Append(out, phrase.text, phrase.length);
}

}  // namespace console::web
