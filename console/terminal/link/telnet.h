// Telnet on a caller's connection: commands taken out of the input (RFC 854), the options we ask
// for and those we answer (RFC 855's WILL/WONT/DO/DONT and SB ... SE; BINARY, RFC 856; ECHO,
// RFC 857; SGA, RFC 858; NAWS, RFC 1073; TTYPE, RFC 1091), the caller's window size and terminal
// type, and FFh doubled on the way out. Pure: bytes in, bytes out, no allocation.
#pragma once

#include <cstdint>

namespace console::link {

constexpr uint8_t kTelnetIac = 255;
constexpr uint8_t kTelnetDont = 254;
constexpr uint8_t kTelnetDo = 253;
constexpr uint8_t kTelnetWont = 252;
constexpr uint8_t kTelnetWill = 251;
constexpr uint8_t kTelnetSb = 250;
constexpr uint8_t kTelnetIp = 244;   // interrupt process (RFC 854): the caller's break
constexpr uint8_t kTelnetBrk = 243;  // the BREAK key of a network terminal
constexpr uint8_t kTelnetSe = 240;

constexpr uint8_t kOptionBinary = 0;
constexpr uint8_t kOptionEcho = 1;
constexpr uint8_t kOptionSga = 3;
constexpr uint8_t kOptionTtype = 24;
constexpr uint8_t kOptionNaws = 31;

// TTYPE's subnegotiation (RFC 1091): we send SEND, the caller answers IS and its type.
constexpr uint8_t kTtypeIs = 0;
constexpr uint8_t kTtypeSend = 1;

constexpr int kTerminalTypeMax = 40;
constexpr int kSubnegotiationMax = 64;
constexpr int kTelnetAnswerMax = 128;

enum class TelnetState : uint8_t { kData, kCommand, kOption, kSub, kSubCommand };

// One option's state on one side: whether it is on, and whether we sent a request for it that
// awaits its answer. Only a change is ever answered, and an answer to our own request is not
// answered again: RFC 854 gives that rule against negotiation loops. RFC 1143's fuller states
// (WANTNO, and a queued change of mind) are not needed: we ask only at the start, only to turn
// an option on, and never take a request back.
struct TelnetOption {
    bool on;
    bool asked;  // we requested the change and await the answer
};

struct TelnetSession {
    TelnetState state;
    uint8_t verb;              // WILL, WONT, DO or DONT awaiting its option byte
    bool afterCr;              // the NUL or LF after a CR is part of the one Enter
    TelnetOption ours[256];    // what we do: WILL / WONT, asked for with DO / DONT
    TelnetOption theirs[256];  // what the caller does
    // Between IAC SB and IAC SE, IAC IAC as one FFh (RFC 855).
    uint8_t sub[kSubnegotiationMax];
    int subLength;
    char terminalType[kTerminalTypeMax + 1];  // as reported, in small letters; "" before
    bool terminalTypeSettled;                 // reported, or refused
    int columns, rows;                        // from NAWS; 0 before
    bool sizeSettled;                         // reported, or refused
    bool breakSeen;                           // IAC IP or IAC BRK
    bool answered;                            // the caller answered one of our requests
    uint8_t answer[kTelnetAnswerMax];         // bytes to send back to the caller
    int answerLength;
};

// negotiate: ask the caller for the options now (a program started per connection); a door
// finds them negotiated by the board and only answers.
void StartTelnet(TelnetSession& session, bool negotiate);
// One byte from the caller: the data byte for the key decoder, or -1 when telnet took it.
int TelnetInputByte(TelnetSession& session, uint8_t byte);
// The caller has answered about its size and terminal type (or refused to).
bool TelnetSettled(const TelnetSession& session);
// Copies bytes to out as telnet sends data (FFh as IAC IAC, and a CR outside BINARY as CR NUL,
// both RFC 854's rules); stops when out has less than two bytes of room. Returns how many input
// bytes were taken.
int EncodeTelnet(const TelnetSession& session, const char* bytes, int length, char* out,
                 int outRoom, int& outLength);

}  // namespace console::link
