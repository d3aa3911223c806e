// What a test's child process is doing, read from /proc: so that a test waits for the event
// itself (the child asleep on its terminal, a signal taken) rather than for a guessed time.
#pragma once

#include <sys/types.h>

#include <functional>

namespace e2e {

// The state letter of /proc/PID/stat (R, S, D, T, Z, ...); '?' once it cannot be read.
char ProcessState(pid_t pid);
// True while pid sleeps in poll() or ppoll() over fdCount descriptors without a timeout.
bool WaitsInPollForever(pid_t pid, int fdCount);
// True once pid has taken signal, or holds it blocked: a second one sent now is a second one, or
// (blocked) it would merge with the first however long the sender waited.
bool SignalTaken(pid_t pid, int signal);
// Checks done every 2 ms until it holds; false at timeoutMs.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace e2e
