// Connection options: one of --telnet or --door32 FILE, anywhere on the line.
#include "command_line/connection_options.h"

#include <string_view>

namespace command_line {
namespace {

// Finds the first connection option, records it in connection and closes the gap it leaves in
// argv, so that later parsing never meets it.
void Remove(int& argc, char** argv, int at, int count) {
    // Runs far enough to move argv's closing null pointer too: with argc 4, taking 2 at 1 copies
    // argv[3] to 1 and argv[4], the null, to 2.
    for (int i = at; i + count <= argc; ++i)
        argv[i] = argv[i + count];
    argc -= count;
}

}  // namespace

void TakeConnectionOptions(int& argc, char** argv, console::Connection& connection) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--telnet") {
            connection = console::Connection{console::Transport::kTelnet, nullptr};
            Remove(argc, argv, i, 1);
            return;
        }
        // Without a following argument the option stays in argv and connection is left untouched.
        if (argument == "--door32" && i + 1 < argc) {
            connection = console::Connection{console::Transport::kDoor32, argv[i + 1]};
            Remove(argc, argv, i, 2);
            return;
        }
    }
}

}  // namespace command_line
