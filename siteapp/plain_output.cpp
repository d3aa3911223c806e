/*
 * Collects text in a fixed buffer and writes it out when the buffer is full or Flush is called.
 * The other adders go through Add, and a failure stays set, so a caller can add everything and
 * test only the last Flush.
 */
#include "siteapp/plain_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/cp437/cp437.h"

namespace siteapp {

bool PlainOutput::Flush() {
    int sent = 0;
    while (!failed && sent < length) {
        const ssize_t n = write(fd, buffer + sent, static_cast<size_t>(length - sent));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = true;
            // A write that takes nothing without an error sets no errno, so ENOSPC is given as the
            // reason.
            error = n < 0 ? errno : ENOSPC;
        } else {
            sent += static_cast<int>(n);
        }
    }
    length = 0;
    return !failed;
}

void PlainOutput::Add(std::string_view text) {
    while (!text.empty()) {
        if (length == static_cast<int>(sizeof buffer) && !Flush()) return;
        const size_t room = sizeof buffer - static_cast<size_t>(length);
        const size_t taken = text.size() < room ? text.size() : room;
        std::memcpy(buffer + length, text.data(), taken);
        length += static_cast<int>(taken);
        text.remove_prefix(taken);
    }
}

void PlainOutput::AddCp437(std::string_view bytes) {
    for (unsigned char byte : bytes) {
        const console::Utf8Glyph& glyph = console::Cp437ToUtf8(byte);
        Add({glyph.bytes, glyph.length});
    }
}

void PlainOutput::AddShownPath(std::string_view path) {
    constexpr char kHex[] = "0123456789abcdef";
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) {
            // The two halves of the byte pick the digits: 0x1B shows as \x1b.
            const char escape[] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            Add({escape, sizeof escape});
        } else {
            Add({reinterpret_cast<const char*>(&c), 1});
        }
    }
}

void PlainOutput::AddPadded(std::string_view cp437, int width) {
    AddCp437(cp437);
    // A code page 437 byte fills one column, so the bytes are counted before conversion; longer
    // text is not cut.
    for (int column = static_cast<int>(cp437.size()); column < width; ++column)
        Add(" ");
}

}  // namespace siteapp
