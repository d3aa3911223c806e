// What a program tells the call log; kept here so that every device links it, the ones that
// keep no log included.
#include <cstring>

#include "console/device.h"

namespace console {
namespace {
CallNotes notes;
}  // namespace

void NoteKeptFile(std::string_view path) {
    const size_t length = path.size() < sizeof notes.keptFile ? path.size() : 0;  // never cut
    std::memcpy(notes.keptFile, path.data(), length);
    notes.keptFileLength = static_cast<int>(length);
}

void NoteLeftByEsc() {
    notes.leftByEsc = true;
}

const CallNotes& NotedForCall() {
    return notes;
}

}  // namespace console
