// --telnet and --door32 FILE: how the program reaches its user, taken from the command line
// before the other arguments are answered.
#pragma once

#include "console/connection.h"

namespace command_line {

// Takes the first --telnet or --door32 FILE out of argv (argc shrinks) into connection; anything
// else, a second one or a --door32 without its file included, stays for AnswerArguments.
void TakeConnectionOptions(int& argc, char** argv, console::Connection& connection);

}  // namespace command_line
