// libansilove's renders and their PNGs read back through libpng.
#include "tools/content/render.h"

#include <ansilove.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/screen_picture.h"

namespace content_tool {

namespace {

constexpr int kGlyphHeight = 16;
constexpr int kSheetColumns = 16;  // the glyph sheet: 16 rows of 16 codes

// Picks which libansilove interpreter Render runs: raw character and attribute cells, or a stream
// of text with ANSI escapes.
enum class Loader { kBinary, kAnsi };

// The library takes its input from a file (ansilove_loadfile, the one way its manual gives): the
// bytes go to a temporary one, removed as soon as the library has loaded it.
bool Load(ansilove_ctx& ctx, std::string_view input, std::string& error) {
    const char* base = std::getenv("TMPDIR");
    // mkstemp overwrites the six X's with the name it chose, so the path must be a mutable string;
    // afterwards it holds the real name for the load and the unlink. An empty TMPDIR counts as
    // unset.
    std::string path =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/content_tool-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        error = "cannot make a temporary file for libansilove: " + std::string(strerror(errno));
        return false;
    }
    bool written = true;
    // write may take fewer bytes than asked, so the loop goes on from the count done. An
    // interrupted call is tried again, while a result of zero or any other error ends the loop.
    for (size_t done = 0; written && done < input.size();) {
        const ssize_t n = write(fd, input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<size_t>(n);
    }
    // The message is built before close, which could change errno.
    if (!written) error = "cannot write " + path + ": " + std::string(strerror(errno));
    close(fd);
    const bool loaded = written && ansilove_loadfile(&ctx, path.c_str()) == 0;
    if (written && !loaded) {
        const char* message = ansilove_error(&ctx);
        error = std::string("libansilove: ") + (message ? message : "cannot load the input");
    }
    // Reached after a failed write or load as well, so once mkstemp has made the file every path
    // out removes it.
    unlink(path.c_str());
    return loaded;
}

// Shared by both public renders. The arguments are checked before the context is set up, so those
// early returns have nothing to clean; after ansilove_init each way out goes through
// ansilove_clean.
bool Render(Loader loader, std::string_view input, int dots, std::string& png, std::string& error) {
    if (!IsCellWidth(dots)) {
        error = "a cell is 8 or 9 dots wide, not " + std::to_string(dots);
        return false;
    }
    // Empty input gets past the whole-row check of RenderBinPng, since 0 % 160 is 0, and is
    // refused here.
    if (input.empty()) {
        error = "nothing to render";
        return false;
    }
    ansilove_ctx ctx;
    ansilove_options options;
    ansilove_init(&ctx, &options);
    if (!Load(ctx, input, error)) {
        ansilove_clean(&ctx);
        return false;
    }
    options.columns = console::kColumns;
    options.bits = static_cast<uint8_t>(dots);
    options.font = ANSILOVE_FONT_CP437;
    const int result =
        loader == Loader::kBinary ? ansilove_binary(&ctx, &options) : ansilove_ansi(&ctx, &options);
    if (result == 0 && ctx.png.buffer && ctx.png.length > 0) {
        // The PNG is copied out now because its buffer belongs to the context, which is cleaned
        // below.
        png.assign(reinterpret_cast<const char*>(ctx.png.buffer), ctx.png.length);
    } else {
        const char* message = ansilove_error(&ctx);
        error = std::string("libansilove: ") + (message ? message : "no image");
    }
    ansilove_clean(&ctx);
    return result == 0 && !png.empty();
}

}  // namespace

bool RenderBinPng(std::string_view bin, int dots, std::string& png, std::string& error) {
    // A row is 80 cells of two bytes: 320 bytes make two rows, while 159 bytes are refused before
    // libansilove is called.
    if (bin.size() % (console::kColumns * 2) != 0) {
        error = "a .bin holds whole rows of 80 cells (160 bytes); this has " +
                std::to_string(bin.size()) + " bytes";
        return false;
    }
    return Render(Loader::kBinary, bin, dots, png, error);
}

// No length check here: ANSI text has escapes and line ends, so its size says nothing about the
// number of rows.
bool RenderAnsiPng(std::string_view ans, int dots, std::string& png, std::string& error) {
    return Render(Loader::kAnsi, ans, dots, png, error);
}

// Uses libpng's simplified API in its two steps: the header first, then the pixels converted to
// RGB. The image is assigned only after both succeed, so a failure leaves the caller's image as it
// was.
bool DecodePng(std::string_view png, Image& image, std::string& error) {
    png_image reader;
    // libpng requires the struct zeroed and its version set before the first read.
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&reader, png.data(), png.size())) {
        error = std::string("not a PNG: ") + reader.message;
        return false;
    }
    // Must come before PNG_IMAGE_SIZE, which works from the format: at three bytes a pixel, a
    // 640x400 picture needs 768000 bytes.
    reader.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(reader));
    // The zero stride means rows packed without padding, which the index arithmetic below relies
    // on.
    if (!png_image_finish_read(&reader, nullptr, rgb.data(), 0, nullptr)) {
        error = std::string("cannot read the PNG: ") + reader.message;
        png_image_free(&reader);
        return false;
    }
    image.width = static_cast<int>(reader.width);
    image.height = static_cast<int>(reader.height);
    image.pixels.resize(rgb.size() / 3);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    return true;
}

