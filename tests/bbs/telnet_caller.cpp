// The caller's side of telnet, as a well-behaved client (PuTTY, SyncTERM) speaks it.
#include "tests/bbs/telnet_caller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace bbs {
namespace {

// WILL to DONT are consecutive (251 to 254), so verb - WILL gives the index 0 to 3 into offered_
// and answered_.
constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr int kBinary = 0, kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;
// kData must stay first: state_ is an int that starts at 0.
enum State { kData, kCommand, kOption, kSub, kSubCommand };

long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

}  // namespace

TelnetCaller::TelnetCaller(int fd, std::string terminalType, int columns, int rows, bool cp437)
    : fd_(fd),
      terminalType_(std::move(terminalType)),
      columns_(columns),
      rows_(rows),
      screen_(columns, rows, cp437) {}

TelnetCaller::~TelnetCaller() {
    if (fd_ >= 0) close(fd_);
}

int TelnetCaller::Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// send() may take only part of the bytes, so the rest is tried again. MSG_NOSIGNAL turns a
// connection closed by the server into an error return instead of a SIGPIPE that would end the
// test.
void TelnetCaller::SendRaw(std::string_view bytes) {
    while (!bytes.empty() && fd_ >= 0) {
        ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = write(fd_, bytes.data(), bytes.size());  // a line
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

namespace {
// A lone FFh would be read as the start of a command, so FFh 41h goes out as FFh FFh 41h.
std::string Escaped(std::string_view data) {
    std::string out;
    for (char c : data) {
        out += c;
        if (static_cast<unsigned char>(c) == IAC) out += c;
    }
    return out;
}
}  // namespace

void TelnetCaller::Type(std::string_view data) {
    SendRaw(Escaped(data));
}

void TelnetCaller::TypeWithTerminalType(std::string_view keys) {
    typeAhead_ = Escaped(keys);
}

void TelnetCaller::TypeBeforeTerminalType(std::string_view keys) {
    typeBefore_ = Escaped(keys);
}

// Each size goes as two bytes, high byte first: 300 columns are sent as 1, 44.
void TelnetCaller::Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    const std::string naws = {static_cast<char>(IAC),
                              static_cast<char>(SB),
                              static_cast<char>(kNaws),
                              static_cast<char>(columns >> 8),
                              static_cast<char>(columns & 0xFF),
                              static_cast<char>(rows >> 8),
                              static_cast<char>(rows & 0xFF),
                              static_cast<char>(IAC),
                              static_cast<char>(SE)};
    SendRaw(naws);
}

// The longer of the two delays applies, not their sum, and at most once per read after the first
// answer. With 500 for the first answer and 200 for the others, the first waits 500 ms, further
// answers in the same read wait 0, and the first answer of each later read waits 200.
void TelnetCaller::DelayAnswer() {
    int ms = answeredAny_ ? 0 : firstAnswerDelayMs_;
    if (!delayedThisRead_ && answerDelayMs_ > ms) ms = answerDelayMs_;
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    answeredAny_ = delayedThisRead_ = true;
}

void TelnetCaller::OnVerb(int verb, int option) {
    offered_[verb - WILL][option] = true;
    if (answered_[verb - WILL][option]) return;  // answered once: never again, never a loop
    answered_[verb - WILL][option] = true;
    DelayAnswer();
    // Stays empty for WONT and DONT, so nothing is sent for them.
    std::string answer;
    if (verb == DO) {
        const bool can = (option == kBinary && !refuseBinary_) || option == kSga ||
                         option == kTtype || option == kNaws;
        answer = {static_cast<char>(IAC), static_cast<char>(can ? WILL : WONT),
                  static_cast<char>(option)};
        // The window size follows the WILL in the same send, since NAWS has no separate request
        // for it.
        if (can && option == kNaws) {
            answer += {static_cast<char>(IAC),
                       static_cast<char>(SB),
                       static_cast<char>(kNaws),
                       static_cast<char>(columns_ >> 8),
                       static_cast<char>(columns_ & 0xFF),
                       static_cast<char>(rows_ >> 8),
                       static_cast<char>(rows_ & 0xFF),
                       static_cast<char>(IAC),
                       static_cast<char>(SE)};
        }
    } else if (verb == WILL) {
        // Agreeing to ECHO leaves the echoing to the server; what is typed reaches screen_ only
        // when it comes back.
        const bool want = option == kBinary || option == kSga || option == kEcho;
        answer = {static_cast<char>(IAC), static_cast<char>(want ? DO : DONT),
                  static_cast<char>(option)};
    }
    SendRaw(answer);
}

void TelnetCaller::OnSubnegotiation() {
    // Only the server's request (TTYPE, then 1 for SEND) is answered; other subnegotiations are
    // dropped.
    if (sub_.size() == 2 && sub_[0] == kTtype && sub_[1] == 1) {
        std::string is = {static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(kTtype),
                          0};
        is += terminalType_;
        is += {static_cast<char>(IAC), static_cast<char>(SE)};
        DelayAnswer();
        // One string holds the early keys, the terminal type and the late keys, so they are handed
        // to the connection together. Both key strings are then cleared, and a second request gets
        // the type alone.
        SendRaw(typeBefore_ + is + typeAhead_);
        typeBefore_.clear();
        typeAhead_.clear();
    }
}

// Handles one byte at a time and keeps its place in state_, so a command split between two reads
// is still understood.
void TelnetCaller::Take(unsigned char b) {
    switch (state_) {
        case kData:
            if (b == IAC) {
                state_ = kCommand;
            } else {
                data_ += static_cast<char>(b);
                screen_.Feed(std::string_view(reinterpret_cast<char*>(&b), 1));
                OnQuestionByte(b);
            }
            return;
        case kCommand:
            // Set before the byte is looked at: a two-byte command ends here, and only a verb or
            // SB moves on to another state.
            state_ = kData;
            // IAC IAC is one FFh of data, and returns before it could be counted as a command.
            if (b == IAC) {
                data_ += static_cast<char>(b);
                screen_.Feed("\xff");
                return;
            }
            ++commands_;
            if (b >= WILL) {
                verb_ = b;
                state_ = kOption;
            } else if (b == SB) {
                sub_.clear();
                state_ = kSub;
            }
            return;
        case kOption:
            state_ = kData;
            OnVerb(verb_, b);
            return;
        case kSub:
            if (b == IAC) {
                state_ = kSubCommand;
            } else {
                sub_ += static_cast<char>(b);
            }
            return;
        case kSubCommand:
            // A doubled IAC inside a subnegotiation is a data byte; after any other byte the
            // parser is back in data, and only SE has the collected bytes acted on.
            state_ = b == IAC ? kSub : kData;
            if (b == IAC) sub_ += static_cast<char>(b);
            if (b == SE) OnSubnegotiation();
            return;
    }
}

void TelnetCaller::OnQuestionByte(unsigned char b) {
    constexpr std::string_view kDa1 = "\x1b[c";
    if (questionAnswers_.empty()) return;
    // A mismatch may itself begin the sequence: for ESC ESC [ c the count goes 1, 1, 2, 3, and the
    // third match sends the answers.
    da1Matched_ = b == kDa1[da1Matched_] ? da1Matched_ + 1 : (b == kDa1[0] ? 1 : 0);
    if (da1Matched_ < kDa1.size()) return;
    da1Matched_ = 0;
    SendRaw(Escaped(questionAnswers_));
}

bool TelnetCaller::ReadSome(int waitMs) {
    if (fd_ < 0 || closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return false;
    char bytes[8192];
    const ssize_t n = read(fd_, bytes, sizeof bytes);
    // A read error counts as closed, just like the end of the stream.
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    // Each read stands for a new round trip, so its first answer may be delayed again.
    delayedThisRead_ = false;
    for (ssize_t i = 0; i < n; ++i)
        Take(static_cast<unsigned char>(bytes[i]));
    return true;
}

// done() is checked before the time and before closed_, so a condition met by the last bytes
// before the server closed still succeeds.
bool TelnetCaller::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const long deadline = NowMs() + timeoutMs;
    while (!done()) {
        const long left = deadline - NowMs();
        if (left <= 0 || closed_) return false;
        ReadSome(static_cast<int>(left < 50 ? left : 50));
    }
    return true;
}

bool TelnetCaller::WaitForText(std::string_view utf8, int timeoutMs) {
    return WaitFor([&] { return screen_.Contains(utf8); }, timeoutMs);
}

bool TelnetCaller::WaitClosed(int timeoutMs) {
    const long deadline = NowMs() + timeoutMs;
    while (!closed_) {
        const long left = deadline - NowMs();
        if (left <= 0) return false;
        ReadSome(static_cast<int>(left < 50 ? left : 50));
    }
    return true;
}

// data_ grows only when something is read, so output still waiting from before the key counts as
// part of the frame.
int TelnetCaller::Press(std::string_view key, int quietMs, int timeoutMs) {
    const size_t before = data_.size();
    const long sent = NowMs();
    Type(key);
    if (!WaitFor([&] { return data_.size() > before; }, timeoutMs)) return -1;
    long last = NowMs();
    // Only telnet data restarts the quiet period; commands alone do not. If the last data comes 12
    // ms after the key and quietMs is 40, the loop ends after about 52 ms but the result is 12.
    for (size_t seen = data_.size(); NowMs() - last < quietMs;) {
        ReadSome(quietMs);
        if (data_.size() != seen) {
            seen = data_.size();
            last = NowMs();
        }
        if (closed_) break;
    }
    return static_cast<int>(last - sent);
}

void TelnetCaller::ReadQuiet(int quietMs) {
    while (!closed_ && ReadSome(quietMs)) {
    }
}

void TelnetCaller::HangUp() {
    if (fd_ >= 0) close(fd_);
    // Keeps the destructor from closing the descriptor twice, and turns later sends and reads into
    // no-ops.
    fd_ = -1;
}

}  // namespace bbs
