// A syslog of the test's own: the test process moves into a mount namespace of its own whose
// /dev is the real one's entries bind-mounted onto a fresh tmpfs, with /dev/log a datagram socket
// the test reads. The programs it starts then log there through the C library's own syslog, as
// they would to journald or rsyslog. Needs root (CAP_SYS_ADMIN).
#pragma once

#include <string>
#include <vector>

namespace bbs {

class SyslogCapture {
  public:
    SyslogCapture();
    ~SyslogCapture();
    SyslogCapture(const SyslogCapture&) = delete;
    SyslogCapture& operator=(const SyslogCapture&) = delete;

    // Empty when the namespace could be made; else why not (the test is then skipped).
    const std::string& Failure() const { return failure_; }
    // The messages (the text after "ident[pid]: ") received so far, waiting up to timeoutMs
    // for at least count of them.
    std::vector<std::string> Messages(size_t count, int timeoutMs);
    // The whole datagrams as the C library sent them.
    const std::vector<std::string>& Datagrams() const { return datagrams_; }

  private:
    std::string folder_;
    std::string failure_;
    int socket_ = -1;
    std::vector<std::string> datagrams_;
};

}  // namespace bbs
