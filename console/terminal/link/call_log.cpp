// The call log's facts, gathered as the call starts, and its two lines sent to syslog.
#include "console/terminal/link/call_log.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <syslog.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/connection.h"
#include "console/terminal/io/clock.h"
#include "console/terminal/link/terminal_link.h"

namespace console::link {
namespace {

constexpr int kUserMax = 64;
constexpr int kAddressMax = INET6_ADDRSTRLEN;

struct CallRecord {
    char user[kUserMax];
    int userLength;
    long node = -1;
    char from[kAddressMax];
    int fromLength;
    long startMs;
};
CallRecord call;

// "local" for the program started from a shell, "ssh" when that shell is an SSH login's.
std::string_view WayIn() {
    if (RequestedConnection.transport == Transport::kTelnet) return "telnet";
    if (RequestedConnection.transport == Transport::kDoor32) return "door";
    return std::getenv("SSH_CLIENT") != nullptr ? "ssh" : "local";
}

// The far end of a caller's TCP socket (inetd's, or the board's for a door).
void TakePeerAddress(int fd) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return;
    const void* address = nullptr;
    if (peer.ss_family == AF_INET) address = &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr;
    if (peer.ss_family == AF_INET6) address = &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr;
    if (address == nullptr ||
        inet_ntop(peer.ss_family, address, call.from, sizeof call.from) == nullptr)
        return;
    call.fromLength = static_cast<int>(std::strlen(call.from));
}

// SSH_CLIENT is "address port port": the address alone.
void TakeSshAddress() {
    const char* client = std::getenv("SSH_CLIENT");
    for (int i = 0; client != nullptr && client[i] != '\0' && client[i] != ' ' &&
                    call.fromLength + 1 < kAddressMax;
         ++i)
        call.from[call.fromLength++] = client[i];
}

void Log(const CallLine& line) {
    // Opened per line, closed at once: the socket must not outlive the call's last line as an
    // open descriptor a door's board does not know of.
    openlog(program_invocation_short_name, LOG_PID, LOG_USER);
    syslog(LOG_INFO, "%.*s", line.length, line.text);
    closelog();
}

}  // namespace

void NoteDoorCaller(const Door32& door) {
    call.node = door.node;
    call.userLength = door.userNameLength < kUserMax ? door.userNameLength : kUserMax;
    std::memcpy(call.user, door.userName, static_cast<size_t>(call.userLength));
}

void LogCallStart() {
    call.startMs = io::NowMs();
    const std::string_view via = WayIn();
    if (LinkIsCaller()) TakePeerAddress(LinkInputFd());
    if (via == "ssh") TakeSshAddress();
    Log(FormatCallStart({via,
                         {call.from, static_cast<size_t>(call.fromLength)},
                         call.node,
                         {call.user, static_cast<size_t>(call.userLength)}}));
}

void LogCallEnd(CallEnd how, int exitCode, std::string_view keptFile) {
    Log(FormatCallEnd(how, exitCode, (io::NowMs() - call.startMs) / 1000, keptFile));
}

}  // namespace console::link