// Draws all the codes as one .bin picture, decodes the PNG and turns each 8x16 block of pixels
// into 16 bytes. If an unexpected pixel turns up, the glyphs before it have already been written,
// so the table is usable only when this returns true.
bool ReadVgaGlyphs(uint8_t (&glyphs)[256][16], std::string& error) {
    // White on black, so that a dot is white and a blank is black. The .bin renderer wants whole
    // 80-cell rows: the 16 codes of a sheet row are followed by blank cells.
    constexpr uint8_t kWhiteOnBlack = 0x0F;
    std::string sheet;
    for (int code = 0; code < 256; ++code) {
        sheet += static_cast<char>(code);
        sheet += static_cast<char>(kWhiteOnBlack);
        // Codes 15, 31 and so on end a sheet row; 64 blanks then fill it to 80 cells. The finished
        // sheet is 16 rows, or 2560 bytes.
        if (code % kSheetColumns == kSheetColumns - 1) {
            for (int pad = kSheetColumns; pad < console::kColumns; ++pad)
                sheet += std::string("\x20\x0F", 2);
        }
    }
    std::string png;
    Image image;
    if (!RenderBinPng(sheet, 8, png, error) || !DecodePng(png, image, error)) return false;
    // Checked before any pixel is read, because Image::At does no bounds check. The sheet must be
    // 640 dots wide and 16 * 16 = 256 high.
    if (image.width != console::kColumns * 8 ||
        image.height != 256 / kSheetColumns * kGlyphHeight) {
        error = "libansilove drew the glyph sheet " + std::to_string(image.width) + "x" +
                std::to_string(image.height) + "; glyphs of 8x16 were expected";
        return false;
    }
    constexpr console::Rgb kDot = console::kVgaPalette[15];
    constexpr console::Rgb kBlank = console::kVgaPalette[0];
    for (int code = 0; code < 256; ++code) {
        // Code 41h is 65: column 1 and row 4 of the sheet, so its block starts at x 8, y 64.
        const int left = code % kSheetColumns * 8;
        const int top = code / kSheetColumns * kGlyphHeight;
        for (int y = 0; y < kGlyphHeight; ++y) {
            uint8_t bits = 0;
            for (int x = 0; x < 8; ++x) {
                const console::Rgb pixel = image.At(left + x, top + y);
                if (pixel != kDot && pixel != kBlank) {
                    error = "the glyph sheet has a pixel that is neither white nor black";
                    return false;
                }
                // x 0 sets 80h and x 7 sets 01h, so the leftmost dot lands in bit 7.
                if (pixel == kDot) bits |= static_cast<uint8_t>(0x80 >> x);
            }
            glyphs[code][y] = bits;
        }
    }
    return true;
}

}  // namespace content_tool
