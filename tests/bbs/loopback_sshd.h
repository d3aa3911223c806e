// A second sshd on 127.0.0.1 for a test: its own config in the test's folder, started through
// the loopback server's tries.
#pragma once

#include <string>

#include "tests/bbs/loopback_server.h"

namespace bbs {

// Writes folder/sshd_config (the listen address, folder/host_key, folder/sshd.pid, then
// settings), starts sshd -D -e on it with its standard error in folder/sshd.log, and waits up to
// waitMs for it to listen.
Listening StartLoopbackSshd(const char* sshd, const std::string& folder,
                            const std::string& settings, int waitMs);

}  // namespace bbs
