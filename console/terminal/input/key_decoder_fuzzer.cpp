// Fuzzes the key decoder with arbitrary bytes and silences, the answers it frames read by the
// probe: it must never crash, never hand out an extended key without a scan code or more keys
// than an event holds, never wait longer than its bounds, and settle everything at the end of
// input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/terminal/input/key_decoder.h"
#include "console/terminal/input/terminal_probe.h"

namespace {

using namespace console::input;

// The event's keys are whole, and it says it has keys exactly when it has (a break may carry
// keys too).
void CheckKeys(const DecodeEvent& e) {
    if (e.keyCount < 0 || e.keyCount > kKeysPerEventMax) std::abort();
    if ((e.kind == DecodeEventKind::kKeys) != (e.keyCount > 0) &&
        e.kind != DecodeEventKind::kBreak) {
        std::abort();
    }
    for (int i = 0; i < e.keyCount; ++i) {
        if (e.keys[i].code == console::kExtendedKey && e.keys[i].scanCode == 0) std::abort();
        if (e.keys[i].code != console::kExtendedKey && e.keys[i].scanCode != 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    KeyDecoder d;
    StartDecoder(d, kMinEscDelayMs + data[0] % 40);
    d.answersExpected = data[0] & 0x80;  // as while the start-up questions are out
    TerminalReplies replies = kNoReplies;
    // 0xFE never occurs in UTF-8, so the fuzzer uses it to mean "silence for the next byte's ms".
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFE && i + 1 < size) {
            const DecodeEvent e = DecodeSilence(d, data[++i]);
            CheckKeys(e);
            if (e.kind != DecodeEventKind::kNone && e.kind != DecodeEventKind::kKeys) std::abort();
        } else {
            const DecodeEvent e = DecodeByte(d, data[i]);
            CheckKeys(e);
            if (e.kind == DecodeEventKind::kAnswer) {
                if (e.answer.length < 0 || e.answer.length > kAnswerMax) std::abort();
                RecordAnswer(replies, e.answer);
                if (replies.deviceAttributes > 0) CheckKeys(StopExpectingAnswers(d));
            }
        }
        // Only an answer on its way waits longer than the Esc delay, and it too is bounded.
        const int longest = AnswerOpen(d) ? kReplyPauseMaxMs : d.escDelayMs;
        if (DecoderWaitMs(d) > longest) std::abort();
    }
    CheckKeys(DecodeEndOfInput(d));
    if (DecoderWaitMs(d) != -1) std::abort();
    return 0;
}
