// The headless device: what console/device.h asks for, served from a key script for tests.
// EndProgram unwinds to RunProgram through an exception of this file.
#include <vector>

#include "console/device.h"
#include "console/headless/headless.h"

namespace console {
namespace {

constexpr int kBreakMark = -2;  // in the script: a break, pending once reached

struct ProgramEnded {
    int exitCode;
};

struct HeadlessState {
    std::vector<int> script;
    size_t next = 0;
    bool breakPending = false;
    CalendarDate date{1991, 10, 19};
    int beeps = 0;
    bool breaksHeld = false;
};

HeadlessState& State() {
    static HeadlessState state;
    return state;
}

// A break mark at the head of the script is reached once all keys before it were read.
void TakeBreakMark() {
    HeadlessState& s = State();
    while (s.next < s.script.size() && s.script[s.next] == kBreakMark) {
        ++s.next;
        s.breakPending = true;
    }
}

}  // namespace

void DeviceStart() {}

bool DeviceBreakRequested() {
    TakeBreakMark();
    return State().breakPending;
}

int DeviceReadKeyByte() {
    TakeBreakMark();
    HeadlessState& s = State();
    if (s.breakPending || s.next >= s.script.size()) return kBreakOrEnd;
    return s.script[s.next++];
}

void DeviceDropPendingKeys() {
    HeadlessState& s = State();
    s.next = s.script.size();
}

void DeviceBeep() {
    ++State().beeps;
}

CalendarDate DeviceCalendarDate() {
    return State().date;
}

void DeviceEndProgram(int exitCode) {
    throw ProgramEnded{exitCode};
}

// No signals reach a headless run: nothing ends it but the program itself. Holding is only
// recorded, for the tests to see that every hold was released.
void DeviceFinishDespiteBreak() {}
void DeviceRemoveOnAbruptEnd(const char*) {}
void DeviceHoldBreaks() {
    State().breaksHeld = true;
}
void DeviceReleaseBreaks() {
    State().breaksHeld = false;
}
void DeviceFailWritesPastSizeLimit() {}
void DeviceReportPlace(const ReaderPlace&) {}
void DeviceReportLineEdit(LineEdit, uint8_t) {}

namespace headless {

void Reset() {
    State() = HeadlessState{};
    StartConsole();
}

void FeedKeys(std::string_view pcCodes) {
    for (char c : pcCodes)
        State().script.push_back(static_cast<uint8_t>(c));
}

void FeedBreak() {
    State().script.push_back(kBreakMark);
}

void SetDate(CalendarDate date) {
    State().date = date;
}

int RunProgram(void (*program)()) {
    try {
        program();
    } catch (const ProgramEnded& ended) {
        return ended.exitCode;
    }
    return 0;
}

int BeepCount() {
    return State().beeps;
}

bool BreaksHeld() {
    return State().breaksHeld;
}

int KeysLeft() {
    const HeadlessState& s = State();
    int keys = 0;
    for (size_t i = s.next; i < s.script.size(); ++i)
        keys += s.script[i] != kBreakMark;
    return keys;
}

uint8_t CharAt(int column, int row) {
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return 0;
    return Console.displayMemory[CellIndex(column, row) * 2];
}

uint8_t AttributeAt(int column, int row) {
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return 0;
    return Console.displayMemory[CellIndex(column, row) * 2 + 1];
}

std::string RowText(int row) {
    std::string text = RowText(row, 1, kColumns);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string RowText(int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length && c <= kColumns; ++c) {
        if (c >= 1) text.push_back(static_cast<char>(CharAt(c, row)));
    }
    return text;
}

}  // namespace headless
}  // namespace console
