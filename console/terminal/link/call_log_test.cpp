// The call log's lines as a board's script reads them: a caller's own bytes can never start a
// new field or a new line.
#include "console/terminal/link/call_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace console::link;

std::string Text(const CallLine& line) {
    return {line.text, static_cast<size_t>(line.length)};
}

TEST(CallLog, StartLines) {
    const struct {
        CallStart start;
        const char* expected;
    } cases[] = {
        {{"telnet", "127.0.0.1", -1, ""}, "start via=telnet from=127.0.0.1"},
        {{"door", "", 3, "Sam Smith"}, "start via=door node=3 user=\"Sam Smith\""},
        {{"ssh", "::1", -1, ""}, "start via=ssh from=::1"},
        {{"local", "", -1, ""}, "start via=local"},
        // A name with a quote, a line break and a code page 437 byte stays one field.
        {{"door", "", 0, "a\"b\r\n\x8e"}, "start via=door node=0 user=\"a\\x22b\\x0d\\x0a\\x8e\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(FormatCallStart(c.start)), c.expected);
}

TEST(CallLog, EndLines) {
    const struct {
        CallEnd how;
        int exitCode;
        long seconds;
        const char* file;
        const char* expected;
    } cases[] = {
        {CallEnd::kEsc, 0, 12, "", "end how=esc exit=0 seconds=12"},
        {CallEnd::kNormal, 0, 40, "261231-142252/Samsite.qax",
         "end how=done exit=0 seconds=40 file=\"261231-142252/Samsite.qax\""},
        {CallEnd::kHangUp, 255, 3, "", "end how=hang-up exit=255 seconds=3"},
        {CallEnd::kIdle, 255, 600, "", "end how=idle exit=255 seconds=600"},
        {CallEnd::kMinutes, 255, 60, "", "end how=minutes exit=255 seconds=60"},
        {CallEnd::kBreak, 255, 0, "", "end how=break exit=255 seconds=0"},
        {CallEnd::kNormal, 5, 9, "", "end how=error exit=5 seconds=9"},
        {CallEnd::kNormal, 0, 1, "My site.qax",
         "end how=done exit=0 seconds=1 file=\"My site.qax\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(FormatCallEnd(c.how, c.exitCode, c.seconds, c.file)), c.expected);
}

}  // namespace
