// A real inetd (Debian's inetutils-inetd) started for a test on a free port of 127.0.0.1, running
// a program with --telnet for each connection (nowait), and stopped afterwards.
#pragma once

#include <sys/types.h>

#include <string>

namespace bbs {

constexpr const char* kInetdPath = "/usr/sbin/inetutils-inetd";

class InetdService {
  public:
    InetdService() = default;
    ~InetdService();
    InetdService(const InetdService&) = delete;
    InetdService& operator=(const InetdService&) = delete;

    // False, with the reason in Error(), when inetd is missing or did not start listening.
    bool Start(const std::string& program);
    int Port() const { return port_; }
    const std::string& Error() const { return error_; }
    // How many of inetd's children (the programs it started) are running now.
    int Children() const;
    // Waits until no child runs; false at timeoutMs.
    bool WaitNoChildren(int timeoutMs) const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string folder_;
    std::string error_;
};

}  // namespace bbs
