// DOOR32.SYS values by line: the numbers a door needs are checked against their ranges; the baud
// is taken where it is a number (it only paces the link); the user name and node are kept for
// the call log; the others are the board's business and not read.
#include "console/terminal/link/door32.h"

#include <string_view>

namespace console::link {
namespace {

constexpr int kLinkLine = 1;
constexpr int kHandleLine = 2;
constexpr int kBaudLine = 3;
constexpr int kMinutesLine = 9;
constexpr int kUserNameLine = 7;
constexpr int kEmulationLine = 10;
constexpr int kNodeLine = 11;
constexpr long kNumberMax = 1000000000L;
constexpr char kByteOrderMark[] = "\xef\xbb\xbf";

struct Line {
    const char* start;
    int length;
};

// The number a line holds, blanks around it allowed; -1 when it holds anything else.
long NumberOf(Line line) {
    int i = 0;
    while (i < line.length && (line.start[i] == ' ' || line.start[i] == '\t'))
        ++i;
    long value = 0;
    int digits = 0;
    for (; i < line.length && line.start[i] >= '0' && line.start[i] <= '9'; ++i, ++digits) {
        if (value > kNumberMax) return -1;
        value = value * 10 + (line.start[i] - '0');
    }
    while (i < line.length && (line.start[i] == ' ' || line.start[i] == '\t'))
        ++i;
    return digits > 0 && i == line.length ? value : -1;
}

// Cuts the text into its first kDoor32Lines lines, each ended by CR LF, LF or CR; returns how
// many there are.
int SplitLines(const char* text, int length, Line (&lines)[kDoor32Lines]) {
    int count = 0;
    int start = 0;
    for (int i = 0; i <= length && count < kDoor32Lines; ++i) {
        if (i < length && text[i] != '\n' && text[i] != '\r') continue;
        if (i == length && i == start) break;  // nothing after the last line end
        lines[count++] = Line{text + start, i - start};
        if (i + 1 < length && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return count;
}

}  // namespace

int ParseDoor32(const char* text, int length, Door32& door) {
    const int mark = sizeof kByteOrderMark - 1;
    if (length >= mark && std::string_view(text, mark) == kByteOrderMark) {
        text += mark;
        length -= mark;
    }
    Line lines[kDoor32Lines];
    const int count = SplitLines(text, length, lines);
    struct Range {
        int line;
        long low, high;
    };
    constexpr Range kRanges[] = {
        {kLinkLine, 0, 2},
        {kHandleLine, 0, kNumberMax},
        {kMinutesLine, 0, kNumberMax},
        {kEmulationLine, 0, 4},
    };
    long values[kDoor32Lines + 1] = {};
    for (const Range& r : kRanges) {
        if (r.line > count) return r.line;
        const long value = NumberOf(lines[r.line - 1]);
        if (value < r.low || value > r.high) return r.line;
        values[r.line] = value;
    }
    door.link = static_cast<DoorLink>(values[kLinkLine]);
    door.handle = static_cast<int>(values[kHandleLine]);
    door.minutesLeft = values[kMinutesLine];
    door.emulation = static_cast<DoorEmulation>(values[kEmulationLine]);
    door.baud = count >= kBaudLine ? NumberOf(lines[kBaudLine - 1]) : -1;
    if (door.baud < 0) door.baud = 0;  // a board that writes no number there: pace unknown
    door.userName = count >= kUserNameLine ? lines[kUserNameLine - 1].start : text;
    door.userNameLength = count >= kUserNameLine ? lines[kUserNameLine - 1].length : 0;
    door.node = count >= kNodeLine ? NumberOf(lines[kNodeLine - 1]) : -1;
    return 0;
}

int LineCutAt(const char* text, int length) {
    if (length == 0) return 1;
    if (text[length - 1] == '\n' || text[length - 1] == '\r') return 0;
    int line = 1;
    for (int i = 0; i < length; ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
        ++line;
    }
    return line <= kDoor32Lines ? line : 0;
}

}  // namespace console::link
