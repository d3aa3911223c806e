// UTF-8 decoded one byte at a time, as typed keys and source files both need: a byte either
// completes a character, asks for more, or shows the bytes so far are no character.
#pragma once

#include <cstdint>

namespace console {

struct Utf8Decoder {
    char32_t code;
    int left;    // continuation bytes still to come; 0: between characters
    int length;  // of the character being read
};

enum class Utf8Step : uint8_t {
    kMore,       // part of a character: feed the next byte
    kCharacter,  // a whole character is in `code`
    kInvalid,    // the bytes so far, this one included, are no character
    // The bytes before this one are no character; this byte was not used: feed it again.
    kInvalidBefore,
};

// Lead bytes C0, C1 and F5-FF, stray continuation bytes, overlong forms, surrogates and values
// past U+10FFFF are all invalid.
Utf8Step DecodeUtf8Byte(Utf8Decoder& decoder, uint8_t byte, char32_t& code);

}  // namespace console
