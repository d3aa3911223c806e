// Reading source files: lines, UTF-8 decoding, problem formatting.
#include "tools/content/source_text.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/cp437/cp437.h"
#include "console/cp437/utf8.h"

namespace content_tool {

// Moves files to and from strings, cuts text into lines and characters, and words the messages
// about them. DecodeUtf8 numbers the characters of one line and puts kInvalidUtf8 where bytes do
// not decode; DescribeCharacter puts either kind into words, using AppendUtf8 to encode the
// visible ones. FormatProblem leaves out the position when the line is 0. The functions share no
// state, so they can be called in any order.
std::string FormatProblem(const Problem& problem) {
    if (problem.line == 0) return problem.file + ": " + problem.what;
    return problem.file + ":" + std::to_string(problem.line) + ":" +
           std::to_string(problem.column) + ": " + problem.what;
}

bool ReadFile(const std::string& path, std::string& contents) {
    // A folder opens like a file here and reads as empty.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    // Assigned only after the whole read succeeded, so a failure leaves the caller's string as it
    // was.
    contents = buffer.str();
    return true;
}

bool WriteFile(const std::string& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closing flushes what is still buffered, so a full disk may show up only here; the stream is
    // tested afterwards for that reason.
    out.close();
    return static_cast<bool>(out);
}

std::vector<std::string> SplitLines(std::string_view text, bool* endsInNewline) {
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a", because start then equals the
    // size. A '\r' stays part of its line.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Empty text counts as ending in a newline, which also keeps back() from being called on it.
    if (endsInNewline) *endsInNewline = text.empty() || text.back() == '\n';
    return lines;
}

std::vector<DecodedChar> DecodeUtf8(std::string_view line) {
    std::vector<DecodedChar> out;
    console::Utf8Decoder decoder{};
    // Columns count characters, not bytes: a three-byte character moves the column on by one, and
    // so does each invalid entry.
    int column = 1;
    for (size_t i = 0; i < line.size(); ++i) {
        char32_t code = 0;
        switch (console::DecodeUtf8Byte(decoder, static_cast<uint8_t>(line[i]), code)) {
            case console::Utf8Step::kMore:
                break;
            case console::Utf8Step::kCharacter:
                out.push_back({code, column++});
                break;
            case console::Utf8Step::kInvalid:
                out.push_back({kInvalidUtf8, column++});
                break;
            case console::Utf8Step::kInvalidBefore:
                out.push_back({kInvalidUtf8, column++});
                // For the bytes C3h 41h, the 41h cuts the two-byte character short: column 1 gets
                // kInvalidUtf8, then 41h is read again and becomes 'A' in column 2.
                --i;  // the byte that broke the character starts afresh
                break;
        }
    }
    if (decoder.left > 0) out.push_back({kInvalidUtf8, column});  // cut off at the line's end
    return out;
}

// Picks the shortest form for the code: U+2588 falls in the three-byte range and becomes E2h 96h
// 88h. The range is not checked, so kInvalidUtf8 has to be dealt with before the call, as
// DescribeCharacter does.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string DescribeCharacter(char32_t code) {
    if (code == kInvalidUtf8) return "a byte that is not UTF-8";
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
    // Control characters, DEL and the range 80h-9Fh would not show between quotes, so they are
    // given by number alone: a tab reads U+0009.
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) return hex;
    std::string text = "'";
    AppendUtf8(text, code);
    return text + "' (" + hex + ")";
}

std::string DescribeCp437(uint8_t code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", code);
    std::string text = "'";
    AppendUtf8(text, console::Cp437ToUnicode(code));
    return text + "' (" + hex + ")";
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int NumberPrefix(const std::string& path) {
    const std::string base = BaseName(path);
    const auto digit = [&](size_t i) { return base[i] >= '0' && base[i] <= '9'; };
    // The size test comes first because the others index into base. "07_x.pic" gives 7; "7_x.pic"
    // and "123_x.pic" give -1.
    if (base.size() < 3 || !digit(0) || !digit(1) || base[2] != '_') return -1;
    return (base[0] - '0') * 10 + (base[1] - '0');
}

}  // namespace content_tool
