// The frames queued for a slow link: the begun frame, the frames not begun, and the choice
// between finishing the begun one and a repaint.
#include "console/terminal/render/frame_queue.h"

#include <cstring>

namespace console::render {
namespace {

constexpr char kCancel = 0x18;
// DEC line graphics may have been switched on inside the part that went out.
constexpr char kAsciiSet[] = "\x1b(B";

void Append(FrameQueue& queue, const char* bytes, int length) {
    if (queue.start > 0) {
        std::memmove(queue.bytes, queue.bytes + queue.start,
                     static_cast<size_t>(queue.end - queue.start));
        queue.boundary -= queue.start;
        queue.end -= queue.start;
        queue.start = 0;
    }
    std::memcpy(queue.bytes + queue.end, bytes, static_cast<size_t>(length));
    queue.end += length;
}

bool UsesDecGraphics(const Renderer& renderer) {
    return !renderer.capabilities.utf8 && !IsPcDialect(renderer.capabilities.dialect);
}

}  // namespace

void QueueFrame(FrameQueue& queue, Renderer& renderer, const uint8_t* cells, int cursorColumn,
                int cursorRow, int columns, int rows, bool beep, Frame& frame) {
    if (queue.end == queue.start) {
        queue.start = queue.boundary = queue.end = 0;
        queue.atBoundary = renderer;
    }
    // The frames not begun give way to this one, drawn from where the begun one leaves.
    queue.end = queue.boundary;
    renderer = queue.atBoundary;
    BuildFrame(renderer, cells, cursorColumn, cursorRow, columns, rows, beep, frame);
    const int begunRest = queue.boundary - queue.start;
    if (frame.length == 0) return;
    if (begunRest > 0) {
        Renderer& repaint = queue.atBoundary;  // not needed once the begun frame is dropped
        const Renderer before = repaint;
        ForgetScreen(repaint);
        BuildFrame(repaint, cells, cursorColumn, cursorRow, columns, rows, beep, queue.full);
        const int prefix = 1 + (UsesDecGraphics(repaint) ? 3 : 0);
        if (prefix + queue.full.length < begunRest + frame.length) {
            renderer = repaint;
            queue.start = queue.boundary = queue.end = 0;
            Append(queue, &kCancel, 1);
            if (prefix > 1) Append(queue, kAsciiSet, 3);
            Append(queue, queue.full.bytes, queue.full.length);
            queue.boundary = queue.end;
            queue.atBoundary = renderer;
            frame.length = 0;
            return;
        }
        repaint = before;
    }
    Append(queue, frame.bytes, frame.length);
}

int BytesToSend(FrameQueue& queue, const Renderer& renderer, int limit, const char*& bytes) {
    if (queue.start == queue.boundary) {
        // The frames not begun begin now: they are the begun one.
        queue.boundary = queue.end;
        queue.atBoundary = renderer;
    }
    const int left = queue.boundary - queue.start;
    bytes = queue.bytes + queue.start;
    return left < limit ? left : limit;
}

void TakeSent(FrameQueue& queue, int count) {
    queue.start += count;
}

bool DropQueued(FrameQueue& queue, Renderer& renderer) {
    if (queue.start == queue.end) return false;
    queue.start = queue.boundary = queue.end = 0;
    ForgetScreen(renderer);
    return true;
}

void DropBegunFrame(FrameQueue& queue, Renderer& renderer) {
    if (queue.start == queue.end) return;
    renderer = queue.atBoundary;
    queue.start = queue.boundary = queue.end = 0;
    TerminalState& t = renderer.terminal;
    t.column = t.row = t.attribute = -1;
    t.decGraphics = false;
    t.regionTop0 = t.regionBottom0 = -1;
    if (t.marginMode != 0) t.marginMode = -1;
    Append(queue, &kCancel, 1);
    if (UsesDecGraphics(renderer)) Append(queue, kAsciiSet, 3);
    queue.boundary = queue.end;
    queue.atBoundary = renderer;
}

void ForgetQueuedScreen(FrameQueue& queue, Renderer& renderer) {
    ForgetScreen(renderer);
    ForgetScreen(queue.atBoundary);
}

}  // namespace console::render
