// --help and --version go to standard output; any other argument is one line on standard error.
#include "command_line/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "console/cp437/utf8.h"

namespace command_line {

namespace {

constexpr int kUsageError = 2;
constexpr int kWriteFailed = 1;
constexpr std::string_view kVersion = ISSUE_VERSION;

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The pieces and a newline in one write, so that the line is never split; cut at 511 bytes.
bool WriteLine(int fd, std::initializer_list<std::string_view> pieces) {
    char line[512];
    size_t length = 0;
    for (std::string_view piece : pieces) {
        const size_t taken = std::min(piece.size(), sizeof line - 1 - length);
        std::memcpy(line + length, piece.data(), taken);
        length += taken;
    }
    line[length++] = '\n';
    return WriteAll(fd, {line, length});
}

// Room for a refused argument as shown: the whole line then still fits WriteLine's 511 bytes.
constexpr size_t kShownArgumentMax = 400;

struct ShownArgument {
    char text[kShownArgumentMax];
    size_t length = 0;

    // Adds the bytes whole or not at all, so that an escape or a character is never cut.
    bool Add(std::string_view bytes) {
        if (length + bytes.size() > sizeof text) return false;
        std::memcpy(text + length, bytes.data(), bytes.size());
        length += bytes.size();
        return true;
    }
    bool AddEscaped(std::string_view bytes) {
        constexpr char kHex[] = "0123456789abcdef";
        for (unsigned char byte : bytes) {
            const char escape[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
            if (!Add({escape, sizeof escape})) return false;
        }
        return true;
    }
    // One character (or the bytes that are none) as it is when it cannot move or colour the
    // terminal, else as \xHH escapes; a backslash doubled, so that the escapes read one way.
    bool AddUnit(std::string_view bytes, bool character, char32_t code) {
        if (!character || code < 0x20 || (code >= 0x7F && code < 0xA0)) return AddEscaped(bytes);
        if (code == '\\') return Add("\\\\");
        return Add(bytes);
    }
};

// The argument with its control characters (C0, DEL, C1) and any byte that is no UTF-8 made
// visible: a refused argument is echoed to a terminal and must not act on it.
ShownArgument Show(std::string_view raw) {
    ShownArgument shown;
    console::Utf8Decoder decoder{};
    size_t start = 0;
    for (size_t i = 0; i < raw.size();) {
        char32_t code = 0;
        const auto step = console::DecodeUtf8Byte(decoder, static_cast<uint8_t>(raw[i]), code);
        if (step == console::Utf8Step::kMore) {
            ++i;
            continue;
        }
        const size_t end = step == console::Utf8Step::kInvalidBefore ? i : i + 1;
        if (!shown.AddUnit(raw.substr(start, end - start), step == console::Utf8Step::kCharacter,
                           code))
            return shown;
        start = i = end;
    }
    shown.AddEscaped(raw.substr(start));  // a character cut off at the end
    return shown;
}

// A closed or full standard output is reported, not passed off as success.
int Answered(std::string_view name, bool written) {
    if (written) return 0;
    WriteLine(STDERR_FILENO, {name, ": cannot write to standard output: ", std::strerror(errno)});
    return kWriteFailed;
}

}  // namespace

int AnswerArguments(int argc, char** argv, const ProgramText& program) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--help")
        return Answered(program.name, WriteAll(STDOUT_FILENO, program.help));
    if (argc == 2 && first == "--version")
        return Answered(program.name, WriteLine(STDOUT_FILENO, {program.name, " ", kVersion}));
    const bool firstKnown = first == "--help" || first == "--version";
    const ShownArgument unknown = Show(firstKnown && argc > 2 ? argv[2] : first);
    WriteLine(STDERR_FILENO, {program.name,
                              ": unknown argument '",
                              {unknown.text, unknown.length},
                              "' (see ",
                              program.name,
                              " --help)"});
    return kUsageError;
}

}  // namespace command_line
