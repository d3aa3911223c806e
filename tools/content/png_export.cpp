// Rendering a picture as a PNG with a PSF console font: the look of the PC's screen for docs and
// for artists checking their work.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "tools/content/colours.h"
#include "tools/content/exports.h"

namespace content_tool {

namespace {

// Draws a picture as an RGB PNG, 8 by 16 pixels per cell, and builds the PNG file by hand with
// zlib for compression and checksums. RenderPng first has LoadFont unpack and check the font, then
// turns the cells into raw pixel rows, compresses them and wraps the result in chunks. The pixel
// loop indexes the glyph data without checks of its own, so it depends on LoadFont having verified
// the font's size and shape.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kWidth = console::kColumns * kCellWidth;
constexpr int kHeight = console::kRows * kCellHeight;

struct Font {
    int glyphCount = 0;
    int height = 0;
    // One byte per pixel row at this width. It may exceed the height, so glyphs are stepped by
    // this value and not by height.
    int bytesPerGlyph = 0;
    std::string glyphs;  // glyph g's row y is glyphs[g * bytesPerGlyph + y], top bit leftmost
};

// gzread passes files that are not compressed through unchanged, so both packed and plain fonts
// load. On failure, data may hold what was read so far.
bool ReadCompressed(const std::string& path, std::string& data, std::string& error) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot open the font " + path +
                " (it comes with Debian's console-data package: apt-get install console-data)";
        return false;
    }
    char buffer[8192];
    int got = 0;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0)
        data.append(buffer, got);
    const bool failed = got < 0;
    gzclose(in);
    if (failed) error = "cannot read the font " + path;
    return !failed;
}

// The caller must make sure four bytes exist at `at`. The casts to uint8_t stop bytes of 80h and
// up from being sign-extended into the higher ones; 72 B5 4A 86 gives 864AB572h.
uint32_t Le32(const std::string& data, size_t at) {
    return static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8 |
           static_cast<uint8_t>(data[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3])) << 24;
}

// PSF1 (magic 36 04) and PSF2 (magic 72 B5 4A 86); the glyphs must be 8 pixels wide.
bool LoadFont(const std::string& path, Font& font, std::string& error) {
    std::string data;
    if (!ReadCompressed(path, data, error)) return false;
    size_t offset = 0;
    int width = 8;
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        // Bit 0 of the mode byte marks a 512-glyph font. PSF1 has no width field: its glyphs are 8
        // wide, so the height is also the byte count.
        font.glyphCount = (data[2] & 0x01) ? 512 : 256;
        font.height = static_cast<uint8_t>(data[3]);
        font.bytesPerGlyph = font.height;
        offset = 4;
    } else if (data.size() >= 32 && Le32(data, 0) == 0x864AB572u) {
        // The header states its own length, so the glyphs are found through it and not at a fixed
        // 32.
        offset = Le32(data, 8);
        font.glyphCount = static_cast<int>(Le32(data, 16));
        font.bytesPerGlyph = static_cast<int>(Le32(data, 20));
        font.height = static_cast<int>(Le32(data, 24));
        width = static_cast<int>(Le32(data, 28));
    } else {
        error = path + " is not a PSF font";
        return false;
    }
    // Also catches header values too big for an int, which turn negative in the casts and fail
    // these comparisons.
    if (width != kCellWidth || font.height != kCellHeight || font.glyphCount < 256 ||
        font.bytesPerGlyph < font.height) {
        error = path + " is not an 8x16 font of at least 256 glyphs";
        return false;
    }
    // A picture's glyph is one byte, so the first 256 glyphs are enough, even from a 512-glyph
    // font.
    const size_t needed = static_cast<size_t>(256) * font.bytesPerGlyph;
    // The offset is tested first because the unsigned subtraction would wrap if it lay past the
    // end.
    if (offset > data.size() || data.size() - offset < needed) {
        error = path + " is cut short";
        return false;
    }
    font.glyphs = data.substr(offset, needed);
    return true;
}

// PNG stores numbers high byte first: a width of 640 becomes 00 00 02 80.
void AppendBe32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers type and data. The type must be four
// characters.
void AppendChunk(std::string& out, const char* type, const std::string& data) {
    AppendBe32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    AppendBe32(out, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

}  // namespace

// On failure png keeps its old content and error says why.
bool RenderPng(const console::ScreenPicture& picture, const std::string& fontPath, std::string& png,
               std::string& error) {
    Font font;
    if (!LoadFont(fontPath, font, error)) return false;

    // Filter byte 0 (none) and then RGB for every pixel of a row.
    std::string raw;
    raw.reserve(static_cast<size_t>(kHeight) * (1 + kWidth * 3));
    for (int y = 0; y < kHeight; ++y) {
        raw += '\0';
        const int row = y / kCellHeight;
        for (int column = 0; column < console::kColumns; ++column) {
            const int cell = row * console::kColumns + column;
            const uint8_t glyph = picture.bytes[cell * 2];
            const uint8_t attribute = picture.bytes[cell * 2 + 1];
            // With 16 bytes per glyph, pixel row 35 lies in text row 2, glyph row 3; glyph 65 then
            // reads byte 65 * 16 + 3 = 1043.
            const auto bits = static_cast<uint8_t>(
                font.glyphs[static_cast<size_t>(glyph) * font.bytesPerGlyph + y % kCellHeight]);
            for (int x = 0; x < kCellWidth; ++x) {
                // The top bit is the leftmost pixel, so the mask moves right as x grows.
                const bool on = bits & (0x80 >> x);
                const uint32_t rgb =
                    kVgaPalette[on ? Foreground(attribute) : Background(attribute)];
                raw += static_cast<char>(rgb >> 16);
                raw += static_cast<char>((rgb >> 8) & 0xFF);
                raw += static_cast<char>(rgb & 0xFF);
            }
        }
    }
    // The worst-case size, so the output buffer cannot be too small. compress2 then overwrites
    // packedSize with the real length, which the resize below needs.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        error = "cannot compress the image";
        return false;
    }
    packed.resize(packedSize);

    png = "\x89PNG\r\n\x1a\n";
    std::string header;
    AppendBe32(header, kWidth);
    AppendBe32(header, kHeight);
    // The explicit length is needed because the literal holds zero bytes, at which a plain
    // conversion would stop.
    header += std::string("\x08\x02\x00\x00\x00",
                          5);  // 8 bits, RGB, deflate, no filter set, no interlace
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", "");
    return true;
}

}  // namespace content_tool
