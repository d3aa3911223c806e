// The restore string of every way out: each reset of the dialect's record in it, in the record's
// order, and none cut off by the string's fixed room.
#include "console/terminal/tty/restore_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using console::Mode;
using console::OutputDialect;

TEST(RestoreStrings, EveryResetOfTheRecordInItsOrder) {
    for (const OutputDialect d :
         {OutputDialect::kXterm, OutputDialect::kAnsiBbs, OutputDialect::kCterm}) {
        SCOPED_TRACE(static_cast<int>(d));
        const std::string_view restore = console::tty::RestoreStringFor(d).View();
        size_t from = 0;
        for (const console::ModeRow& m : console::DialectOf(d).modes) {
            const size_t at = restore.find(m.form.off, from);
            ASSERT_NE(at, std::string_view::npos) << "missing: " << std::string(m.form.off);
            from = at + m.form.off.size();
        }
        EXPECT_EQ(from, restore.size()) << "bytes beyond the record's resets";
    }
}

}  // namespace
