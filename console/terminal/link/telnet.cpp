// Telnet negotiation and data, byte by byte. An option is answered only when its state changes,
// so that two sides that both answer every request never loop (RFC 854); two bits an option a
// side are enough for that here (telnet.h says why RFC 1143's states are not needed).
#include "console/terminal/link/telnet.h"

#include "console/cp437/ascii.h"

namespace console::link {
namespace {

constexpr uint8_t kNul = 0;
constexpr uint8_t kCr = '\r';

// What we agree to do ourselves: send 8-bit data, echo (the programs draw every typed key
// themselves, so the caller must not), and go without GA.
constexpr uint8_t kOursSupported[] = {kOptionBinary, kOptionEcho, kOptionSga};
// What we want the caller to do: send 8-bit data, go without GA, tell its size and type.
constexpr uint8_t kTheirsSupported[] = {kOptionBinary, kOptionSga, kOptionNaws, kOptionTtype};

template <int N>
bool Listed(const uint8_t (&options)[N], uint8_t option) {
    for (uint8_t o : options) {
        if (o == option) return true;
    }
    return false;
}

void Answer(TelnetSession& s, uint8_t verb, uint8_t option) {
    s.send[s.sendLength++] = kTelnetIac;
    s.send[s.sendLength++] = verb;
    s.send[s.sendLength++] = option;
}

void AskTerminalType(TelnetSession& s) {
    constexpr uint8_t kSend[] = {kTelnetIac, kTelnetSb,  kOptionTtype,
                                 kTtypeSend, kTelnetIac, kTelnetSe};
    s.typeAsked = true;
    for (uint8_t b : kSend)
        s.send[s.sendLength++] = b;
}

// A side turned off: what the value it stood for means now.
void Refused(TelnetSession& s, uint8_t option) {
    if (option == kOptionTtype) s.terminalTypeSettled = true;
    if (option == kOptionNaws) s.sizeSettled = true;
}

// DO and DONT: about what we do.
void OnOursRequest(TelnetSession& s, uint8_t option, bool wanted) {
    TelnetOption& o = s.ours[option];
    const bool asked = o.asked;
    o.asked = false;
    if (wanted && !Listed(kOursSupported, option)) {
        Answer(s, kTelnetWont, option);
        return;
    }
    if (o.on == wanted) return;
    o.on = wanted;
    if (!asked) Answer(s, wanted ? kTelnetWill : kTelnetWont, option);
}

// WILL and WONT: about what the caller does.
void OnTheirsOffer(TelnetSession& s, uint8_t option, bool offered) {
    TelnetOption& o = s.theirs[option];
    const bool asked = o.asked;
    o.asked = false;
    if (offered && !Listed(kTheirsSupported, option)) {
        Answer(s, kTelnetDont, option);
        return;
    }
    if (!offered) Refused(s, option);
    if (o.on == offered) return;
    o.on = offered;
    if (!asked) Answer(s, offered ? kTelnetDo : kTelnetDont, option);
    if (offered && option == kOptionTtype) AskTerminalType(s);
}

// The round trip an answer at nowMs showed, when it is the smallest yet; else -1.
int NoteRoundTrip(TelnetSession& s, long sentMs, long nowMs) {
    if (sentMs < 0) return -1;
    const long trip = nowMs - sentMs;
    if (s.roundTripMs >= 0 && trip >= s.roundTripMs) return -1;
    s.roundTripMs = static_cast<int>(trip);
    return s.roundTripMs;
}

TelnetEvent Event(TelnetEventKind kind) {
    TelnetEvent e{};
    e.kind = kind;
    e.roundTripMs = -1;
    return e;
}

// WILL, WONT, DO or DONT and its option; true (and kAnswer in e) when it answers one of our
// requests.
bool OnVerb(TelnetSession& s, uint8_t verb, uint8_t option, long nowMs, TelnetEvent& e) {
    const bool aboutOurs = verb == kTelnetDo || verb == kTelnetDont;
    const bool asked = aboutOurs ? s.ours[option].asked : s.theirs[option].asked;
    if (aboutOurs) {
        OnOursRequest(s, option, verb == kTelnetDo);
    } else {
        OnTheirsOffer(s, option, verb == kTelnetWill);
    }
    if (!asked) return false;
    e = Event(TelnetEventKind::kAnswer);
    e.option = option;
    e.agreed = aboutOurs ? s.ours[option].on : s.theirs[option].on;
    e.roundTripMs = NoteRoundTrip(s, s.optionsSentMs, nowMs);
    return true;
}

bool FinishSubnegotiation(TelnetSession& s, long nowMs, TelnetEvent& e) {
    if (s.subLength == 0) return false;
    if (s.sub[0] == kOptionNaws && s.subLength == 5) {
        s.columns = s.sub[1] * 256 + s.sub[2];
        s.rows = s.sub[3] * 256 + s.sub[4];
        s.sizeSettled = true;
        e = Event(TelnetEventKind::kWindowSize);
        e.columns = static_cast<uint16_t>(s.columns);
        e.rows = static_cast<uint16_t>(s.rows);
        return true;
    }
    if (s.sub[0] == kOptionTtype && s.subLength >= 2 && s.sub[1] == kTtypeIs &&
        !s.terminalTypeSettled) {
        int length = 0;
        for (int i = 2; i < s.subLength && length < kTerminalTypeMax; ++i) {
            if (s.sub[i] > ' ' && s.sub[i] < 0x7F)
                s.terminalType[length++] = AsciiLower(static_cast<char>(s.sub[i]));
        }
        s.terminalType[length] = '\0';
        s.terminalTypeSettled = true;
        e = Event(TelnetEventKind::kTerminalType);
        e.bytes = {reinterpret_cast<const uint8_t*>(s.terminalType), static_cast<size_t>(length)};
        e.roundTripMs = NoteRoundTrip(s, s.typeSentMs, nowMs);
        return true;
    }
    return false;
}

void Offer(TelnetSession& s, uint8_t verb, uint8_t option) {
    TelnetOption& o =
        (verb == kTelnetWill || verb == kTelnetWont) ? s.ours[option] : s.theirs[option];
    o.asked = true;  // counted as on only once the caller agrees
    Answer(s, verb, option);
}

// RFC 854 sends a bare CR as CR NUL: the NUL is no key, but it ends the CR's line (kBareCr). A
// caller in BINARY pads no CR (RFC 856), so a NUL after one is a key (the null key, or a doorway
// key's lead). CR LF goes on as it is: the key decoder makes one Enter of it, from a caller and a
// terminal alike.
bool IsPadding(const TelnetSession& s, uint8_t byte) {
    return s.afterCr && byte == kNul && !s.theirs[kOptionBinary].on;
}

// Data from start on, up to the next command or padding byte; the bytes before in.taken are
// data already (IAC IAC's second byte, the data byte FFh). The padding itself, once the run
// before it is given, is the bare CR's event.
bool TakeDataRun(TelnetSession& s, TelnetInput& in, int start, TelnetEvent& e) {
    while (in.taken < in.length && in.bytes[in.taken] != kTelnetIac) {
        const uint8_t byte = in.bytes[in.taken];
        if (IsPadding(s, byte)) {
            if (in.taken > start) break;  // the run so far; the padding is told next
            s.afterCr = false;
            ++in.taken;
            e = Event(TelnetEventKind::kBareCr);
            return true;
        }
        s.afterCr = byte == kCr;
        ++in.taken;
    }
    if (in.taken == start) return false;
    e = Event(TelnetEventKind::kData);
    e.bytes = {in.bytes + start, static_cast<size_t>(in.taken - start)};
    return true;
}

// One byte of a command (RFC 854): true when it has something to tell in e.
bool OnCommandByte(TelnetSession& s, uint8_t byte, long nowMs, TelnetEvent& e) {
    switch (s.state) {
        case TelnetState::kData:
            s.state = TelnetState::kCommand;  // the IAC
            return false;
        case TelnetState::kCommand:
            s.state = TelnetState::kData;
            if (byte >= kTelnetWill) {
                s.verb = byte;
                s.state = TelnetState::kOption;
            } else if (byte == kTelnetSb) {
                s.subLength = 0;
                s.state = TelnetState::kSub;
            } else if (byte == kTelnetIp || byte == kTelnetBrk) {
                e = Event(TelnetEventKind::kBreak);
                return true;
            }
            return false;  // NOP, GA, AYT and the rest have nothing to do here
        case TelnetState::kOption:
            s.state = TelnetState::kData;
            return OnVerb(s, s.verb, byte, nowMs, e);
        case TelnetState::kSub:
            if (byte == kTelnetIac) {
                s.state = TelnetState::kSubCommand;
            } else if (s.subLength < kSubnegotiationMax) {
                s.sub[s.subLength++] = byte;
            }
            return false;
        case TelnetState::kSubCommand:
            s.state = TelnetState::kData;
            if (byte == kTelnetIac) {
                if (s.subLength < kSubnegotiationMax) s.sub[s.subLength++] = byte;
                s.state = TelnetState::kSub;
            } else if (byte == kTelnetSe) {
                return FinishSubnegotiation(s, nowMs, e);
            }
            return false;
    }
    return false;
}

TelnetEvent SendEvent(const TelnetSession& s) {
    TelnetEvent e = Event(TelnetEventKind::kSend);
    e.bytes = {s.send, static_cast<size_t>(s.sendLength)};
    return e;
}

}  // namespace

void StartTelnet(TelnetSession& s, bool negotiate) {
    s = TelnetSession{};
    s.optionsSentMs = s.typeSentMs = -1;
    s.roundTripMs = -1;
    if (negotiate) return;
    // The board has negotiated already; what the caller's terminal is, the door file says.
    s.terminalTypeSettled = true;
    s.sizeSettled = true;
    s.ours[kOptionBinary].on = true;
}

std::span<const uint8_t> AskForOptions(TelnetSession& s) {
    s.sendLength = 0;
    Offer(s, kTelnetWill, kOptionEcho);
    Offer(s, kTelnetWill, kOptionSga);
    Offer(s, kTelnetDo, kOptionSga);
    Offer(s, kTelnetWill, kOptionBinary);
    Offer(s, kTelnetDo, kOptionBinary);
    Offer(s, kTelnetDo, kOptionNaws);
    Offer(s, kTelnetDo, kOptionTtype);
    return {s.send, static_cast<size_t>(s.sendLength)};
}

bool NextTelnetEvent(TelnetSession& s, TelnetInput& in, TelnetEvent& e) {
    if (s.pendingAnswer) {
        s.pendingAnswer = false;
        e = Event(TelnetEventKind::kAnswer);
        e.option = s.pendingOption;
        e.agreed = s.pendingAgreed;
        e.roundTripMs = s.pendingTripMs;
        return true;
    }
    while (in.taken < in.length) {
        const uint8_t byte = in.bytes[in.taken];
        if (s.state == TelnetState::kData && byte != kTelnetIac) {
            if (TakeDataRun(s, in, in.taken, e)) return true;
            continue;
        }
        ++in.taken;
        if (s.state == TelnetState::kCommand && byte == kTelnetIac) {
            s.state = TelnetState::kData;  // IAC IAC: the data byte FFh, and the data after it
            s.afterCr = false;
            if (TakeDataRun(s, in, in.taken - 1, e)) return true;
            continue;
        }
        s.sendLength = 0;
        const bool told = OnCommandByte(s, byte, in.nowMs, e);
        if (s.sendLength == 0) {
            if (told) return true;
            continue;
        }
        if (told) {  // only an answer to our request calls for commands and tells too
            s.pendingAnswer = true;
            s.pendingOption = e.option;
            s.pendingAgreed = e.agreed;
            s.pendingTripMs = e.roundTripMs;
        }
        e = SendEvent(s);
        return true;
    }
    return false;
}

void GatherReply(TelnetReply& r, std::span<const uint8_t> commands) {
    if (r.length + static_cast<int>(commands.size()) > kTelnetReplyMax) return;
    for (uint8_t b : commands)
        r.bytes[r.length++] = b;
}

void NoteRepliesSent(TelnetSession& s, long nowMs) {
    if (s.optionsSentMs < 0) s.optionsSentMs = nowMs;  // AskForOptions' requests go out first
    if (s.typeAsked && s.typeSentMs < 0) s.typeSentMs = nowMs;
}

bool TelnetSettled(const TelnetSession& s) {
    return s.terminalTypeSettled && s.sizeSettled;
}

int EncodeTelnet(const TelnetSession& s, const char* bytes, int length, char* out, int outRoom,
                 int& outLength) {
    const bool binary = s.ours[kOptionBinary].on;
    int taken = 0;
    while (taken < length && outRoom - outLength >= 2) {
        const uint8_t b = static_cast<uint8_t>(bytes[taken++]);
        out[outLength++] = static_cast<char>(b);
        if (b == kTelnetIac) {
            out[outLength++] = static_cast<char>(kTelnetIac);
        } else if (b == kCr && !binary) {
            out[outLength++] = static_cast<char>(kNul);
        }
    }
    return taken;
}

}  // namespace console::link
