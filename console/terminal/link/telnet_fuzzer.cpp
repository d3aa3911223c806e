// Fuzzes telnet's input with arbitrary bytes, once as one read and once cut into reads where the
// first byte says: it must never crash, every event's bytes must lie inside the read (data) or
// the session's buffers, a type must be small printable letters, a bare CR must follow a CR, and
// the cutting must change nothing but where the data runs break: the same data, the same other
// events in the same order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/terminal/link/telnet.h"

namespace {

using namespace console::link;

constexpr size_t kMaxInput = 4096;

// What a feed gave: the data joined, and the other events as (kind, a byte of what they say).
struct Told {
    uint8_t data[kMaxInput];
    size_t dataLength;
    uint8_t events[kMaxInput * 4];
    size_t eventsLength;
};

void Note(Told& t, uint8_t a, uint8_t b) {
    if (t.eventsLength + 2 > sizeof t.events) std::abort();  // more events than bytes can give
    t.events[t.eventsLength++] = a;
    t.events[t.eventsLength++] = b;
}

void Check(const TelnetSession& s, const TelnetInput& in, const TelnetEvent& e, Told& t) {
    const uint8_t* bytes = e.bytes.data();
    const size_t length = e.bytes.size();
    switch (e.kind) {
        case TelnetEventKind::kData:
            if (length == 0 || bytes < in.bytes || bytes + length > in.bytes + in.length)
                std::abort();
            std::memcpy(t.data + t.dataLength, bytes, length);
            t.dataLength += length;
            return;
        case TelnetEventKind::kSend:
            if (length == 0 || length > kTelnetSendMax || bytes != s.send) std::abort();
            for (size_t i = 0; i < length; ++i)
                Note(t, 1, bytes[i]);
            return;
        case TelnetEventKind::kTerminalType:
            if (length > kTerminalTypeMax) std::abort();
            for (size_t i = 0; i < length; ++i) {
                if (bytes[i] <= ' ' || bytes[i] >= 0x7F || (bytes[i] >= 'A' && bytes[i] <= 'Z'))
                    std::abort();
                Note(t, 2, bytes[i]);
            }
            return;
        case TelnetEventKind::kWindowSize:
            Note(t, 3, static_cast<uint8_t>(e.columns ^ e.rows));
            return;
        case TelnetEventKind::kAnswer:
            Note(t, 4, e.option);
            return;
        case TelnetEventKind::kBreak:
            Note(t, 5, 0);
            return;
        case TelnetEventKind::kBareCr:  // right after its CR, wherever the reads were cut
            if (t.dataLength == 0 || t.data[t.dataLength - 1] != '\r') std::abort();
            Note(t, 6, static_cast<uint8_t>(t.dataLength));
            return;
    }
    std::abort();
}

void Feed(TelnetSession& s, const uint8_t* bytes, size_t length, Told& t) {
    TelnetInput in{bytes, static_cast<int>(length), 0, 0};
    for (TelnetEvent e; NextTelnetEvent(s, in, e);)
        Check(s, in, e, t);
    if (in.taken != in.length) std::abort();
}

Told whole, cut;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > kMaxInput) return 0;
    const bool negotiate = data[0] & 0x80;
    const size_t step = 1 + data[0] % 16;  // the cut reads' length
    static TelnetSession a, b;
    StartTelnet(a, negotiate);
    StartTelnet(b, negotiate);
    if (negotiate) {
        AskForOptions(a);
        AskForOptions(b);
    }
    whole.dataLength = whole.eventsLength = cut.dataLength = cut.eventsLength = 0;
    Feed(a, data + 1, size - 1, whole);
    for (size_t at = 1; at < size; at += step)
        Feed(b, data + at, at + step <= size ? step : size - at, cut);
    if (whole.dataLength != cut.dataLength || whole.eventsLength != cut.eventsLength ||
        std::memcmp(whole.data, cut.data, whole.dataLength) != 0 ||
        std::memcmp(whole.events, cut.events, whole.eventsLength) != 0) {
        std::abort();
    }
    if (TelnetSettled(a) != TelnetSettled(b)) std::abort();
    return 0;
}
