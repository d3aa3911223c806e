// One line to syslog when a call starts and one when it ends: who called and how, and how the
// call ended. Standard error is the caller's socket under inetd, so syslog is the only place;
// the journal takes it under systemd. Answers are never logged.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/terminal/link/door32.h"

namespace console::link {

enum class CallEnd : uint8_t { kNormal, kEsc, kBreak, kHangUp, kIdle, kMinutes, kInputEnded };

// The drop file's user name and node, copied (the parsed text is gone by the time of the log).
void NoteDoorCaller(const Door32& door);
// After the link is open: the program, the way in, the caller's address where there is one.
void LogCallStart();
// keptFile: the file the run wrote (empty: none).
void LogCallEnd(CallEnd how, int exitCode, std::string_view keptFile);

// The line's text, without syslog's own prefix; for the log and its tests.
struct CallLine {
    char text[512];
    int length;
};
struct CallStart {
    std::string_view via;   // telnet, door, ssh, local
    std::string_view from;  // the caller's address, or empty
    long node;              // -1: none
    std::string_view user;  // the drop file's, or empty
};
CallLine FormatCallStart(const CallStart& start);
CallLine FormatCallEnd(CallEnd how, int exitCode, long seconds, std::string_view keptFile);

}  // namespace console::link
