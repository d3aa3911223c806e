// A server a test starts on 127.0.0.1 (inetd, sshd): on a port that no client connection can be
// handed, tried again on another when something else took it first.
#pragma once

#include <sys/types.h>

#include <functional>

namespace bbs {

struct Listening {
    pid_t pid = -1;  // -1: no try listened
    int port = 0;
};

// spawn(port) starts the server for that port and returns its process (-1: it could not). The
// ports tried lie outside the kernel's range for the local ends of connections, which the many
// connections of tests running side by side use up; a port that another program took between
// the choice and the server's bind costs a try: the process that does not listen on it within
// waitMs (or ends, or by saidSo() says it could not bind) is ended, and another port is tried, a
// few times.
Listening StartListening(const std::function<pid_t(int port)>& spawn, int waitMs,
                         const std::function<bool()>& saidSo = nullptr);

// Whether process pid holds a socket listening on 127.0.0.1:port, rather than some other program.
bool ListensOn(pid_t pid, int port);

}  // namespace bbs
