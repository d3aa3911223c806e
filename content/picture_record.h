// The stored form of one screen picture: a 6-byte header (width 80, height 25, length 4000,
// each 16-bit little-endian) and then the 4000 bytes of the picture.
#pragma once

#include <cstdint>

#include "console/screen_picture.h"

namespace content {

struct PictureRecord {
    uint8_t header[6];
    console::ScreenPicture picture;
};
static_assert(sizeof(PictureRecord) == 4006);

}  // namespace content
