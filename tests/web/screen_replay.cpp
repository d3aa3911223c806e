// The browser tests' oracle: issueview or siteapp run natively behind a device that takes its
// keys from the command line and writes display memory and the cursor to standard output at
// every key read and at the end. The browser must show the same screen after the same keys.
//
//   web_screen_replay issueview|siteapp YEAR-MONTH-DAY KEYS
//
// KEYS: PC key codes in decimal joined by commas, B for the break key. Each record: the number
// of key bytes read so far and the exit code (-1 while running) as little-endian 32-bit
// numbers, the cursor's column and row as one byte each, then the 4000 bytes of display memory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/device.h"
#include "siteapp/application_form.h"
#include "viewer/main_menu.h"

namespace {

constexpr int kBreakMark = -2;

std::vector<int> Keys;
size_t NextKey = 0;
bool BreakPressed = false;
console::CalendarDate Date{1991, 10, 19};

void PutNumber(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    std::fwrite(bytes, 1, 4, stdout);
}

void WriteRecord(int exitCode) {
    int read = 0;
    for (size_t i = 0; i < NextKey; ++i)
        read += Keys[i] != kBreakMark;
    PutNumber(read);
    PutNumber(exitCode);
    std::fputc(console::Console.cursorColumn, stdout);
    std::fputc(console::Console.cursorRow, stdout);
    std::fwrite(console::Console.displayMemory, 1, console::kScreenBytes, stdout);
}

void TakeBreakMark() {
    while (NextKey < Keys.size() && Keys[NextKey] == kBreakMark) {
        ++NextKey;
        BreakPressed = true;
    }
}

void RunIssueView() {
    console::StartConsole();
    viewer::RunViewer();
}

}  // namespace

namespace console {

void DeviceStart() {}

// As in the browser, a break in the key list is pressed while the program waits for a key.
bool DeviceBreakRequested() {
    return BreakPressed;
}

int DeviceReadKeyByte() {
    if (BreakPressed) return kBreakOrEnd;
    WriteRecord(-1);
    TakeBreakMark();
    if (BreakPressed) return kBreakOrEnd;
    if (NextKey >= Keys.size()) {
        std::fflush(stdout);
        std::exit(0);  // the keys have run out: the screen so far is all there is to see
    }
    return Keys[NextKey++];
}

void DeviceDropPendingKeys() {
    NextKey = Keys.size();
}

void DeviceBeep() {}

CalendarDate DeviceCalendarDate() {
    return Date;
}

void DeviceEndProgram(int exitCode) {
    WriteRecord(exitCode);
    std::fflush(stdout);
    std::exit(0);
}

// As in the browser: no signals.
void DeviceFinishDespiteBreak() {}
void DeviceRemoveOnAbruptEnd(const char*) {}
void DeviceHoldBreaks() {}
void DeviceReleaseBreaks() {}
void DeviceFailWritesPastSizeLimit() {}
void DeviceReportPlace(const ReaderPlace&) {}
void DeviceReportLineEdit(LineEdit, uint8_t) {}

}  // namespace console

int main(int argc, char** argv) {
    if (argc != 4 ||
        (std::strcmp(argv[1], "issueview") != 0 && std::strcmp(argv[1], "siteapp") != 0)) {
        std::fprintf(stderr, "usage: web_screen_replay issueview|siteapp YEAR-MONTH-DAY KEYS\n");
        return 2;
    }
    unsigned year, month, day;
    if (std::sscanf(argv[2], "%u-%u-%u", &year, &month, &day) != 3) return 2;
    Date = console::CalendarDate{static_cast<uint16_t>(year), static_cast<uint16_t>(month),
                                 static_cast<uint16_t>(day)};
    for (const char* p = argv[3]; *p != '\0';) {
        if (*p == 'B') {
            Keys.push_back(kBreakMark);
            ++p;
        } else {
            char* end;
            Keys.push_back(static_cast<int>(std::strtol(p, &end, 10)));
            if (end == p) return 2;
            p = end;
        }
        if (*p == ',') ++p;
    }
    if (std::strcmp(argv[1], "issueview") == 0) {
        RunIssueView();
    } else {
        siteapp::RunApplicationForm();
    }
    return 0;
}
