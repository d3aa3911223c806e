// Whatever three bytes the board's name begins with, the file stays one entry of the current
// directory, named by the characters typed in UTF-8.
#include "siteapp/file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/cp437/cp437.h"

namespace siteapp_test {
namespace {

// The UTF-8 form of a code point of the Basic Multilingual Plane, written out here so that the
// name is checked against more than the table it was made from.
std::string Utf8(char32_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    if (c < 0x800) {
        return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

TEST(FileNameTest, EveryPrefixByteStandsAsItsCharacterOrTheStandIn) {
    for (int place = 0; place < siteapp::kPrefixMax; ++place) {
        for (int byte = 0x00; byte <= 0xFF; ++byte) {
            siteapp::PrefixText prefix{3, {'a', 'b', 'c'}};
            prefix.text[place] = static_cast<char>(byte);
            const siteapp::FileNameText name = siteapp::FormApplicationFileName(prefix);
            const bool replaced = byte < 0x20 || byte == '/';
            const uint8_t shown = replaced ? '_' : static_cast<uint8_t>(byte);
            std::string wantPrefix = "abc";
            wantPrefix[place] = static_cast<char>(shown);
            ASSERT_EQ(siteapp::NamePrefix(name), wantPrefix) << "byte " << byte;
            std::string wantName;
            for (char c : wantPrefix) {
                // 0xFF is the PC's no-break space, though the screen shows it as a plain one.
                wantName += c == '\xff' ? Utf8(U'\u00a0')
                                        : Utf8(console::Cp437ToUnicode(static_cast<uint8_t>(c)));
            }
            ASSERT_EQ(siteapp::View(name), wantName + "site.qax") << "byte " << byte;
            ASSERT_EQ(siteapp::View(name).find('/'), std::string_view::npos);
            for (char c : siteapp::View(name))
                ASSERT_GE(static_cast<uint8_t>(c), 0x20) << "byte " << byte;
            ASSERT_EQ(name.text[name.length], '\0');
        }
    }
}

}  // namespace
}  // namespace siteapp_test
