// Opening the connection: the command line's choice, and for a door the drop file's comm type,
// handle, minutes and emulation.
#include "console/terminal/terminal_link.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "console/connection.h"
#include "console/terminal/door32.h"
#include "console/terminal/terminal_parts.h"

namespace console::terminal {
namespace {

constexpr int kBadDoorFile = 2;  // as a refused argument: the board's setup is at fault
constexpr long kMsPerMinute = 60L * 1000L;

// The initial values describe a run on the standard streams without a drop file. doorEmulation and
// deadlineMs keep -1, and baud keeps 0, unless OpenDoor fills them in.
struct Link {
    int inputFd = STDIN_FILENO;
    int outputFd = STDOUT_FILENO;
    bool terminal = true;
    bool caller = false;
    bool telnet = false;
    bool negotiates = false;
    int doorEmulation = -1;
    long baud = 0;
    long deadlineMs = -1;
    TelnetSession telnetSession;
};

Link link;

void WriteError(std::initializer_list<std::string_view> pieces) {
    char line[512];
    size_t length = 0;
    for (std::string_view piece : pieces) {
        for (char c : piece) {
            // One byte stays reserved for the newline: at most 511 characters are kept, and longer
            // text is cut silently.
            if (length + 1 < sizeof line) line[length++] = c;
        }
    }
    line[length++] = '\n';
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, line, length);
}

[[noreturn]] void RefuseDoorFile(const char* path, std::string_view what,
                                 std::string_view more = "") {
    WriteError({program_invocation_short_name, ": door file '", path, "': ", what, more});
    std::exit(kBadDoorFile);
}

// The values of DOOR32.SYS by line, as a refusal names them.
constexpr std::string_view kLineNames[kDoor32Lines + 1] = {
    "",
    "line 1 (comm type: 0 local, 1 serial, 2 telnet)",
    "line 2 (comm or socket handle)",
    "line 3 (baud rate)",
    "line 4",
    "line 5",
    "line 6",
    "line 7",
    "line 8",
    "line 9 (minutes left)",
    "line 10 (emulation: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 max graphics)",
    "line 11 (node number)",
};

// The file's text; on a fault the program ends with the reason.
int ReadDropFile(const char* path, char (&text)[kDoor32FileMax]) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) RefuseDoorFile(path, std::strerror(errno));
    int length = 0;
    for (;;) {
        const ssize_t n = read(fd, text + length, sizeof text - static_cast<size_t>(length));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RefuseDoorFile(path, std::strerror(errno));
        // Leaves at end of file or once the buffer is full, so read() is never asked for zero
        // bytes. A longer file is cut at kDoor32FileMax bytes without an error, and no NUL is
        // added: only the returned length bounds the text.
        if (n == 0 || length + n == static_cast<int>(sizeof text)) {
            length += static_cast<int>(n);
            break;
        }
        length += static_cast<int>(n);
    }
    close(fd);
    return length;
}

void OpenDoor(const char* path) {
    char text[kDoor32FileMax];
    const int length = ReadDropFile(path, text);
    Door32 door{};
    const int badLine = ParseDoor32(text, length, door);
    // A nonzero result is the number of the line at fault and indexes kLineNames directly, which
    // is why entry 0 is blank.
    if (badLine != 0) RefuseDoorFile(path, kLineNames[badLine], " is missing or out of range");
    link.doorEmulation = static_cast<int>(door.emulation);
    link.baud = door.baud;
    // Minutes become a fixed point on the monotonic clock, so setting the system time doesn't move
    // it: 30 minutes gives NowMs() + 1800000. This precedes the local return because a local door
    // has a time limit too.
    link.deadlineMs = NowMs() + door.minutesLeft * kMsPerMinute;
    if (door.link == DoorLink::kLocal) return;  // the door's own terminal: standard streams
    // F_GETFD changes nothing; it fails when the number isn't an open descriptor in this process.
    if (fcntl(door.handle, F_GETFD) == -1) RefuseDoorFile(path, "the comm handle is not open");
    link.inputFd = link.outputFd = door.handle;
    // A serial handle counts as a terminal only if it is a tty; a telnet handle never does.
    link.terminal = door.link == DoorLink::kSerial && isatty(door.handle);
    link.caller = door.link == DoorLink::kTelnet;
    link.telnet = door.link == DoorLink::kTelnet;
}

}  // namespace

void OpenLink() {
    if (RequestedConnection.transport == Transport::kDoor32) {
        OpenDoor(RequestedConnection.dropFile);
    } else if (RequestedConnection.transport == Transport::kTelnet) {
        link.terminal = false;
        // Unlike a telnet door, which leaves negotiates false, this transport sets it. The
        // descriptors remain standard input and output.
        link.caller = link.telnet = link.negotiates = true;
    }
    // Runs after both branches because either can turn telnet on.
    if (link.telnet) StartTelnet(link.telnetSession, link.negotiates);
}

int LinkInputFd() {
    return link.inputFd;
}
int LinkOutputFd() {
    return link.outputFd;
}
bool LinkIsTerminal() {
    return link.terminal;
}
bool LinkIsStandardStreams() {
    // The descriptor alone can't decide: direct telnet also reads standard input, but with
    // terminal false.
    return link.terminal && link.inputFd == STDIN_FILENO;
}
bool LinkIsCaller() {
    return link.caller;
}
bool LinkSpeaksTelnet() {
    return link.telnet;
}
bool LinkNegotiates() {
    return link.negotiates;
}
TelnetSession& LinkTelnet() {
    // The one shared session, started by OpenLink only when LinkSpeaksTelnet() is true.
    return link.telnetSession;
}
int LinkDoorEmulation() {
    return link.doorEmulation;
}
long LinkBaud() {
    return link.baud;
}
long LinkDeadlineMs() {
    // A point in time to compare with NowMs(), not the time remaining; -1 without a drop file.
    return link.deadlineMs;
}

}  // namespace console::terminal
