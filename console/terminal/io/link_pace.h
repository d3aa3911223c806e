// A caller's link speed, for the frames queued for it: given (a door file's baud rate, a serial
// line's speed, QAX_BAUD) or learnt from how fast the kernel's send queue drains. About a second
// of it may be in the kernel's queue at once, and where the speed is given bytes go out no faster
// than it (what the caller's side holds unread shows in no queue of ours); the rest of a frame
// waits in the program, where a newer frame can still replace it. Pure: the looks at the link are
// handed in.
#pragma once

namespace console::io {

struct LinkPace {
    long bytesPerSecond;  // given, learnt, or the first guess before either
    bool given;
    // Bytes go out no faster than the given speed: where the caller's side may hold what the
    // queue let through unread. Set by the caller after StartPace.
    bool metered;
    // The drain is measured from this look on.
    long sampleMs;
    int sampleQueued;
    long sampleWritten;
    // The samples that began and ended backed up: what drained in them, and how long they took.
    long backedUpDrained, backedUpMs;
    // A given speed lets bytes out as it earns them (in thousandths of a byte), a second's worth
    // at most ahead.
    long credit;
    long creditMs;
    long creditWritten;
};

// bitsPerSecond 0: the speed is to be learnt. written: the bytes written so far in all.
void StartPace(LinkPace& pace, long bitsPerSecond, long nowMs, long written);
// A look at the link: the bytes in the kernel's queue now, and those written in all; learns the
// speed. Returns how many bytes may be written now.
int LookAtLink(LinkPace& pace, long nowMs, int queued, long written);
// The bytes that may be on their way at once: about a second's worth.
int PaceShare(const LinkPace& pace);

}  // namespace console::io
