// Forms the application file's name from the prefix.
#include "siteapp/file_name.h"

#include "console/cp437/cp437.h"

namespace siteapp {
namespace {

// The PC's 0xFF is a no-break space. The screen shows it blank, but in the name it stays a
// no-break space, so that " ab" and a no-break space then "ab" name two files.
constexpr uint8_t kNoBreakSpace = 0xFF;
constexpr std::string_view kNoBreakSpaceUtf8 = "\xc2\xa0";

uint8_t NameCharacter(uint8_t prefixByte) {
    if (prefixByte < 0x20 || prefixByte == '/') return kNameStandIn;
    return prefixByte;
}

void AppendUtf8(FileNameText& name, uint8_t character) {
    if (character == kNoBreakSpace) {
        for (char byte : kNoBreakSpaceUtf8)
            name.text[name.length++] = byte;
        return;
    }
    const console::Utf8Glyph& glyph = console::Cp437ToUtf8(character);
    for (int b = 0; b < glyph.length; ++b)
        name.text[name.length++] = glyph.bytes[b];
}

}  // namespace

FileNameText FormApplicationFileName(const PrefixText& prefix) {
    FileNameText name{};
    for (int i = 0; i < prefix.length; ++i) {
        const uint8_t character = NameCharacter(static_cast<uint8_t>(prefix.text[i]));
        name.prefix[name.prefixLength++] = static_cast<char>(character);
        AppendUtf8(name, character);
    }
    for (char character : kFileNameEnd)
        name.text[name.length++] = character;
    name.text[name.length] = '\0';
    return name;
}

}  // namespace siteapp
