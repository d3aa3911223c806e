// --help and --version go to standard output; any other argument is one line on standard error.
#include "command_line/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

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
    const std::string_view unknown = firstKnown && argc > 2 ? argv[2] : first;
    WriteLine(STDERR_FILENO,
              {program.name, ": unknown argument '", unknown, "' (see ", program.name, " --help)"});
    return kUsageError;
}

}  // namespace command_line
