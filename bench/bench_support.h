// What the pseudo-terminal benchmarks share: a key's frame measured to its last byte, and the
// median, 90th percentile and maximum of a walk.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/pty_screen.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// A frame is over once no byte came for this long.
constexpr int kQuietMs = 30;

struct Sample {
    size_t bytes;
    double ms;  // from the key (or the start) to the last byte; -1 when nothing came
    std::string output;
};

// Reads until quietMs pass without a byte, noting when the last one came.
inline Sample ReadFrame(e2e::PtyScreen& screen, Clock::time_point start, int quietMs = kQuietMs) {
    size_t seen = screen.Output().size();
    Clock::time_point last = start;
    bool any = seen > 0;
    if (any) last = Clock::now();
    screen.WaitFor([&] {
        const Clock::time_point now = Clock::now();
        if (screen.Output().size() != seen) {
            seen = screen.Output().size();
            last = now;
            any = true;
        }
        return any && now - last >= std::chrono::milliseconds(quietMs);
    });
    const double ms = any ? std::chrono::duration<double, std::milli>(last - start).count() : -1;
    return {screen.Output().size(), ms, screen.Output()};
}

inline Sample MeasureKey(e2e::PtyScreen& screen, std::string_view keys) {
    screen.WaitQuiet(kQuietMs);
    screen.ClearOutput();
    const Clock::time_point start = Clock::now();
    screen.Send(keys);
    return ReadFrame(screen, start);
}

struct Figures {
    double median, p90, max;
};
template <typename T>
Figures Summary(std::vector<T> v) {
    if (v.empty()) return {0, 0, 0};
    std::sort(v.begin(), v.end());
    const size_t p90 = (v.size() * 9 + 9) / 10 - 1;
    return {static_cast<double>(v[v.size() / 2]), static_cast<double>(v[p90]),
            static_cast<double>(v.back())};
}

inline std::vector<size_t> Bytes(const std::vector<Sample>& samples) {
    std::vector<size_t> out;
    for (const Sample& s : samples)
        out.push_back(s.bytes);
    return out;
}

// The bytes sent, with control bytes written as \x.. so a frame can be read.
inline std::string Escaped(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace bench
