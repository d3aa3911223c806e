// The screen as a screen reader hears it: rows as words between the picture's characters.
#include "console/web/screen_reading.h"

#include <cstring>

namespace console::web {
namespace {

struct RowText {
    uint8_t text[kColumns];
    int length;
};

bool IsGap(uint8_t character) {
    return character == ' ' || character == 0x00 || character == 0xFF ||
           IsPictureCharacter(character);
}

// Three blank cells or more part columns (the credits' grid of names), not words: read as a
// pause. Justified text stretches its gaps to two at most.
constexpr int kColumnGap = 3;

bool IsPunctuation(uint8_t character) {
    return character == ',' || character == '.' || character == ':' || character == ';' ||
           character == '!' || character == '?';
}

// A row's characters with the picture and every run of spaces read as one space, a wide gap
// between columns as a comma, trimmed.
RowText SpokenRow(const uint8_t* displayMemory, int row, int fromColumn, int toColumn) {
    RowText out{{}, 0};
    int gap = 0;
    for (int column = fromColumn; column <= toColumn; ++column) {
        const uint8_t character = displayMemory[CellIndex(column, row) * 2];
        if (IsGap(character)) {
            if (out.length > 0) ++gap;
            continue;
        }
        if (gap >= kColumnGap && !IsPunctuation(out.text[out.length - 1]))
            out.text[out.length++] = ',';
        if (gap > 0) out.text[out.length++] = ' ';
        gap = 0;
        out.text[out.length++] = character;
    }
    return out;
}

bool SameText(const RowText& a, const RowText& b) {
    return a.length == b.length && std::memcmp(a.text, b.text, a.length) == 0;
}

void Append(Spoken& out, const uint8_t* text, int length) {
    if (length == 0) return;
    if (out.length > 0) out.text[out.length++] = kSpokenLineBreak;
    std::memcpy(out.text + out.length, text, length);
    out.length += length;
}

bool RowCharactersDiffer(const uint8_t* before, const uint8_t* now, int row) {
    for (int column = 1; column <= kColumns; ++column) {
        const int at = CellIndex(column, row) * 2;
        if (before[at] != now[at]) return true;
    }
    return false;
}

bool AnyCellDiffers(const uint8_t* before, const uint8_t* now) {
    return std::memcmp(before, now, kScreenBytes) != 0;
}

bool OnScreen(int column, int row) {
    return column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
}

constexpr uint8_t kBlankWord[] = {'b', 'l', 'a', 'n', 'k'};
constexpr uint8_t kSpaceWord[] = {'s', 'p', 'a', 'c', 'e'};

// The stretch of the row between picture characters that holds the column; false on one.
bool PhraseSpan(const uint8_t* displayMemory, int column, int row, int& from, int& to) {
    const auto at = [&](int c) { return displayMemory[CellIndex(c, row) * 2]; };
    if (!OnScreen(column, row) || IsPictureCharacter(at(column))) return false;
    from = column;
    to = column;
    while (from > 1 && !IsPictureCharacter(at(from - 1)))
        --from;
    while (to < kColumns && !IsPictureCharacter(at(to + 1)))
        ++to;
    return true;
}

bool IsDigit(uint8_t character) {
    return character >= '0' && character <= '9';
}

// "1.", "2.answer", "." : a numbered or dotted line of a list (not "2.88 MB").
bool IsListLine(const RowText& text) {
    int digits = 0;
    while (digits < text.length && IsDigit(text.text[digits]))
        ++digits;
    return digits < text.length && text.text[digits] == '.' &&
           (digits + 1 == text.length || !IsDigit(text.text[digits + 1]));
}

void AppendWords(Spoken& out, const uint8_t* text, int length) {
    if (out.length > 0 && length > 0) out.text[out.length++] = ' ';
    std::memcpy(out.text + out.length, text, length);
    out.length += length;
}

// The phrase at the cursor; the first line of a list comes with its heading (the row above the
// list in the same box), so that a reader knows which list it begins, and a line marked by a
// dot alone says its place in the list ("line 2") rather than "dot".
void ReadPhraseWithHeading(const uint8_t* displayMemory, int column, int row, Spoken& out) {
    out.length = 0;
    int from = 0, to = 0;
    if (!PhraseSpan(displayMemory, column, row, from, to)) return;
    const RowText phrase = SpokenRow(displayMemory, row, from, to);
    if (!IsListLine(phrase)) return Append(out, phrase.text, phrase.length);
    int above = row - 1;
    while (above >= 1 && !IsPictureCharacter(displayMemory[CellIndex(column, above) * 2]) &&
           IsListLine(SpokenRow(displayMemory, above, from, to)))
        --above;
    const bool headed = above >= 1 &&
                        !IsPictureCharacter(displayMemory[CellIndex(column, above) * 2]) &&
                        SpokenRow(displayMemory, above, from, to).length > 0;
    const int place = row - above;
    if (headed && place == 1) {
        const RowText heading = SpokenRow(displayMemory, above, from, to);
        Append(out, heading.text, heading.length);
        return AppendWords(out, phrase.text, phrase.length);
    }
    if (phrase.text[0] != '.' || place > 99) return Append(out, phrase.text, phrase.length);
    uint8_t line[] = {'l', 'i', 'n', 'e', ' ', 0, 0};
    int length = 5;
    if (place >= 10) line[length++] = static_cast<uint8_t>('0' + place / 10);
    line[length++] = static_cast<uint8_t>('0' + place % 10);
    Append(out, line, length);
    const int rest = phrase.length > 1 && phrase.text[1] == ' ' ? 2 : 1;
    AppendWords(out, phrase.text + rest, phrase.length - rest);
}

// Characters typed or erased on the cursor's row: those alone, not the whole field again.
void ReadTyped(const uint8_t* before, const uint8_t* now, int row, Spoken& out) {
    int first = kColumns, last = 1;
    for (int column = 1; column <= kColumns; ++column) {
        const int at = CellIndex(column, row) * 2;
        if (before[at] == now[at]) continue;
        if (column < first) first = column;
        last = column;
    }
    RowText text = SpokenRow(now, row, first, last);
    if (text.length == 0) text = SpokenRow(before, row, first, last);  // what was erased
    if (text.length > 0)
        Append(out, text.text, text.length);
    else
        Append(out, kSpaceWord, sizeof kSpaceWord);
}

// When every changed row's text was on the screen already, a scroll by a line brought in a
// copy of a line that left (most often a blank one): the row at the end it came in from, or 0
// when the change was no scroll.
int BroughtInRow(const uint8_t* before, const uint8_t* now) {
    int firstChanged = 0, lastChanged = 0, changed = 0, up = 0, down = 0;
    for (int row = 1; row <= kRows; ++row) {
        if (!RowCharactersDiffer(before, now, row)) continue;
        if (firstChanged == 0) firstChanged = row;
        lastChanged = row;
        ++changed;
        const RowText text = SpokenRow(now, row, 1, kColumns);
        if (row < kRows && SameText(text, SpokenRow(before, row + 1, 1, kColumns))) ++up;
        if (row > 1 && SameText(text, SpokenRow(before, row - 1, 1, kColumns))) ++down;
    }
    if (changed < 2) return 0;
    if (up >= changed - 1 && up >= down) return lastChanged;
    if (down >= changed - 1) return firstChanged;
    return 0;
}

// The rows whose characters changed, each unless the same text stood on some row before (each
// row of before vouches for one row of now, so repeated lines still count); a blank row new
// to the screen is said as such when it is all that is new.
void ReadNewRows(const uint8_t* before, const uint8_t* now, Spoken& out) {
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
        for (int other = 0; other < kRows && before && !seen; ++other) {
            if (!used[other] && SameText(earlier[other], text)) seen = used[other] = true;
        }
        if (!seen) Append(out, text.text, text.length);
    }
    if (out.length > 0 || !before) return;
    const int row = BroughtInRow(before, now);
    if (row == 0) return;
    const RowText text = SpokenRow(now, row, 1, kColumns);
    if (text.length > 0)
        Append(out, text.text, text.length);
    else
        Append(out, kBlankWord, sizeof kBlankWord);
}

}  // namespace

