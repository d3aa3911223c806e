// A scripted telnet caller: agrees to what the server offers, reports its terminal type and
// window size when asked, doubles FFh in what it types, and reads the data back onto a screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tests/bbs/byte_screen.h"

namespace bbs {

constexpr int kCallerTimeoutMs = 30000;  // only stops a hung test: sanitizers, loaded machines

class TelnetCaller {
  public:
    // Takes the connected descriptor over. cp437: the caller's screen draws code page 437.
    TelnetCaller(int fd, std::string terminalType, int columns = 80, int rows = 25,
                 bool cp437 = false);
    ~TelnetCaller();
    TelnetCaller(const TelnetCaller&) = delete;
    TelnetCaller& operator=(const TelnetCaller&) = delete;

    // A TCP connection to 127.0.0.1:port; -1 when none could be made.
    static int Connect(int port);

    // Types data (FFh goes as IAC IAC).
    void Type(std::string_view data);
    // The caller's window took another size: NAWS says so (the screen read back keeps its own).
    void Resize(int columns, int rows);
    // Reads until done() holds; false at timeoutMs or when the server closed first.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = kCallerTimeoutMs);
    bool WaitForText(std::string_view utf8, int timeoutMs = kCallerTimeoutMs);
    // Reads until the server closes the connection; false at timeoutMs.
    bool WaitClosed(int timeoutMs = kCallerTimeoutMs);
    // Types key and reads the frame it brings: until data came and then none for quietMs.
    // Returns the ms from the key to the frame's last byte, or -1 when no frame came.
    int Press(std::string_view key, int quietMs = 40, int timeoutMs = kCallerTimeoutMs);
    // Reads whatever comes until none came for quietMs (or the connection closed).
    void ReadQuiet(int quietMs);
    void HangUp();

    // A hostile or slow caller's ways, set before the server speaks. Keys typed in the same
    // packet as the terminal type (FFh as IAC IAC).
    void TypeWithTerminalType(std::string_view keys);
    // Keys typed while the terminal type is being asked for: sent just before it.
    void TypeBeforeTerminalType(std::string_view keys);
    // The first answer to the server's requests waits this long: a link with that round trip.
    void DelayFirstAnswer(int ms) { firstAnswerDelayMs_ = ms; }
    // Every read's answers wait this long: a link whose every round trip is that slow.
    void DelayAnswers(int ms) { answerDelayMs_ = ms; }
    // Refuses to send in BINARY: its bare CR then goes as CR NUL (RFC 854), as Type gives it.
    void RefuseBinary() { refuseBinary_ = true; }
    // Answers the start-up questions as a terminal would: these bytes once DA1 (CSI c) is seen.
    void AnswerQuestions(std::string answers) { questionAnswers_ = std::move(answers); }

    const ByteScreen& Screen() const { return screen_; }
    const std::string& Data() const { return data_; }  // telnet data, commands taken out
    int Commands() const { return commands_; }         // telnet commands the server sent
    bool Offered(int verb, int option) const { return offered_[verb - 251][option]; }
    bool Closed() const { return closed_; }

  private:
    bool ReadSome(int waitMs);
    void Take(unsigned char byte);
    void OnVerb(int verb, int option);
    void OnSubnegotiation();
    void OnQuestionByte(unsigned char byte);
    void SendRaw(std::string_view bytes);
    void DelayAnswer();

    int fd_;
    std::string terminalType_;
    int columns_, rows_;
    ByteScreen screen_;
    std::string data_;
    int commands_ = 0;
    bool closed_ = false;
    bool offered_[4][256] = {};  // WILL, WONT, DO, DONT seen from the server
    bool answered_[4][256] = {};
    int state_ = 0;
    int verb_ = 0;
    std::string sub_;
    std::string typeAhead_;
    std::string typeBefore_;
    int firstAnswerDelayMs_ = 0;
    int answerDelayMs_ = 0;
    bool delayedThisRead_ = false;
    bool answeredAny_ = false;
    bool refuseBinary_ = false;
    std::string questionAnswers_;
    size_t da1Matched_ = 0;
};

}  // namespace bbs
