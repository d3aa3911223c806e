// Opening the connection: the command line's choice, and for a door the drop file's comm type,
// handle, minutes and emulation.
#include "console/terminal/link/terminal_link.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "console/connection.h"
#include "console/terminal/io/clock.h"
#include "console/terminal/link/call_log.h"
#include "console/terminal/link/door32.h"

namespace console::link {
namespace {

constexpr int kBadDoorFile = 2;  // as a refused argument: the board's setup is at fault
constexpr long kMsPerMinute = 60L * 1000L;
constexpr long kDefaultIdleSeconds = 600;  // as boards' doors: ten minutes without a key
constexpr long kMaxIdleSeconds = 24L * 60L * 60L;
// A dead link (a caller's modem or router gone without a word) ends the call within about two
// minutes: the first probe after a minute of silence, then four more 15 s apart.
constexpr int kKeepIdleSeconds = 60;
constexpr int kKeepIntervalSeconds = 15;
constexpr int kKeepCount = 4;

struct Link {
    int inputFd = STDIN_FILENO;
    int outputFd = STDOUT_FILENO;
    bool terminal = true;
    bool caller = false;
    bool telnet = false;
    bool negotiates = false;
    int doorEmulation = -1;
    long deadlineMs = -1;
    long idleLimitMs = -1;
    long bitsPerSecond = 0;
    TelnetSession telnetSession;
};

Link link;

void WriteError(std::initializer_list<std::string_view> pieces) {
    char line[512];
    size_t length = 0;
    for (std::string_view piece : pieces) {
        for (char c : piece) {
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

// What a path names, for a refusal of anything but a regular file.
std::string_view KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "another kind of file";
}

// The file's text; on a fault the program ends with the reason. Opened without waiting, so that
// a FIFO (no board writes one) is refused at once instead of waiting for a writer. cut: the file
// goes on past the text.
int ReadDropFile(const char* path, char (&text)[kDoor32FileMax], bool& cut) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) RefuseDoorFile(path, std::strerror(errno));
    struct stat status {};
    if (fstat(fd, &status) != 0) RefuseDoorFile(path, std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        RefuseDoorFile(path, KindOf(status.st_mode), ", not a regular file");
    int length = 0;
    for (;;) {
        const ssize_t n = read(fd, text + length, sizeof text - static_cast<size_t>(length));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RefuseDoorFile(path, std::strerror(errno));
        if (n == 0 || length + n == static_cast<int>(sizeof text)) {
            length += static_cast<int>(n);
            break;
        }
        length += static_cast<int>(n);
    }
    char more = 0;
    ssize_t n = 0;
    do {
        n = length == static_cast<int>(sizeof text) ? read(fd, &more, 1) : 0;
    } while (n < 0 && errno == EINTR);
    cut = n > 0;
    close(fd);
    return length;
}

// A socket option's value, or -1 where the descriptor has none.
int SocketOption(int fd, int option) {
    int value = 0;
    socklen_t size = sizeof value;
    return getsockopt(fd, SOL_SOCKET, option, &value, &size) == 0 ? value : -1;
}

// The caller's end of a telnet connection: a stream socket that is connected, not one that
// listens, nor datagrams, a file or a pipe.
bool IsConnectedStream(int fd) {
    struct stat status {};
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode) &&
           SocketOption(fd, SO_TYPE) == SOCK_STREAM && SocketOption(fd, SO_ACCEPTCONN) == 0 &&
           getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}

// The handle must be what the comm type says: anything else would end at once without a word
// (a file, a listening socket) or wait for keys that never come (a pipe).
void CheckHandle(const char* path, const Door32& door) {
    const std::string_view line = kLineNames[2];
    if (fcntl(door.handle, F_GETFD) == -1) RefuseDoorFile(path, line, " is not open");
    if (door.link == DoorLink::kTelnet && !IsConnectedStream(door.handle))
        RefuseDoorFile(path, line, " is not a connected stream socket (comm type 2)");
    if (door.link == DoorLink::kSerial && !isatty(door.handle))
        RefuseDoorFile(path, line, " is not a terminal (comm type 1)");
}

void OpenDoor(const char* path) {
    char text[kDoor32FileMax];
    bool cut = false;
    const int length = ReadDropFile(path, text, cut);
    // Else the line cut short reads as missing, or the lines after it as out of range.
    const int longLine = cut ? LineCutAt(text, length) : 0;
    if (longLine != 0) RefuseDoorFile(path, kLineNames[longLine], " is too long");
    Door32 door{};
    const int badLine = ParseDoor32(text, length, door);
    if (badLine != 0) RefuseDoorFile(path, kLineNames[badLine], " is missing or out of range");
    NoteDoorCaller(door);
    link.doorEmulation = static_cast<int>(door.emulation);
    link.deadlineMs = io::NowMs() + door.minutesLeft * kMsPerMinute;
    if (door.link == DoorLink::kLocal) return;  // the door's own terminal: standard streams
    CheckHandle(path, door);
    link.inputFd = link.outputFd = door.handle;
    link.terminal = door.link == DoorLink::kSerial && isatty(door.handle);
    link.bitsPerSecond = door.baud;
    link.caller = door.link == DoorLink::kTelnet;
    link.telnet = door.link == DoorLink::kTelnet;
}

// QAX_IDLE_SECONDS: whole seconds, 0 for no limit; anything else is the default.
long IdleLimitMsFromText(const char* text) {
    long seconds = kDefaultIdleSeconds;
    if (text != nullptr && *text != '\0') {
        long value = 0;
        const char* c = text;
        for (; *c >= '0' && *c <= '9' && value <= kMaxIdleSeconds; ++c)
            value = value * 10 + (*c - '0');
        if (*c == '\0' && value <= kMaxIdleSeconds) seconds = value;
    }
    return seconds == 0 ? -1 : seconds * 1000L;
}

// QAX_BAUD: the caller's speed in bits a second where the link does not tell it (a telnet
// gateway's modems); 0 where it is unset or not a number from 300 on.
long BaudFromText(const char* text) {
    constexpr long kSlowest = 300, kFastest = 100000000;
    long value = 0;
    const char* c = text != nullptr ? text : "";
    for (; *c >= '0' && *c <= '9' && value <= kFastest; ++c)
        value = value * 10 + (*c - '0');
    return *c == '\0' && value >= kSlowest && value <= kFastest ? value : 0;
}

// Keepalive probes on a caller's TCP socket; the board's (or inetd's) other settings of it stay.
void KeepTcpLinkAlive(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        (address.ss_family != AF_INET && address.ss_family != AF_INET6) ||
        getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM) {
        return;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleSeconds, sizeof kKeepIdleSeconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalSeconds, sizeof kKeepIntervalSeconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
}

// The speed a serial line is set to, in bits a second (0 when it says none).
long LineBitsPerSecond(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) return 0;
    switch (cfgetospeed(&settings)) {
        case B300:
            return 300;
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        default:
            return 0;
    }
}

}  // namespace