void ReadCursorPhrase(const uint8_t* displayMemory, int column, int row, Spoken& out) {
    out.length = 0;
    int from = 0, to = 0;
    if (!PhraseSpan(displayMemory, column, row, from, to)) return;
    const RowText text = SpokenRow(displayMemory, row, from, to);
    Append(out, text.text, text.length);
}

void ReadChange(const uint8_t* before, int beforeColumn, int beforeRow, const uint8_t* now,
                int column, int row, Spoken& out) {
    Spoken phrase;
    ReadPhraseWithHeading(now, column, row, phrase);
    bool otherRowsChanged = before == nullptr;
    for (int r = 1; r <= kRows && !otherRowsChanged; ++r)
        otherRowsChanged = r != row && RowCharactersDiffer(before, now, r);
    out.length = 0;
    if (otherRowsChanged) {
        ReadNewRows(before, now, out);
        Append(out, phrase.text, phrase.length);
        return;
    }
    if (beforeRow == row && RowCharactersDiffer(before, now, row)) {
        ReadTyped(before, now, row, out);
        return;
    }
    const bool cursorMoved = beforeColumn != column || beforeRow != row;
    if (cursorMoved || AnyCellDiffers(before, now)) Append(out, phrase.text, phrase.length);
}

}  // namespace console::web
