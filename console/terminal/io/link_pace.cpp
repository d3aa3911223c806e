// Learning a link's speed: what drained from the kernel's queue over samples that began and
// ended backed up, a second of them or more, is the link's speed; a link that ran dry is at least
// as fast as what drained. A given speed is never learnt over.
#include "console/terminal/io/link_pace.h"

namespace console::io {
namespace {

constexpr long kBitsPerByte = 10;  // 8N1: a start and a stop bit
// 115200 bps, also the guess before anything is learnt: more never waits on the queue, even
// across an ocean, and a slow caller's side takes its buffer's worth at once as a fast one's
// does, so a smaller guess would slow every caller without sparing a slow one much.
constexpr long kFastestBytesPerSecond = 11520;
constexpr long kFirstGuessBytesPerSecond = kFastestBytesPerSecond;
constexpr long kSlowestBytesPerSecond = 30;  // 300 bps
constexpr int kMinShare = 64;
constexpr long kSampleMs = 250;
constexpr long kLearnMs = 1000;

void Restart(LinkPace& pace, long nowMs, int queued, long written) {
    pace.sampleMs = nowMs;
    pace.sampleQueued = queued;
    pace.sampleWritten = written;
}

void Learn(LinkPace& pace, long nowMs, int queued, long written) {
    const long elapsed = nowMs - pace.sampleMs;
    const long drained = pace.sampleQueued + (written - pace.sampleWritten) - queued;
    const bool backedUp = queued > 0 && pace.sampleQueued > 0;
    Restart(pace, nowMs, queued, written);
    if (backedUp) {
        // The link ran at its own speed. A small receive window on the caller's side opens in
        // bursts seconds apart, so the speed is what drained over a second or more of them.
        pace.backedUpDrained += drained > 0 ? drained : 0;
        pace.backedUpMs += elapsed;
        if (pace.backedUpMs < kLearnMs) return;
        const long rate = pace.backedUpDrained * 1000 / pace.backedUpMs;
        pace.bytesPerSecond = rate > kSlowestBytesPerSecond ? rate : kSlowestBytesPerSecond;
    } else if (queued == 0) {
        // It caught up: at least as fast as what it took.
        const long rate = drained > 0 ? drained * 1000 / elapsed : 0;
        if (rate > pace.bytesPerSecond)
            pace.bytesPerSecond = rate < kFastestBytesPerSecond ? rate : kFastestBytesPerSecond;
        pace.backedUpDrained = pace.backedUpMs = 0;
    }
}

// What a given speed has earned since the last look, less what went out meanwhile.
long Credit(LinkPace& pace, long nowMs, long written) {
    const long most = 1000L * PaceShare(pace);
    pace.credit += pace.bytesPerSecond * (nowMs - pace.creditMs);
    if (pace.credit > most) pace.credit = most;
    pace.credit -= 1000L * (written - pace.creditWritten);
    pace.creditMs = nowMs;
    pace.creditWritten = written;
    return pace.credit / 1000;
}

}  // namespace

void StartPace(LinkPace& pace, long bitsPerSecond, long nowMs, long written) {
    pace = LinkPace{};
    pace.given = bitsPerSecond > 0;
    pace.bytesPerSecond = pace.given ? bitsPerSecond / kBitsPerByte : kFirstGuessBytesPerSecond;
    pace.credit = 1000L * PaceShare(pace);
    pace.creditMs = nowMs;
    pace.creditWritten = written;
    Restart(pace, nowMs, 0, written);
}

int LookAtLink(LinkPace& pace, long nowMs, int queued, long written) {
    const int room = PaceShare(pace) - queued;
    if (pace.given) {
        if (!pace.metered) return room;
        const long credit = Credit(pace, nowMs, written);
        return credit < room ? static_cast<int>(credit) : room;
    }
    if (pace.sampleQueued == 0 && written == pace.sampleWritten) {
        Restart(pace, nowMs, queued, written);  // nothing was on the way: nothing to learn
    } else if (nowMs - pace.sampleMs >= kSampleMs) {
        Learn(pace, nowMs, queued, written);
    }
    return PaceShare(pace) - queued;
}

int PaceShare(const LinkPace& pace) {
    return pace.bytesPerSecond > kMinShare ? static_cast<int>(pace.bytesPerSecond) : kMinShare;
}

}  // namespace console::io
