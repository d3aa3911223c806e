/*
 * Reads milliseconds that setting the date cannot shift.
 */
#include "console/terminal/io/clock.h"

#include <ctime>

namespace console::io {

long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Part milliseconds are dropped: 2 s 1,999,999 ns gives 2001.
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

}  // namespace console::io
