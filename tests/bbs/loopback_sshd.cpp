/*
 * Gives StartListening a spawn step that rewrites the config for each port tried and forks sshd;
 * the caller gets the pid and has to end that process.
 */
#include "tests/bbs/loopback_sshd.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace bbs {

Listening StartLoopbackSshd(const char* sshd, const std::string& folder,
                            const std::string& settings, int waitMs) {
    const std::string config = folder + "/sshd_config";
    const std::string log = folder + "/sshd.log";
    return StartListening(
        [&](int port) {
            std::ofstream(config) << "ListenAddress 127.0.0.1:" << port << "\n"
                                  << "HostKey " << folder << "/host_key\n"
                                  << "PidFile " << folder << "/sshd.pid\n"
                                  << settings;
            const pid_t pid = fork();
            if (pid == 0) {
                freopen(log.c_str(), "w", stderr);
                // -D keeps sshd from detaching, so the pid returned here is the process whose
                // sockets ListensOn looks through.
                execl(sshd, sshd, "-D", "-e", "-f", config.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            return pid;
        },
        waitMs);
}

}  // namespace bbs
