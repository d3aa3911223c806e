// Forms the application file's name from the prefix.
#include "siteapp/file_name.h"

#include "console/cp437/cp437.h"

namespace siteapp {
namespace {

uint8_t NameCharacter(uint8_t prefixByte) {
    if (prefixByte < 0x20 || prefixByte == '/') return kNameStandIn;
    return prefixByte;
}

}  // namespace

FileNameText FormApplicationFileName(const PrefixText& prefix) {
    FileNameText name{};
    for (int i = 0; i < prefix.length; ++i) {
        const uint8_t character = NameCharacter(static_cast<uint8_t>(prefix.text[i]));
        name.prefix[name.prefixLength++] = static_cast<char>(character);
        const console::Utf8Glyph& glyph = console::Cp437ToUtf8(character);
        for (int b = 0; b < glyph.length; ++b)
            name.text[name.length++] = glyph.bytes[b];
    }
    for (char character : kFileNameEnd)
        name.text[name.length++] = character;
    name.text[name.length] = '\0';
    return name;
}

}  // namespace siteapp
