// The application file's name: the file prefix followed by "site.qax", written in UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

#include "siteapp/answers.h"

namespace siteapp {

constexpr std::string_view kFileNameEnd = "site.qax";
// Stands in for a prefix byte that must not reach the file name.
constexpr char kNameStandIn = '_';
// A code page 437 character takes at most three bytes in UTF-8.
constexpr int kNameBytesPerCharacter = 3;

struct FileNameText {
    // The prefix as the name carries it, in code page 437: what the closing message shows.
    uint8_t prefixLength;
    char prefix[kPrefixMax];
    // The name in UTF-8, NUL-terminated for the host's calls.
    uint8_t length;
    char text[kPrefixMax * kNameBytesPerCharacter + kFileNameEnd.size() + 1];
};

// Each prefix character stands in the name as itself, except the path separator '/' and the
// control bytes, which become kNameStandIn: so the name is always one entry of the current
// directory, and a leading '.' is kept as typed. It goes in as the character it shows (code page
// 437 read as Unicode, in UTF-8), so "Äbc" gives "Äbcsite.qax", and 0xFF as the no-break space
// it is (the screen shows it as a space); the file's contents keep the typed bytes.
FileNameText FormApplicationFileName(const PrefixText& prefix);

inline std::string_view View(const FileNameText& name) {
    return {name.text, name.length};
}
inline std::string_view NamePrefix(const FileNameText& name) {
    return {name.prefix, name.prefixLength};
}

}  // namespace siteapp
