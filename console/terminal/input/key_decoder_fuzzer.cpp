// Fuzzes the key decoder with arbitrary bytes and silences, the answers it frames read by the
// probe: it must never crash, never hand out a bare 0 that is not followed by a scan code, never
// wait longer than its bounds, and settle everything at the end of input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/terminal/input/key_decoder.h"
#include "console/terminal/input/terminal_probe.h"

namespace {

// Takes every queued key byte and checks that each 0 is followed by a nonzero scan code.
void Drain(console::input::KeyDecoder& d, bool& afterZero) {
    for (int k; (k = console::input::TakeKeyByte(d)) >= 0;) {
        if (k < 0 || k > 255) std::abort();
        if (afterZero && k == 0) std::abort();
        afterZero = !afterZero && k == 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    console::input::KeyDecoder d;
    console::input::StartDecoder(d, console::input::kMinEscDelayMs + data[0] % 40);
    d.answersExpected = data[0] & 0x80;  // as while the start-up questions are out
    console::input::TerminalReplies replies = console::input::kNoReplies;
    bool afterZero = false;
    // 0xFE never occurs in UTF-8, so the fuzzer uses it to mean "silence for the next byte's ms".
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFE && i + 1 < size) {
            console::input::DecodeSilence(d, data[++i]);
        } else {
            const int queued = d.queueCount;
            const console::input::DecodeEvent e = console::input::DecodeByte(d, data[i]);
            // kKey exactly when the byte queued key bytes, unless it was the break key.
            if ((e.kind == console::input::DecodeEventKind::kKey) != (d.queueCount > queued) &&
                e.kind != console::input::DecodeEventKind::kBreak) {
                std::abort();
            }
            if (e.kind == console::input::DecodeEventKind::kAnswer) {
                if (e.answer.length < 0 || e.answer.length > console::input::kAnswerMax)
                    std::abort();
                console::input::RecordAnswer(replies, e.answer);
                if (replies.deviceAttributes > 0) console::input::StopExpectingAnswers(d);
            }
        }
        // Only an answer on its way waits longer than the Esc delay, and it too is bounded.
        const int longest =
            console::input::AnswerOpen(d) ? console::input::kReplyPauseMaxMs : d.escDelayMs;
        if (console::input::DecoderWaitMs(d) > longest) std::abort();
        if (i % 7 == 0) Drain(d, afterZero);
    }
    console::input::DecodeEndOfInput(d);
    if (console::input::DecoderWaitMs(d) != -1) std::abort();
    Drain(d, afterZero);
    if (afterZero) std::abort();
    return 0;
}
