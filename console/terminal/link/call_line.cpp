// The call log's two lines, key=value so that a board's scripts can read them; a value that may
// hold a space or a caller's bytes is quoted, with control bytes, bytes beyond ASCII (a drop
// file's code page 437 name), quotes and backslashes as \xHH. Pure.
#include "console/terminal/link/call_log.h"

namespace console::link {
namespace {

// Appends to a line it only refers to, continuing at the line's length, so the line must start
// zeroed. Once the line is full, further characters are dropped without any error.
struct LineWriter {
    CallLine& line;
    void Add(std::string_view text) {
        // Stops at 511 characters, so the last byte of a zeroed line stays 0.
        for (char c : text)
            if (line.length + 1 < static_cast<int>(sizeof line.text)) line.text[line.length++] = c;
    }
    void AddNumber(long value) {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        // Negating as unsigned keeps the most negative long from overflowing.
        unsigned long rest = negative ? 0UL - static_cast<unsigned long>(value) : value;
        // Runs at least once, so 0 gives "0". Digits come out lowest first: 305 is stored as 5, 0,
        // 3 and written backwards below.
        do {
            digits[n++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest > 0);
        if (negative) Add("-");
        while (n > 0)
            Add({&digits[--n], 1});
    }
    void AddQuoted(std::string_view text) {
        constexpr char kHex[] = "0123456789abcdef";
        Add("\"");
        // Unsigned, so a byte such as 0x8E passes the 0x7F test and its shift gives 8, a valid
        // index into kHex.
        for (unsigned char c : text) {
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
                const char escape[] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
                Add({escape, sizeof escape});
            } else {
                Add({reinterpret_cast<const char*>(&c), 1});
            }
        }
        Add("\"");
    }
};

std::string_view EndWord(CallEnd how) {
    switch (how) {
        case CallEnd::kNormal:
            return "done";
        case CallEnd::kEsc:
            return "esc";
        case CallEnd::kBreak:
            return "break";
        case CallEnd::kHangUp:
            return "hang-up";
        case CallEnd::kIdle:
            return "idle";
        case CallEnd::kMinutes:
            return "minutes";
        case CallEnd::kInputEnded:
            return "end-of-input";
    }
    // Reached only by a value that is none of the enumerators.
    return "done";
}

}  // namespace

CallLine FormatCallStart(const CallStart& start) {
    CallLine line{};
    LineWriter out{line};
    out.Add("start via=");
    out.Add(start.via);
    if (!start.from.empty()) {
        out.Add(" from=");
        out.Add(start.from);
    }
    // Node 0 is a real node and is written; a negative one leaves the field out.
    if (start.node >= 0) {
        out.Add(" node=");
        out.AddNumber(start.node);
    }
    if (!start.user.empty()) {
        out.Add(" user=");
        out.AddQuoted(start.user);
    }
    return line;
}

CallLine FormatCallEnd(CallEnd how, int exitCode, long seconds, std::string_view keptFile) {
    CallLine line{};
    LineWriter out{line};
    out.Add("end how=");
    // A failing exit code replaces only the normal ending: kNormal with 5 gives "error", while
    // kHangUp with 255 stays "hang-up".
    out.Add(exitCode != 0 && how == CallEnd::kNormal ? "error" : EndWord(how));
    out.Add(" exit=");
    out.AddNumber(exitCode);
    out.Add(" seconds=");
    out.AddNumber(seconds);
    if (!keptFile.empty()) {
        out.Add(" file=");
        out.AddQuoted(keptFile);
    }
    return line;
}

}  // namespace console::link
