// How a program reaches its user, as its command line says: the terminal on standard input and
// output, telnet on them (a program started per connection by inetd or systemd), or the
// connection a bulletin board hands a door in its DOOR32.SYS drop file.
#pragma once

#include <cstdint>

namespace console {

enum class Transport : uint8_t { kTerminal, kTelnet, kDoor32 };

struct Connection {
    Transport transport;
    const char* dropFile;  // kDoor32: the drop file's path
};

// Set before StartConsole (the command line's choice); the terminal device reads it when it
// starts, other devices have only their own.
extern Connection RequestedConnection;

}  // namespace console
