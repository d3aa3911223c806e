// The program's one console record, its start state, and the services passed straight to the
// device (date, exit).
#include "console/connection.h"
#include "console/device.h"
#include "console/model/model.h"

namespace console {

TextConsole Console;
Connection RequestedConnection{Transport::kTerminal, nullptr};

void StartConsole() {
    for (int cell = 0; cell < kCells; ++cell) {
        Console.displayMemory[cell * 2] = ' ';
        Console.displayMemory[cell * 2 + 1] = kBlankAttribute;
    }
    Console.cursorColumn = 1;
    Console.cursorRow = 1;
    Console.textWindow = TextWindow{1, 1, kColumns, kRows};
    Console.currentAttribute = Console.displayMemory[1] & 0x7F;
    ActOnBreak();
    DeviceStart();
}

CalendarDate GetCalendarDate() {
    return DeviceCalendarDate();
}

void EndProgram(int exitCode) {
    DeviceEndProgram(exitCode);
}

}  // namespace console
