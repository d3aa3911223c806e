// Telnet negotiation and data, byte by byte. An option is answered only when its state changes,
// so that two sides that both answer every request never loop (RFC 854); two bits an option a
// side are enough for that here (telnet.h says why RFC 1143's states are not needed).
#include "console/terminal/link/telnet.h"

#include "console/cp437/ascii.h"

namespace console::link {
namespace {

constexpr uint8_t kNul = 0;
constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';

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

void Answer(TelnetReply& r, uint8_t verb, uint8_t option) {
    if (r.length + 3 > kTelnetReplyMax) return;  // a flood of requests: later ones lost
    r.bytes[r.length++] = kTelnetIac;
    r.bytes[r.length++] = verb;
    r.bytes[r.length++] = option;
}

void AskTerminalType(TelnetSession& s, TelnetReply& r) {
    constexpr uint8_t kSend[] = {kTelnetIac, kTelnetSb,  kOptionTtype,
                                 kTtypeSend, kTelnetIac, kTelnetSe};
    if (r.length + static_cast<int>(sizeof kSend) > kTelnetReplyMax) return;
    s.typeAsked = true;
    for (uint8_t b : kSend)
        r.bytes[r.length++] = b;
}

// A side turned off: what the value it stood for means now.
void Refused(TelnetSession& s, uint8_t option) {
    if (option == kOptionTtype) s.terminalTypeSettled = true;
    if (option == kOptionNaws) s.sizeSettled = true;
}

// DO and DONT: about what we do.
void OnOursRequest(TelnetSession& s, uint8_t option, bool wanted, TelnetReply& r) {
    TelnetOption& o = s.ours[option];
    const bool asked = o.asked;
    o.asked = false;
    if (wanted && !Listed(kOursSupported, option)) {
        Answer(r, kTelnetWont, option);
        return;
    }
    if (o.on == wanted) return;
    o.on = wanted;
    if (!asked) Answer(r, wanted ? kTelnetWill : kTelnetWont, option);
}

// WILL and WONT: about what the caller does.
void OnTheirsOffer(TelnetSession& s, uint8_t option, bool offered, TelnetReply& r) {
    TelnetOption& o = s.theirs[option];
    const bool asked = o.asked;
    o.asked = false;
    if (offered && !Listed(kTheirsSupported, option)) {
        Answer(r, kTelnetDont, option);
        return;
    }
    if (!offered) Refused(s, option);
    if (o.on == offered) return;
    o.on = offered;
    if (!asked) Answer(r, offered ? kTelnetDo : kTelnetDont, option);
    if (offered && option == kOptionTtype) AskTerminalType(s, r);
}

// WILL, WONT, DO or DONT and its option; kAnswer when it answers one of our requests.
TelnetEvent OnVerb(TelnetSession& s, uint8_t verb, uint8_t option, TelnetReply& r) {
    const bool asked =
        verb == kTelnetDo || verb == kTelnetDont ? s.ours[option].asked : s.theirs[option].asked;
    if (verb == kTelnetDo || verb == kTelnetDont) {
        OnOursRequest(s, option, verb == kTelnetDo, r);
    } else {
        OnTheirsOffer(s, option, verb == kTelnetWill, r);
    }
    if (asked) return {TelnetEventKind::kAnswer, 0, 0, 0};
    return {TelnetEventKind::kNone, 0, 0, 0};
}

TelnetEvent FinishSubnegotiation(TelnetSession& s) {
    if (s.subLength == 0) return {TelnetEventKind::kNone, 0, 0, 0};
    if (s.sub[0] == kOptionNaws && s.subLength == 5) {
        s.columns = s.sub[1] * 256 + s.sub[2];
        s.rows = s.sub[3] * 256 + s.sub[4];
        s.sizeSettled = true;
        return {TelnetEventKind::kWindowSize, 0, static_cast<uint16_t>(s.columns),
                static_cast<uint16_t>(s.rows)};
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
        return {TelnetEventKind::kTerminalType, 0, 0, 0};
    }
    return {TelnetEventKind::kNone, 0, 0, 0};
}

void Offer(TelnetSession& s, uint8_t verb, uint8_t option, TelnetReply& r) {
    TelnetOption& o =
        (verb == kTelnetWill || verb == kTelnetWont) ? s.ours[option] : s.theirs[option];
    o.asked = true;  // counted as on only once the caller agrees
    Answer(r, verb, option);
}

TelnetEvent OnData(TelnetSession& s, uint8_t byte) {
    const bool afterCr = s.afterCr;
    s.afterCr = byte == kCr;
    // CR NUL, CR LF: one Enter (RFC 854 sends a bare CR as CR NUL). A caller in BINARY pads no
    // CR (RFC 856), so a NUL after one is a key (the null key, or a doorway key's lead).
    if (afterCr && byte == kNul && !s.theirs[kOptionBinary].on) return {};
    if (afterCr && byte == kLf) return {};
    return {TelnetEventKind::kData, byte, 0, 0};
}

// The command after IAC (RFC 854): IAC IAC is the data byte FFh.
TelnetEvent OnCommand(TelnetSession& s, uint8_t byte) {
    s.state = TelnetState::kData;
    if (byte == kTelnetIac) return OnData(s, byte);
    if (byte >= kTelnetWill) {
        s.verb = byte;
        s.state = TelnetState::kOption;
    } else if (byte == kTelnetSb) {
        s.subLength = 0;
        s.state = TelnetState::kSub;
    } else if (byte == kTelnetIp || byte == kTelnetBrk) {
        return {TelnetEventKind::kBreak, 0, 0, 0};
    }
    return {};  // NOP, GA, AYT and the rest have nothing to do here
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

void AskForOptions(TelnetSession& s, TelnetReply& r) {
    Offer(s, kTelnetWill, kOptionEcho, r);
    Offer(s, kTelnetWill, kOptionSga, r);
    Offer(s, kTelnetDo, kOptionSga, r);
    Offer(s, kTelnetWill, kOptionBinary, r);
    Offer(s, kTelnetDo, kOptionBinary, r);
    Offer(s, kTelnetDo, kOptionNaws, r);
    Offer(s, kTelnetDo, kOptionTtype, r);
}

TelnetEvent TelnetInputByte(TelnetSession& s, uint8_t byte, TelnetReply& r) {
    switch (s.state) {
        case TelnetState::kData:
            if (byte != kTelnetIac) return OnData(s, byte);
            s.state = TelnetState::kCommand;
            return {};
        case TelnetState::kCommand:
            return OnCommand(s, byte);
        case TelnetState::kOption:
            s.state = TelnetState::kData;
            return OnVerb(s, s.verb, byte, r);
        case TelnetState::kSub:
            if (byte == kTelnetIac) {
                s.state = TelnetState::kSubCommand;
            } else if (s.subLength < kSubnegotiationMax) {
                s.sub[s.subLength++] = byte;
            }
            return {};
        case TelnetState::kSubCommand:
            s.state = TelnetState::kData;
            if (byte == kTelnetIac) {
                if (s.subLength < kSubnegotiationMax) s.sub[s.subLength++] = byte;
                s.state = TelnetState::kSub;
            } else if (byte == kTelnetSe) {
                return FinishSubnegotiation(s);
            }
            return {};
    }
    return {};
}

void NoteRepliesSent(TelnetSession& s, long nowMs) {
    if (s.optionsSentMs < 0) s.optionsSentMs = nowMs;  // AskForOptions' requests go out first
    if (s.typeAsked && s.typeSentMs < 0) s.typeSentMs = nowMs;
}

bool NoteRoundTrip(TelnetSession& s, TelnetEventKind kind, long nowMs) {
    long sent = -1;
    if (kind == TelnetEventKind::kAnswer) sent = s.optionsSentMs;
    if (kind == TelnetEventKind::kTerminalType) sent = s.typeSentMs;
    if (sent < 0) return false;
    const long trip = nowMs - sent;
    if (s.roundTripMs >= 0 && trip >= s.roundTripMs) return false;
    s.roundTripMs = static_cast<int>(trip);
    return true;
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
