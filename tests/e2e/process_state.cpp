// Reading a child's state from /proc; see process_state.h.
#include "tests/e2e/process_state.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace e2e {
namespace {

std::string ProcFile(pid_t pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The hexadecimal mask on the line of /proc/PID/status that starts with field.
uint64_t StatusMask(const std::string& status, const std::string& field) {
    const size_t at = status.find("\n" + field + ":");
    if (at == std::string::npos) return 0;
    return std::strtoull(status.c_str() + at + field.size() + 2, nullptr, 16);
}

}  // namespace

char ProcessState(pid_t pid) {
    const std::string stat = ProcFile(pid, "stat");
    const size_t name = stat.rfind(')');  // the command's name may hold spaces and parentheses
    if (name == std::string::npos || name + 2 >= stat.size()) return '?';
    return stat[name + 2];
}

// /proc/PID/syscall: the call's number and its arguments in hexadecimal, or "running".
bool WaitsInPollForever(pid_t pid, int fdCount) {
    if (ProcessState(pid) != 'S') return false;
    std::istringstream call(ProcFile(pid, "syscall"));
    long number = -1;
    std::string fds, count, timeout;
    if (!(call >> number >> fds >> count >> timeout)) return false;
    if (std::strtol(count.c_str(), nullptr, 16) != fdCount) return false;
#ifdef SYS_poll
    // poll's int -1, shown as 32 bits or 64
    if (number == SYS_poll)
        return static_cast<int>(std::strtoull(timeout.c_str(), nullptr, 16)) == -1;
#endif
    return number == SYS_ppoll && timeout == "0x0";  // no timespec
}

bool SignalTaken(pid_t pid, int signal) {
    const std::string status = ProcFile(pid, "status");
    if (status.empty()) return true;  // gone
    const uint64_t bit = uint64_t{1} << (signal - 1);
    const bool pending = ((StatusMask(status, "SigPnd") | StatusMask(status, "ShdPnd")) & bit) != 0;
    return !pending || (StatusMask(status, "SigBlk") & bit) != 0;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace e2e
