// The programs' only arguments, --help and --version, answered before the console starts.
#pragma once

#include <string_view>

namespace command_line {

struct ProgramText {
    std::string_view name;  // as typed and as its man page is named
    std::string_view help;  // the --help text, ending in a newline
};

// Answers argv[1..] for a program run with arguments and returns its exit code: 0 after
// --help or --version, 2 (one line on standard error) for anything else.
int AnswerArguments(int argc, char** argv, const ProgramText& program);

}  // namespace command_line
