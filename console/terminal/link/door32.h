// DOOR32.SYS, the drop file a bulletin board writes for a door it starts: eleven lines of text,
// each a value (comm type, comm or socket handle, baud, board, user record, real name, handle,
// security level, minutes left, emulation, node), of which a door needs lines 1, 2, 9 and 10,
// and takes line 3's baud where it is a number, and the user name and node for the call log.
// Pure parsing; the device opens the file.
#pragma once

#include <cstdint>

namespace console::link {

enum class DoorLink : uint8_t { kLocal = 0, kSerial = 1, kTelnet = 2 };
enum class DoorEmulation : uint8_t {
    kAscii = 0,
    kAnsi = 1,
    kAvatar = 2,
    kRip = 3,
    kMaxGraphics = 4
};

struct Door32 {
    DoorLink link;
    int handle;  // the inherited descriptor of the serial line or the caller's socket
    long minutesLeft;
    long baud;  // bits a second of the caller's line; 0 where line 3 holds no number
    DoorEmulation emulation;
    // For the call log only, never checked: line 7 (the caller's name on the board) as it
    // stands in the parsed text, and line 11's node number (-1 where there is none).
    const char* userName;
    int userNameLength;
    long node;
};

constexpr int kDoor32Lines = 11;
constexpr int kDoor32FileMax = 4096;  // far more than eleven short lines

// Parses the file's text: lines end in CR LF, LF or CR alone (boards on other systems write
// each), a leading UTF-8 byte order mark is passed over, and lines after the tenth, the node's
// included, may be there or not. Returns 0, or the number of the first line the door reads whose
// value is missing or out of its range.
int ParseDoor32(const char* text, int length, Door32& door);
// For a file longer than the text read of it: the number of the line the text stops inside, or 0
// where it stops at a line end or past the lines a door reads.
int LineCutAt(const char* text, int length);

}  // namespace console::link
