// The output: bounded writes to the terminal or the caller's socket, which never hold the
// program in write(), and the pace of a caller's link. Beneath the link and the tty, which both
// write; nothing outside the terminal device includes this.
#pragma once

namespace console::io {

// From now on output goes to fd: for the terminal on standard output through a non-blocking
// description of its own, for a socket through sends that do not wait.
void OpenOutput(int fd);
enum class WriteStatus { kDone, kTimedOut, kWoken, kGone };
struct Written {
    WriteStatus status;
    int count;  // bytes that went out
};
// What may end a wait for room early (-1: nothing): the signal pipe, and the keys, among which
// the break key may come.
struct WakeFds {
    int signals;
    int keys;
};
inline constexpr WakeFds kNoWake = {-1, -1};
// Writes the bytes, waiting for room at most waitMs in all (-1: no limit) and stopping early when
// one of wake becomes readable (or hangs up). Async-signal-safe.
Written WriteOutput(const char* bytes, int length, int waitMs, WakeFds wake);
// Drops what was written and the terminal has not taken yet; false when nothing could be dropped
// (a socket keeps it). Async-signal-safe.
bool DiscardUnsentOutput();
// The bytes written that the link has not sent on yet (the kernel's queue), or -1 when it cannot
// tell.
int QueuedOutputBytes();
// The bytes written so far in all.
long OutputBytesWritten();
// The caller's side may hold bytes the queue let through unread (a TCP connection); a serial
// line's queue drains at the line's speed, and a local socket's counts what the peer has not
// read.
bool OutputHidesUnread();
// A caller's link is paced (link_pace.h) at its speed, 0 to learn it.
void StartPacing(long bitsPerSecond);
// How many bytes may be written now, after a look at the link; and about a second's worth.
int PacedRoom();
int PacedShare();
// A frame was given up half-way: the terminal may be inside an escape sequence.
void MarkOutputCut();
bool OutputMayBeCut();

}  // namespace console::io
