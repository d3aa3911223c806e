// Frames for a slow link: about a second of bytes goes to the kernel, the rest waits here, so
// that a newer frame can replace what the caller has not been sent yet. The queue holds the frame
// whose bytes have begun to go out and, after it, the frames not begun, merged into one: a new
// frame is drawn against what the terminal shows once the begun one is through, not against
// what was only queued, and it replaces the frames not begun. Pure: no I/O, no allocation.
#pragma once

#include "console/terminal/render/renderer.h"

namespace console::render {

struct FrameQueue {
    // [start, boundary) the rest of the frame that has begun to go out; [boundary, end) the
    // frames not begun.
    char bytes[2 * kFrameMax + 16];
    int start, boundary, end;
    Renderer atBoundary;  // the renderer as the terminal will be once the begun frame is through
    Frame full;           // room for the repaint a frame is weighed against
};

inline int QueuedBytes(const FrameQueue& queue) {
    return queue.end - queue.start;
}

// The renderer's frame for display memory, queued: against what the begun frame leaves, in
// place of the frames not begun; or, where that is fewer bytes, the rest of the begun frame
// dropped and a repaint in its place (after CAN, which ends a sequence the cut left open).
void QueueFrame(FrameQueue& queue, Renderer& renderer, const uint8_t* cells, int cursorColumn,
                int cursorRow, int columns, int rows, bool beep, Frame& frame);
// The next bytes to send, at most limit; TakeSent once they went out.
int BytesToSend(FrameQueue& queue, const Renderer& renderer, int limit, const char*& bytes);
void TakeSent(FrameQueue& queue, int count);
// Everything still queued is dropped; the renderer forgets what the terminal shows when part of
// a frame went out (true then).
bool DropQueued(FrameQueue& queue, Renderer& renderer);
// The program ends: the rest of the begun frame and the frames not begun are dropped (a key came
// before the caller saw them), and the last frame is drawn over what went out, with the cursor,
// colours and scroll region unknown; the cells the dropped part would have drawn stay as they
// were.
void DropBegunFrame(FrameQueue& queue, Renderer& renderer);
// The screen changed behind the renderer's back: the frames to come repaint it.
void ForgetQueuedScreen(FrameQueue& queue, Renderer& renderer);

}  // namespace console::render
