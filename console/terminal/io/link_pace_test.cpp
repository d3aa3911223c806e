// A link's pace: a given speed lets bytes out no faster than it earns them; an unknown one is
// learnt from a kernel queue that stays backed up, however its window opens, and raised again
// when the link catches up.
#include "console/terminal/io/link_pace.h"

#include <gtest/gtest.h>

namespace {

using namespace console::io;

TEST(LinkPace, GivenSpeedLetsBytesOutAsItEarnsThem) {
    LinkPace pace;
    StartPace(pace, 2400, 0, 0);
    pace.metered = true;
    EXPECT_EQ(PaceShare(pace), 240);
    EXPECT_EQ(LookAtLink(pace, 0, 0, 0), 240);  // a second's worth ahead
    // All of it went out and the queue is empty again (the caller's side took it): nothing more
    // until the link has had time to carry it.
    EXPECT_EQ(LookAtLink(pace, 10, 0, 240), 0);
    EXPECT_EQ(LookAtLink(pace, 510, 0, 240), 120);
    EXPECT_EQ(LookAtLink(pace, 5000, 0, 240), 240);  // never more than a second's worth
    EXPECT_EQ(LookAtLink(pace, 5000, 100, 240), 140);
    EXPECT_EQ(PaceShare(pace), 240);  // a given speed is never learnt over
    // Where the queue sees all the caller has not read, the queue alone decides.
    pace.metered = false;
    EXPECT_EQ(LookAtLink(pace, 5001, 0, 480), 240);
}

// Looks every 250 ms at a queue that stays backed up; drains[i] is what left it in look i.
struct Drain {
    const char* what;
    int drains[12];
    int share;  // what the pace ends at
};
constexpr Drain kDrains[] = {
    {"a steady 240 bytes a second", {60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60}, 240},
    // A small receive window opens in bursts: the speed is their average, never one of them.
    {"bursts of 1,200 bytes every 5 s", {1200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 400},
    {"nothing drains", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 64},
};

TEST(LinkPace, SpeedLearntFromAQueueThatStaysBackedUp) {
    for (const Drain& d : kDrains) {
        LinkPace pace;
        StartPace(pace, 0, 0, 0);
        EXPECT_EQ(PaceShare(pace), 11520) << d.what;  // fast until the link shows otherwise
        long now = 0;
        int queued = 4000;
        LookAtLink(pace, -250, 0, 0);
        LookAtLink(pace, now, queued, 4000);  // the frame went out: the samples begin
        for (int drained : d.drains) {
            now += 250;
            queued -= drained;
            LookAtLink(pace, now, queued, 4000);
        }
        EXPECT_EQ(PaceShare(pace), d.share) << d.what;
    }
}

TEST(LinkPace, LinkThatCatchesUpIsFasterAgain) {
    LinkPace pace;
    StartPace(pace, 0, 0, 0);
    long written = 4000;
    LookAtLink(pace, -250, 0, 0);
    LookAtLink(pace, 0, 4000, written);
    for (int i = 1; i <= 8; ++i)
        LookAtLink(pace, i * 250L, 4000 - i * 60, written);
    ASSERT_EQ(PaceShare(pace), 240);
    // 1,000 bytes more, and the queue empty a second later: at least 4,520 bytes a second.
    const int queued = 4000 - 8 * 60;
    written += 1000;
    LookAtLink(pace, 3000, 0, written);
    EXPECT_EQ(PaceShare(pace), queued + 1000);
    // However fast it catches up, the share stays a second at 115200 bps.
    LookAtLink(pace, 3250, 0, written + 100000);
    EXPECT_EQ(PaceShare(pace), 11520);
}

}  // namespace
