// issueview: the title screen, menus and articles on the text console.
#include "console/console.h"
#include "viewer/main_menu.h"

int main() {
    console::StartConsole();
    viewer::RunViewer();
}
