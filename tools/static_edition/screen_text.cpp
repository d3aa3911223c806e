// Reading a picture's words back out of its cells.
#include "tools/static_edition/screen_text.h"

#include "console/cp437/cp437.h"

namespace static_edition {

namespace {

// Turns stretches of a picture's cells into strings. Each cell is two bytes, the character and
// then its attribute, found through its 1-based column and row. Text goes from cells to trimmed
// CP437 bytes and from there to UTF-8, so what callers get as text is already free of outer
// spaces. Attributes serve only to tell a row's labels from its values. Nothing is kept between
// calls.
constexpr uint8_t kLeftHalfBar = 0xDE;   // ▐
constexpr uint8_t kRightHalfBar = 0xDD;  // ▌

uint8_t CharacterAt(const console::ScreenPicture& picture, int column, int row) {
    return picture.bytes[console::CellIndex(column, row) * 2];
}

}  // namespace

uint8_t AttributeAt(const console::ScreenPicture& picture, int column, int row) {
    return picture.bytes[console::CellIndex(column, row) * 2 + 1];
}

std::string Utf8FromCp437(std::string_view cp437) {
    std::string out;
    for (char byte : cp437) {
        // Plain char may be signed, so a byte such as DEh is made unsigned before the look-up.
        const console::Utf8Glyph& glyph = console::Cp437ToUtf8(static_cast<uint8_t>(byte));
        out.append(glyph.bytes, glyph.length);
    }
    return out;
}

std::string CellBytes(const console::ScreenPicture& picture, int row, int first, int last) {
    std::string cp437;
    for (int column = first; column <= last; ++column) {
        cp437 += static_cast<char>(CharacterAt(picture, column, row));
    }
    return TrimSpaces(cp437);
}

std::string CellText(const console::ScreenPicture& picture, int row, int first, int last) {
    return Utf8FromCp437(CellBytes(picture, row, first, last));
}

std::string TrimSpaces(std::string_view text) {
    const size_t begin = text.find_first_not_of(' ');
    // Text that is empty or all spaces has no first character to keep; past this point the second
    // search must find one.
    if (begin == std::string_view::npos) return {};
    const size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(begin, end - begin + 1));
}

std::string CollapseSpaces(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The first space of a run stays, at the front too: "a   b" gives "a b" and "  a" gives "
        // a".
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

std::vector<Field> LabelledFields(const console::ScreenPicture& picture, int row, int first,
                                  int last, uint8_t labelAttribute) {
    std::vector<Field> fields;
    int column = first;
    while (column <= last) {
        if (AttributeAt(picture, column, row) != labelAttribute) {
            ++column;
            continue;
        }
        // With the label colour on columns 5 to 10 and other colours on 11 to 20, the label is 5
        // to 10 and the value 11 to 20. A label that reaches last gets an empty value.
        const int labelStart = column;
        while (column <= last && AttributeAt(picture, column, row) == labelAttribute)
            ++column;
        const int valueStart = column;
        while (column <= last && AttributeAt(picture, column, row) != labelAttribute)
            ++column;
        std::string label = CellText(picture, row, labelStart, valueStart - 1);
        if (label.ends_with(':')) label.pop_back();
        // A run in the label colour holding only spaces or a colon is dropped together with the
        // cells after it, as column has already passed both.
        if (label.empty()) continue;
        fields.push_back({label, CellText(picture, row, valueStart, column - 1)});
    }
    return fields;
}

std::string TitleBetweenBars(const console::ScreenPicture& picture, int row) {
    int open = 0;
    for (int column = 1; column <= console::kColumns; ++column) {
        const uint8_t character = CharacterAt(picture, column, row);
        // Columns start at 1, so 0 can mean that no left bar has been seen. Bars at 10 and 20 give
        // the text of columns 11 to 19.
        if (character == kLeftHalfBar && open == 0) open = column;
        if (character == kRightHalfBar && open != 0) {
            return CellText(picture, row, open + 1, column - 1);
        }
    }
    return {};
}

std::string WithoutOrnament(std::string_view cp437) {
    const auto ornament = [](char byte) {
        return byte == ' ' || console::IsBoxOrBlock(static_cast<uint8_t>(byte));
    };
    size_t first = 0;
    while (first < cp437.size() && ornament(cp437[first]))
        ++first;
    size_t last = cp437.size();
    // Stopping at first makes text that is all ornament come out empty.
    while (last > first && ornament(cp437[last - 1]))
        --last;
    return std::string(cp437.substr(first, last - first));
}

std::vector<std::string> SplitOn(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // A separator at the very end leaves start equal to the size; that last empty piece is dropped
    // and the loop ends. The separator must not be empty, as start advances by its length.
    while (start <= text.size()) {
        const size_t found = text.find(separator, start);
        const size_t end = found == std::string_view::npos ? text.size() : found;
        std::string piece = TrimSpaces(text.substr(start, end - start));
        if (!piece.empty()) pieces.push_back(piece);
        if (found == std::string_view::npos) break;
        start = found + separator.size();
    }
    return pieces;
}

}  // namespace static_edition
