// The application file's name: the file prefix followed by "site.qax", made safe for this host.
#pragma once

#include <cstdint>
#include <string_view>

#include "siteapp/answers.h"

namespace siteapp {

constexpr std::string_view kFileNameEnd = "site.qax";
// Stands in for a prefix byte that must not reach the file name.
constexpr char kNameStandIn = '_';

struct FileNameText {
    uint8_t length;
    char text[kPrefixMax + kFileNameEnd.size() + 1];  // NUL-terminated for the host's calls
};

// A prefix byte is kept when it is printable ASCII, is not the path separator '/', and is not a
// '.' at the start (which would hide the file); any other byte becomes kNameStandIn. So the name
// always stays one entry of the current directory, visible to a plain listing, and typable.
bool KeptInFileName(uint8_t character, int place);

FileNameText FormApplicationFileName(const PrefixText& prefix);

inline std::string_view View(const FileNameText& name) {
    return {name.text, name.length};
}
// The prefix as the name uses it; the closing message shows this one.
inline std::string_view NamePrefix(const FileNameText& name) {
    return View(name).substr(0, name.length - kFileNameEnd.size());
}

}  // namespace siteapp
