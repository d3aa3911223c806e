// Reading source files: lines, UTF-8 decoding, and the file:line:column problem list that every
// command prints.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content_tool {

struct Problem {
    std::string file;
    int line;    // 1-based; 0 when the problem is about the file as a whole
    int column;  // 1-based, in characters
    std::string what;
};

using Problems = std::vector<Problem>;

// "file:line:column: what"
std::string FormatProblem(const Problem& problem);

// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& contents);
bool WriteFile(const std::string& path, std::string_view contents);

// Splits on '\n'. A final line without '\n' is still a line; `endsInNewline` says whether the
// last line had one. An empty file has no lines.
std::vector<std::string> SplitLines(std::string_view text, bool* endsInNewline = nullptr);

// One decoded character of a line, with its 1-based character column.
struct DecodedChar {
    char32_t code;  // 0xFFFFFFFF for a byte that is not valid UTF-8
    int column;
};
constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

std::vector<DecodedChar> DecodeUtf8(std::string_view line);
void AppendUtf8(std::string& out, char32_t code);

// How a character reads in a message: 'x' or U+XXXX for the invisible ones.
std::string DescribeCharacter(char32_t code);
// A CP437 byte as its glyph, for messages.
std::string DescribeCp437(uint8_t code);

// The file name without its folders.
std::string BaseName(const std::string& path);
// NN of a file named NN_... (00-99), or -1: the catalogue place or article number.
int NumberPrefix(const std::string& path);

}  // namespace content_tool
