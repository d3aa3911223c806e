// The keys decoded and not yet read by the program, handed out as the PC's bytes: a character
// code, or 0 and then the scan code. Its room is counted in those bytes, as the PC's type-ahead
// buffer was. No allocation.
#pragma once

#include "console/terminal/input/key_decoder.h"

namespace console::input {

constexpr int kKeyQueueBytes = 64;

struct KeyQueue {
    Key keys[kKeyQueueBytes];
    int head, count;
    int bytes;          // of the queued keys, a taken key's scan code included until taken
    bool scanCodeNext;  // the first key's 0 was taken: its scan code comes next
};

// Adds the event's keys; a key without room for all its bytes is dropped whole (typed ahead too
// far, as the PC dropped it).
void QueueKeys(KeyQueue& queue, const DecodeEvent& event);
// Room left, in bytes.
int KeyQueueRoom(const KeyQueue& queue);
bool HasKeyByte(const KeyQueue& queue);
// The next byte, or -1 when none is queued.
int TakeKeyByte(KeyQueue& queue);
void DropKeys(KeyQueue& queue);

}  // namespace console::input
