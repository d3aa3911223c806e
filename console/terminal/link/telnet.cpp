// Telnet negotiation and data, byte by byte. An option is answered only when its state changes,
// so that two sides that both answer every request never loop (RFC 854); two bits an option a
// side are enough for that here (telnet.h says why RFC 1143's states are not needed).
#include "console/terminal/link/telnet.h"

#include "console/terminal/ascii.h"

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

void Answer(TelnetSession& s, uint8_t verb, uint8_t option) {
    if (s.answerLength + 3 > kTelnetAnswerMax) return;  // a flood of requests: later ones lost
    s.answer[s.answerLength++] = kTelnetIac;
    s.answer[s.answerLength++] = verb;
    s.answer[s.answerLength++] = option;
}

void AskTerminalType(TelnetSession& s) {
    constexpr uint8_t kSend[] = {kTelnetIac, kTelnetSb,  kOptionTtype,
                                 kTtypeSend, kTelnetIac, kTelnetSe};
    if (s.answerLength + static_cast<int>(sizeof kSend) > kTelnetAnswerMax) return;
    for (uint8_t b : kSend)
        s.answer[s.answerLength++] = b;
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
    if (asked) s.answered = true;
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
    if (asked) s.answered = true;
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

void OnVerb(TelnetSession& s, uint8_t verb, uint8_t option) {
    if (verb == kTelnetDo || verb == kTelnetDont) {
        OnOursRequest(s, option, verb == kTelnetDo);
    } else {
        OnTheirsOffer(s, option, verb == kTelnetWill);
    }
}

void FinishSubnegotiation(TelnetSession& s) {
    if (s.subLength == 0) return;
    if (s.sub[0] == kOptionNaws && s.subLength == 5) {
        s.columns = s.sub[1] * 256 + s.sub[2];
        s.rows = s.sub[3] * 256 + s.sub[4];
        s.sizeSettled = true;
    } else if (s.sub[0] == kOptionTtype && s.subLength >= 2 && s.sub[1] == kTtypeIs &&
               !s.terminalTypeSettled) {
        int length = 0;
        for (int i = 2; i < s.subLength && length < kTerminalTypeMax; ++i) {
            if (s.sub[i] > ' ' && s.sub[i] < 0x7F)
                s.terminalType[length++] = AsciiLower(static_cast<char>(s.sub[i]));
        }
        s.terminalType[length] = '\0';
        s.terminalTypeSettled = true;
    }
}

void Offer(TelnetSession& s, uint8_t verb, uint8_t option) {
    TelnetOption& o =
        (verb == kTelnetWill || verb == kTelnetWont) ? s.ours[option] : s.theirs[option];
    o.asked = true;  // counted as on only once the caller agrees
    Answer(s, verb, option);
}

int OnData(TelnetSession& s, uint8_t byte) {
    const bool afterCr = s.afterCr;
    s.afterCr = byte == kCr;
    // CR NUL, CR LF: one Enter (RFC 854 sends a bare CR as CR NUL). A caller in BINARY pads no
    // CR (RFC 856), so a NUL after one is a key (the null key, or a doorway key's lead).
    if (afterCr && byte == kNul && !s.theirs[kOptionBinary].on) return -1;
    if (afterCr && byte == kLf) return -1;
    return byte;
}

}  // namespace

void StartTelnet(TelnetSession& s, bool negotiate) {
    s = TelnetSession{};
    if (!negotiate) {
        // The board has negotiated already; what the caller's terminal is, the door file says.
        s.terminalTypeSettled = true;
        s.sizeSettled = true;
        s.ours[kOptionBinary].on = true;
        return;
    }
    Offer(s, kTelnetWill, kOptionEcho);
    Offer(s, kTelnetWill, kOptionSga);
    Offer(s, kTelnetDo, kOptionSga);
    Offer(s, kTelnetWill, kOptionBinary);
    Offer(s, kTelnetDo, kOptionBinary);
    Offer(s, kTelnetDo, kOptionNaws);
    Offer(s, kTelnetDo, kOptionTtype);
}

int TelnetInputByte(TelnetSession& s, uint8_t byte) {
    switch (s.state) {
        case TelnetState::kData:
            if (byte != kTelnetIac) return OnData(s, byte);
            s.state = TelnetState::kCommand;
            return -1;
        case TelnetState::kCommand:
            s.state = TelnetState::kData;
            if (byte == kTelnetIac) return OnData(s, byte);  // IAC IAC: a data byte FFh
            if (byte >= kTelnetWill) {
                s.verb = byte;
                s.state = TelnetState::kOption;
            } else if (byte == kTelnetSb) {
                s.subLength = 0;
                s.state = TelnetState::kSub;
            } else if (byte == kTelnetIp || byte == kTelnetBrk) {
                s.breakSeen = true;
            }
            return -1;  // NOP, GA, AYT and the rest have nothing to do here
        case TelnetState::kOption:
            s.state = TelnetState::kData;
            OnVerb(s, s.verb, byte);
            return -1;
        case TelnetState::kSub:
            if (byte == kTelnetIac) {
                s.state = TelnetState::kSubCommand;
            } else if (s.subLength < kSubnegotiationMax) {
                s.sub[s.subLength++] = byte;
            }
            return -1;
        case TelnetState::kSubCommand:
            if (byte == kTelnetIac) {
                if (s.subLength < kSubnegotiationMax) s.sub[s.subLength++] = byte;
                s.state = TelnetState::kSub;
            } else {
                if (byte == kTelnetSe) FinishSubnegotiation(s);
                s.state = TelnetState::kData;
            }
            return -1;
    }
    return -1;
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
