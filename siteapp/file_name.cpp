// Forms the application file's name from the prefix.
#include "siteapp/file_name.h"

namespace siteapp {

bool KeptInFileName(uint8_t character, int place) {
    if (character < 0x20 || character > 0x7E) return false;  // controls, DEL, CP437 glyphs
    if (character == '/') return false;
    if (character == '.' && place == 0) return false;
    return true;
}

FileNameText FormApplicationFileName(const PrefixText& prefix) {
    FileNameText name{};
    for (int i = 0; i < prefix.length; ++i) {
        const auto character = static_cast<uint8_t>(prefix.text[i]);
        name.text[name.length++] = KeptInFileName(character, i) ? prefix.text[i] : kNameStandIn;
    }
    for (char character : kFileNameEnd)
        name.text[name.length++] = character;
    name.text[name.length] = '\0';
    return name;
}

}  // namespace siteapp
