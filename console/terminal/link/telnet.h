// Telnet on a caller's connection: commands taken out of the input (RFC 854), the options we ask
// for and those we answer (RFC 855's WILL/WONT/DO/DONT and SB ... SE; BINARY, RFC 856; ECHO,
// RFC 857; SGA, RFC 858; NAWS, RFC 1073; TTYPE, RFC 1091), the caller's window size and terminal
// type, and FFh doubled on the way out. Pure: bytes in, typed events out in order, the commands
// to send back among them; no allocation.
#pragma once

#include <cstdint>
#include <span>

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
constexpr int kTelnetReplyMax = 128;
constexpr int kTelnetSendMax = 24;  // our requests at the start, the most one event sends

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
    bool afterCr;              // a NUL after a CR is its padding
    TelnetOption ours[256];    // what we do: WILL / WONT, asked for with DO / DONT
    TelnetOption theirs[256];  // what the caller does
    // Between IAC SB and IAC SE, IAC IAC as one FFh (RFC 855).
    uint8_t sub[kSubnegotiationMax];
    int subLength;
    char terminalType[kTerminalTypeMax + 1];  // as reported, in small letters; "" before
    bool terminalTypeSettled;                 // reported, or refused
    int columns, rows;                        // from NAWS; 0 before
    bool sizeSettled;                         // reported, or refused
    // The round trips the caller's answers show (CLOCK_MONOTONIC ms): when our option requests
    // and TTYPE's SEND went out (-1 before), and the smallest trip an answer took (-1 before).
    bool typeAsked;  // SEND is in a reply, to go out with it
    long optionsSentMs, typeSentMs;
    int roundTripMs;
    uint8_t send[kTelnetSendMax];  // the commands the byte at hand calls for
    int sendLength;
    // A byte that calls for commands and tells something too: the second event, given next.
    bool pendingAnswer;
    uint8_t pendingOption;
    bool pendingAgreed;
    int pendingTripMs;
};

// What the caller's bytes were, in their order. Each event carries its own bytes: views into
// the caller's input (data) or the session's fixed buffers (the type, the commands to send),
// valid until the next call.
enum class TelnetEventKind : uint8_t {
    kData,          // bytes: a run of data for the key decoder
    kSend,          // bytes: commands to send back to the caller as they are (answers, TTYPE SEND)
    kBreak,         // IAC IP or IAC BRK
    kWindowSize,    // NAWS reported columns x rows (RFC 1073)
    kTerminalType,  // bytes: the type TTYPE IS reported, in small letters (RFC 1091)
    kAnswer,        // the caller answered one of our option requests: option, and agreed or not
    // A CR's NUL padding, dropped: the CR just given was a bare CR (RFC 854's CR NUL), complete,
    // so an LF after it is a key of its own and no half of CR LF.
    kBareCr,
};

struct TelnetEvent {
    TelnetEventKind kind;
    std::span<const uint8_t> bytes;
    uint16_t columns, rows;
    uint8_t option;
    bool agreed;
    // kAnswer, kTerminalType: the link's round trip (ms) when this answer showed a smaller one
    // than any before it; else -1. The smallest, not the first: when many callers come at once,
    // the first answers wait on the server's own load, not the link.
    int roundTripMs;
};

// One read's bytes from the caller, taken event by event; nowMs: when they came.
struct TelnetInput {
    const uint8_t* bytes;
    int length;
    int taken;
    long nowMs;
};

// The commands a read called for, gathered by the caller to go out after the read's data in one
// write. When it is full, later commands are lost whole (a flood of requests).
struct TelnetReply {
    uint8_t bytes[kTelnetReplyMax];
    int length;
};

// negotiate: the options are ours to ask for (a program started per connection, see
// AskForOptions); a door finds them negotiated by the board and only answers.
void StartTelnet(TelnetSession& session, bool negotiate);
// Our requests, to send: echo, SGA and BINARY both ways, NAWS and TTYPE from the caller.
std::span<const uint8_t> AskForOptions(TelnetSession& session);
// The next event of input; false when its bytes are used up (a command cut at the end goes on
// in the next read's).
bool NextTelnetEvent(TelnetSession& session, TelnetInput& input, TelnetEvent& event);
// Adds a kSend event's commands to reply, whole or not at all.
void GatherReply(TelnetReply& reply, std::span<const uint8_t> commands);
// The caller has answered about its size and terminal type (or refused to).
bool TelnetSettled(const TelnetSession& session);
// A reply went out: the requests in it are timed from now.
void NoteRepliesSent(TelnetSession& session, long nowMs);
// Copies bytes to out as telnet sends data (FFh as IAC IAC, and a CR outside BINARY as CR NUL,
// both RFC 854's rules); stops when out has less than two bytes of room. Returns how many input
// bytes were taken.
int EncodeTelnet(const TelnetSession& session, const char* bytes, int length, char* out,
                 int outRoom, int& outLength);

}  // namespace console::link
