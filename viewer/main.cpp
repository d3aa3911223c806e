// issueview: the title screen, menus and articles on the text console.
#include "command_line/connection_options.h"
#include "console/connection.h"
#include "console/console.h"
#include "viewer/main_menu.h"
#include "viewer/usage.h"

int main(int argc, char** argv) {
    command_line::TakeConnectionOptions(argc, argv, console::RequestedConnection);
    if (argc > 1) return command_line::AnswerArguments(argc, argv, viewer::kProgramText);
    console::StartConsole();
    viewer::RunViewer();
}
