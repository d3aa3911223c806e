// The key queue: a ring of decoded keys, each taken as one byte or two.
#include "console/terminal/input/key_queue.h"

namespace console::input {
namespace {

int BytesOf(const Key& key) {
    return key.code == kExtendedKey ? 2 : 1;
}

}  // namespace

void QueueKeys(KeyQueue& q, const DecodeEvent& e) {
    for (int i = 0; i < e.keyCount; ++i) {
        const Key& key = e.keys[i];
        // With one byte left an extended key is skipped, but a one-byte key after it still goes
        // in.
        if (KeyQueueRoom(q) < BytesOf(key)) continue;
        // Each queued key still owes at least one byte, so count stays within bytes and this slot
        // is free.
        q.keys[(q.head + q.count) % kKeyQueueBytes] = key;
        ++q.count;
        q.bytes += BytesOf(key);
    }
}

int KeyQueueRoom(const KeyQueue& q) {
    return kKeyQueueBytes - q.bytes;
}

bool HasKeyByte(const KeyQueue& q) {
    return q.count > 0;
}

int TakeKeyByte(KeyQueue& q) {
    if (q.count == 0) return -1;
    const Key& key = q.keys[q.head];
    --q.bytes;
    // An extended key's first call returns 0 and leaves it at the head; the second returns its
    // scan code and removes it.
    if (key.code == kExtendedKey && !q.scanCodeNext) {
        q.scanCodeNext = true;
        return kExtendedKey;
    }
    q.scanCodeNext = false;
    q.head = (q.head + 1) % kKeyQueueBytes;
    --q.count;
    return key.code == kExtendedKey ? key.scanCode : key.code;
}

void DropKeys(KeyQueue& q) {
    q = KeyQueue{};
}

}  // namespace console::input