void OpenLink() {
    if (RequestedConnection.transport == Transport::kDoor32) {
        OpenDoor(RequestedConnection.dropFile);
    } else if (RequestedConnection.transport == Transport::kTelnet) {
        link.terminal = false;
        link.caller = link.telnet = link.negotiates = true;
    }
    // A run from a shell has a limit only where one is set (an SSH account's SetEnv): otherwise
    // it is the user's own, as the PC's was.
    const char* idle = std::getenv("QAX_IDLE_SECONDS");
    if (RequestedConnection.transport != Transport::kTerminal ||
        (idle != nullptr && *idle != '\0')) {
        link.idleLimitMs = IdleLimitMsFromText(idle);
    }
    if (link.caller) KeepTcpLinkAlive(link.inputFd);
    if (link.bitsPerSecond == 0 && link.terminal && !LinkIsStandardStreams()) {
        link.bitsPerSecond = LineBitsPerSecond(link.inputFd);
    }
    if (link.bitsPerSecond == 0 && RequestedConnection.transport != Transport::kTerminal) {
        link.bitsPerSecond = BaudFromText(std::getenv("QAX_BAUD"));
    }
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
    return link.telnetSession;
}
int LinkDoorEmulation() {
    return link.doorEmulation;
}
long LinkDeadlineMs() {
    return link.deadlineMs;
}
long LinkIdleLimitMs() {
    return link.idleLimitMs;
}
long LinkBitsPerSecond() {
    return link.bitsPerSecond;
}

}  // namespace console::link
