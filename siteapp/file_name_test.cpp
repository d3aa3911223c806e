// Whatever three bytes the board's name begins with, the file stays one visible entry of the
// current directory.
#include "siteapp/file_name.h"

#include <gtest/gtest.h>

#include <string_view>

namespace siteapp_test {
namespace {

TEST(FileNameTest, NoPrefixByteLeadsTheNameOutOfTheDirectoryOrHidesIt) {
    for (int place = 0; place < siteapp::kPrefixMax; ++place) {
        for (int byte = 0x20; byte <= 0xFF; ++byte) {
            siteapp::PrefixText prefix{3, {'a', 'b', 'c'}};
            prefix.text[place] = static_cast<char>(byte);
            const siteapp::FileNameText name = siteapp::FormApplicationFileName(prefix);
            const std::string_view text = siteapp::View(name);
            ASSERT_EQ(text.size(), 11u);
            ASSERT_EQ(text.substr(3), "site.qax");
            ASSERT_NE(text[0], '.') << byte;
            for (char c : text) {
                ASSERT_TRUE(c >= 0x20 && c <= 0x7E && c != '/') << "byte " << byte;
            }
            ASSERT_EQ(name.text[name.length], '\0');
        }
    }
}

}  // namespace
}  // namespace siteapp_test
