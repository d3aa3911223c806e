// The key queue: keys go out as the PC's bytes in the order typed, and a full queue drops new
// keys whole, never the first half of an extended key.
#include "console/terminal/input/key_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using namespace console::input;

DecodeEvent KeysEvent(std::initializer_list<Key> keys) {
    DecodeEvent e{};
    e.kind = DecodeEventKind::kKeys;
    for (const Key& k : keys)
        e.keys[e.keyCount++] = k;
    return e;
}

std::string TakeAll(KeyQueue& q) {
    std::string out;
    for (int k; (k = TakeKeyByte(q)) >= 0;)
        out += static_cast<char>(k);
    return out;
}

TEST(KeyQueue, KeysGoOutAsThePcsBytesInOrder) {
    KeyQueue q{};
    QueueKeys(q, KeysEvent({{'a', 0}, {0, 0x48}}));
    QueueKeys(q, KeysEvent({{'\r', 0}}));
    EXPECT_EQ(KeyQueueRoom(q), kKeyQueueBytes - 4);
    EXPECT_EQ(TakeKeyByte(q), 'a');
    EXPECT_EQ(TakeKeyByte(q), 0);
    EXPECT_TRUE(HasKeyByte(q));  // the scan code is still to come
    EXPECT_EQ(TakeAll(q), "\x48\r");
    EXPECT_FALSE(HasKeyByte(q));
    EXPECT_EQ(KeyQueueRoom(q), kKeyQueueBytes);
}

TEST(KeyQueue, FullQueueNeverSplitsAnExtendedKey) {
    KeyQueue q{};
    for (int i = 0; i < kKeyQueueBytes - 1; ++i)
        QueueKeys(q, KeysEvent({{'x', 0}}));
    QueueKeys(q, KeysEvent({{0, 0x48}, {'y', 0}}));  // Up has no room; y has
    const std::string keys = TakeAll(q);
    EXPECT_EQ(keys, std::string(kKeyQueueBytes - 1, 'x') + "y");
    // Dropping after a taken 0 drops its scan code too.
    QueueKeys(q, KeysEvent({{0, 0x50}}));
    EXPECT_EQ(TakeKeyByte(q), 0);
    DropKeys(q);
    EXPECT_FALSE(HasKeyByte(q));
    EXPECT_EQ(TakeKeyByte(q), -1);
    // Around the ring's end, still in order.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i)
            QueueKeys(q, KeysEvent({{0, static_cast<uint8_t>(0x3B + i % 10)}, {'z', 0}}));
        std::string expected;
        for (int i = 0; i < 20; ++i)
            expected += "\0"s + static_cast<char>(0x3B + i % 10) + "z";
        EXPECT_EQ(TakeAll(q), expected) << round;
    }
}

}  // namespace
