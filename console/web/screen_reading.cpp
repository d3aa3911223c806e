// The screen as a screen reader hears it: rows as words between the picture's characters.
#include "console/web/screen_reading.h"

#include <cstring>
#include <string_view>

#include "console/web/reader_words.h"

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
int BroughtInRow(const uint8_t* before, const uint8_t* now, int fromRow, int toRow) {
    int firstChanged = 0, lastChanged = 0, changed = 0, up = 0, down = 0;
    for (int row = fromRow; row <= toRow; ++row) {
        if (!RowCharactersDiffer(before, now, row)) continue;
        if (firstChanged == 0) firstChanged = row;
        lastChanged = row;
        ++changed;
        const RowText text = SpokenRow(now, row, 1, kColumns);
        if (row < toRow && SameText(text, SpokenRow(before, row + 1, 1, kColumns))) ++up;
        if (row > fromRow && SameText(text, SpokenRow(before, row - 1, 1, kColumns))) ++down;
    }
    if (changed < 2) return 0;
    if (up >= changed - 1 && up >= down) return lastChanged;
    if (down >= changed - 1) return firstChanged;
    return 0;
}

// The rows from fromRow to toRow whose characters changed, each unless the same text stood on
// some row before (each row of before vouches for one row of now, so repeated lines still
// count); a blank row new to the screen is said as such when it is all that is new.
void ReadNewRows(const uint8_t* before, const uint8_t* now, Spoken& out, int fromRow = 1,
                 int toRow = kRows) {
    RowText earlier[kRows];
    bool used[kRows] = {};
    for (int row = 1; row <= kRows; ++row) {
        earlier[row - 1] = before ? SpokenRow(before, row, 1, kColumns) : RowText{{}, 0};
        // A row that stayed vouches for itself.
        used[row - 1] = before && !RowCharactersDiffer(before, now, row);
    }
    for (int row = fromRow; row <= toRow; ++row) {
        if (before && !RowCharactersDiffer(before, now, row)) continue;
        const RowText text = SpokenRow(now, row, 1, kColumns);
        bool seen = false;
        for (int other = 0; other < kRows && before && !seen; ++other) {
            if (!used[other] && SameText(earlier[other], text)) seen = used[other] = true;
        }
        if (!seen) Append(out, text.text, text.length);
    }
    if (out.length > 0 || !before) return;
    const int row = BroughtInRow(before, now, fromRow, toRow);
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

namespace {

using namespace words;

void AppendRaw(Spoken& out, std::string_view text) {
    const int room = kSpokenMax - out.length;
    const int length = static_cast<int>(text.size()) < room ? static_cast<int>(text.size()) : room;
    std::memcpy(out.text + out.length, text.data(), length);
    out.length += length;
}

void AppendLine(Spoken& out, std::string_view text) {
    if (text.empty()) return;
    if (out.length > 0) AppendRaw(out, std::string_view("\n", 1));
    AppendRaw(out, text);
}

void AppendNumber(Spoken& out, int number) {
    char digits[6];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && length < 6);
    while (length > 0)
        AppendRaw(out, std::string_view(&digits[--length], 1));
}

// A label as it is said: without the picture characters a menu draws around it (" ─Credits").
RowText LabelWords(std::string_view label) {
    RowText out{{}, 0};
    bool gap = false;
    for (const char c : label) {
        const uint8_t character = static_cast<uint8_t>(c);
        if (out.length == kColumns) break;
        if (IsGap(character)) {
            gap = out.length > 0;
            continue;
        }
        if (gap) out.text[out.length++] = ' ';
        gap = false;
        if (out.length < kColumns) out.text[out.length++] = character;
    }
    return out;
}

std::string_view View(const RowText& text) {
    return std::string_view(reinterpret_cast<const char*>(text.text), text.length);
}

bool SameWords(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

bool SameScreen(const ReaderPlace& a, const ReaderPlace& b) {
    return a.kind == b.kind && SameWords(a.title, b.title);
}

// The picture's own words on the rows the place names, a line each.
void ReadTextRows(const uint8_t* now, const ReaderPlace& place, Spoken& out) {
    for (int row = place.firstTextRow; row >= 1 && row <= place.lastTextRow && row <= kRows;
         ++row) {
        const RowText text = SpokenRow(now, row, 1, kColumns);
        AppendLine(out, View(text));
    }
}

void ReadPlaceWords(const ReaderPlace& place, Spoken& out) {
    if (out.length > 0) AppendRaw(out, std::string_view("\n", 1));
    switch (place.kind) {
        case PlaceKind::Menu:
            AppendRaw(out, place.title);
            AppendRaw(out, ": ");
            AppendRaw(out, View(LabelWords(place.entry)));
            AppendRaw(out, ", ");
            AppendNumber(out, place.number);
            AppendRaw(out, kOf);
            AppendNumber(out, place.count);
            return;
        case PlaceKind::Page:
            AppendRaw(out, place.title);
            AppendRaw(out, kPageHelp);
            return;
        case PlaceKind::Article:
            AppendRaw(out, place.title);
            AppendRaw(out, kLine);
            AppendNumber(out, place.number);
            AppendRaw(out, kOf);
            AppendNumber(out, place.count);
            return;
        case PlaceKind::Question:
            AppendRaw(out, place.title);
            AppendRaw(out, kQuestion);
            AppendNumber(out, place.number);
            AppendRaw(out, kOf);
            AppendNumber(out, place.count);
            AppendRaw(out, ": ");
            AppendRaw(out, place.entry);
            return;
    }
}

// A menu opened (at the start, or from the entry that names it): the picture's words, its name
// and its entries in their order, then the highlighted one and its place. Come back to from
// below, its place alone.
void ReadNewMenu(const uint8_t* now, const ReaderPlace& place, bool opened, Spoken& out) {
    if (!opened) return ReadPlaceWords(place, out);
    ReadTextRows(now, place, out);
    AppendLine(out, place.title);
    AppendRaw(out, ": ");
    for (size_t i = 0; i < place.entries.size(); ++i) {
        if (i > 0) AppendRaw(out, ", ");
        AppendRaw(out, View(LabelWords(place.entries[i])));
    }
    AppendRaw(out, ".\n");
    AppendRaw(out, View(LabelWords(place.entry)));
    AppendRaw(out, ", ");
    AppendNumber(out, place.number);
    AppendRaw(out, kOf);
    AppendNumber(out, place.count);
}

void ReadNewScreen(const FrameFacts& f, Spoken& out) {
    const ReaderPlace& place = *f.place;
    const bool opened =
        !f.lastPlace || (f.lastPlace->kind == PlaceKind::Menu &&
                         SameWords(View(LabelWords(f.lastPlace->entry)), place.title));
    switch (place.kind) {
        case PlaceKind::Menu:
            return ReadNewMenu(f.now, place, opened, out);
        case PlaceKind::Page:
        case PlaceKind::Article:
            AppendLine(out, place.title);
            return ReadTextRows(f.now, place, out);
        case PlaceKind::Question:
            ReadTextRows(f.now, place, out);
            return AppendLine(out, place.entry);
    }
}

void ReadEdit(const LineEditFacts& edit, Spoken& out) {
    switch (edit.edit) {
        case LineEdit::Typed:
            return;  // the screen reader echoes the key itself
        case LineEdit::Erased:
            if (edit.erased > 1) {
                AppendNumber(out, edit.erased);
                return AppendRaw(out, kCharactersErased);
            }
            if (edit.character == ' ')
                AppendRaw(out, std::string_view(reinterpret_cast<const char*>(kSpaceWord),
                                                sizeof kSpaceWord));
            else
                AppendRaw(out, std::string_view(reinterpret_cast<const char*>(&edit.character), 1));
            return AppendRaw(out, kErased);
        case LineEdit::Cleared:
            return AppendRaw(out, kLineErased);
        case LineEdit::Full:
            AppendRaw(out, kFull);
            AppendNumber(out, kInputLineMax);
            return AppendRaw(out, kFullMost);
        case LineEdit::NothingToErase:
            return AppendRaw(out, kNothingToErase);
        case LineEdit::Ignored:
            return AppendRaw(out, kIgnored);
    }
}

void ReadArticleMove(const FrameFacts& f, Spoken& out) {
    const ReaderPlace& place = *f.place;
    if (place.note == PlaceNote::AtTop) return AppendRaw(out, kTopOfArticle);
    if (place.note == PlaceNote::AtEnd) return AppendRaw(out, kEndOfArticle);
    if (place.number == f.lastPlace->number) return ReadPlaceWords(place, out);
    Spoken rows;
    rows.length = 0;
    ReadNewRows(f.before, f.now, rows, place.firstTextRow, place.lastTextRow);
    const std::string_view words(reinterpret_cast<const char*>(rows.text), rows.length);
    if (place.number != 1) return AppendLine(out, words);
    // Every article begins with a blank line: at the top, that is the news.
    AppendRaw(out, kTopOfArticle);
    const std::string_view blank(reinterpret_cast<const char*>(kBlankWord), sizeof kBlankWord);
    if (!SameWords(words, blank)) AppendLine(out, words);
}

}  // namespace

void ReadPlace(const ReaderPlace& place, Spoken& out) {
    out.length = 0;
    ReadPlaceWords(place, out);
}

void ReadFrame(const FrameFacts& f, Spoken& out) {
    out.length = 0;
    if (!f.place || !f.before) {
        if (f.place) return ReadNewScreen(f, out);
        return ReadChange(f.before, f.beforeColumn, f.beforeRow, f.now, f.column, f.row, out);
    }
    if (!f.lastPlace || !SameScreen(*f.place, *f.lastPlace)) return ReadNewScreen(f, out);
    switch (f.place->kind) {
        case PlaceKind::Menu:
        case PlaceKind::Page:
            return ReadPlaceWords(*f.place, out);
        case PlaceKind::Article:
            return ReadArticleMove(f, out);
        case PlaceKind::Question:
            if (f.edit.any) return ReadEdit(f.edit, out);
            if (f.place->number != f.lastPlace->number) return AppendLine(out, f.place->entry);
            return ReadChange(f.before, f.beforeColumn, f.beforeRow, f.now, f.column, f.row, out);
    }
}

}  // namespace console::web
