// The exports read back: the PNG decoded and sampled cell by cell, the ANSI file interpreted,
// the .bin round trip, and the fonts the renderer accepts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>

#include "content/issue_pictures.h"
#include "siteapp/form_picture.h"
#include "tools/content/colours.h"
#include "tools/content/exports.h"
#include "tools/content/picture_rules.h"
#include "tools/content/test_support.h"

namespace {

using content_tool_test::Attribute;
using content_tool_test::Glyph;

struct Image {
    int width = 0, height = 0;
    std::string rgb;  // row by row, 3 bytes a pixel
    uint32_t Pixel(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * width + x) * 3;
        return static_cast<uint8_t>(rgb[at]) << 16 | static_cast<uint8_t>(rgb[at + 1]) << 8 |
               static_cast<uint8_t>(rgb[at + 2]);
    }
};

uint32_t Be32(const std::string& data, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 24 |
           static_cast<uint8_t>(data[at + 1]) << 16 | static_cast<uint8_t>(data[at + 2]) << 8 |
           static_cast<uint8_t>(data[at + 3]);
}

// Reads an 8-bit RGB, non-interlaced PNG with unfiltered rows, checking every chunk's CRC.
bool DecodePng(const std::string& png, Image& image) {
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    std::string packed;
    bool ended = false;
    for (size_t at = 8; at + 12 <= png.size() && !ended;) {
        const uint32_t length = Be32(png, at);
        const std::string type = png.substr(at + 4, 4);
        const std::string body = png.substr(at + 4, 4 + length);
        const uint32_t crc = Be32(png, at + 8 + length);
        if (crc != crc32(0L, reinterpret_cast<const Bytef*>(body.data()), body.size())) {
            return false;
        }
        const std::string data = body.substr(4);
        if (type == "IHDR") {
            image.width = static_cast<int>(Be32(data, 0));
            image.height = static_cast<int>(Be32(data, 4));
            if (data.substr(8, 5) != std::string("\x08\x02\x00\x00\x00", 5)) return false;
        } else if (type == "IDAT") {
            packed += data;
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    const size_t stride = 1 + static_cast<size_t>(image.width) * 3;
    std::string raw(stride * image.height, '\0');
    uLongf rawSize = raw.size();
    if (!ended ||
        uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                   reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
        rawSize != raw.size()) {
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        if (raw[y * stride] != 0) return false;
        image.rgb += raw.substr(y * stride + 1, stride - 1);
    }
    return true;
}

// Every attribute that does not blink, a full block, a space and a letter, over the screen.
console::ScreenPicture ColourFixture() {
    console::ScreenPicture picture{};
    constexpr uint8_t kGlyphs[3] = {0xDB, 0x20, 'A'};
    for (int cell = 0; cell < console::kCells; ++cell) {
        picture.bytes[cell * 2] = kGlyphs[cell % 3];
        picture.bytes[cell * 2 + 1] = static_cast<uint8_t>(cell % 128);
    }
    return picture;
}

TEST(PngExport, EveryCellShowsItsOwnColours) {
    const console::ScreenPicture picture = ColourFixture();
    std::string png, error;
    ASSERT_TRUE(content_tool::RenderPng(picture, content_tool::kDefaultFontPath, png, error))
        << error;
    Image image;
    ASSERT_TRUE(DecodePng(png, image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    for (int row = 1; row <= console::kRows; ++row) {
        for (int column = 1; column <= console::kColumns; ++column) {
            const uint8_t glyph = content_tool::GlyphAt(picture, column, row);
            const uint8_t attribute = content_tool::AttributeAt(picture, column, row);
            const uint32_t fg = content_tool::kVgaPalette[content_tool::Foreground(attribute)];
            const uint32_t bg = content_tool::kVgaPalette[content_tool::Background(attribute)];
            int fgPixels = 0, bgPixels = 0, others = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const uint32_t pixel = image.Pixel((column - 1) * 8 + x, (row - 1) * 16 + y);
                    // When both colours are the same a pixel counts as foreground.
                    if (pixel == fg) {
                        ++fgPixels;
                    } else if (pixel == bg) {
                        ++bgPixels;
                    } else {
                        ++others;
                    }
                }
            }
            SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
            EXPECT_EQ(others, 0);
            if (glyph == 0xDB) {
                EXPECT_EQ(fgPixels, 128);
            } else if (glyph == 0x20 && fg != bg) {
                EXPECT_EQ(bgPixels, 128);
            } else if (glyph == 'A' && fg != bg) {
                EXPECT_GT(fgPixels, 10);
                EXPECT_GT(bgPixels, 10);
            }
        }
    }
}

TEST(PngExport, MissingFontIsAClearError) {
    std::string png, error;
    EXPECT_FALSE(content_tool::RenderPng(ColourFixture(), "/nonexistent/font.psf.gz", png, error));
    EXPECT_NE(error.find("/nonexistent/font.psf.gz"), std::string::npos);
    EXPECT_NE(error.find("console-data"), std::string::npos);
}

// A PSF2 font made here: glyph 41h ('A') all set, the rest empty.
TEST(PngExport, ReadsPsf2Fonts) {
    std::string font = std::string("\x72\xb5\x4a\x86", 4);
    for (uint32_t value : {0u, 32u, 0u, 256u, 16u, 16u, 8u}) {
        for (int i = 0; i < 4; ++i)
            font += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    for (int glyph = 0; glyph < 256; ++glyph)
        font.append(16, glyph == 'A' ? '\xFF' : '\0');
    content_tool_test::ScratchFolder folder;
    const std::string path = folder.Path("font.psf.gz");
    gzFile out = gzopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, font.data(), static_cast<unsigned>(font.size())),
              static_cast<int>(font.size()));
    gzclose(out);

    console::ScreenPicture picture{};
    for (int cell = 0; cell < console::kCells; ++cell) {
        picture.bytes[cell * 2] = cell == 81 ? 'A' : 'B';
        picture.bytes[cell * 2 + 1] = 0x1E;  // yellow on blue
    }
    std::string png, error;
    ASSERT_TRUE(content_tool::RenderPng(picture, path, png, error)) << error;
    Image image;
    ASSERT_TRUE(DecodePng(png, image));
    EXPECT_EQ(image.Pixel(8 + 3, 16 + 7), 0xFFFF55u);  // cell (2, 2) is 'A': all yellow
    EXPECT_EQ(image.Pixel(3, 7), 0x0000AAu);           // 'B' is empty here: blue
}

// Plays an ANSI file as ANSI.SYS would (SGR 0, 1, 30-37, 40-47; CR LF) into cells.
bool PlayAnsi(const std::string& ans, console::ScreenPicture& picture) {
    constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI colour to PC colour
    int fg = 7, bg = 0, bright = 0, cell = 0;
    for (size_t i = 0; i < ans.size(); ++i) {
        const char c = ans[i];
        if (c == '\x1b') {
            if (ans[i + 1] != '[') return false;
            size_t end = ans.find('m', i);
            std::string params = ans.substr(i + 2, end - i - 2) + ";";
            for (size_t at = 0; at < params.size();) {
                const size_t semi = params.find(';', at);
                const int value = std::stoi(params.substr(at, semi - at));
                if (value == 0) fg = 7, bg = 0, bright = 0;
                if (value == 1) bright = 8;
                if (value >= 30 && value <= 37) fg = kPcColour[value - 30];
                if (value >= 40 && value <= 47) bg = kPcColour[value - 40];
                at = semi + 1;
            }
            i = end;
        } else if (c == '\r' || c == '\n') {
            continue;
        } else if (c == '\x1a') {
            return cell == console::kCells;
        } else {
            if (cell >= console::kCells) return false;
            picture.bytes[cell * 2] = static_cast<uint8_t>(c);
            picture.bytes[cell * 2 + 1] = static_cast<uint8_t>(bg << 4 | (fg | bright));
            ++cell;
        }
    }
    return false;
}

TEST(AnsiExport, PlaysBackAsThePictureWithItsSauce) {
    for (const console::ScreenPicture* picture :
         {&content::MainMenuPicture, &content::CreditsPicture, &siteapp::ApplicationFormPicture}) {
        const std::string ans = content_tool::FormatAnsi(*picture, "MainMenuPicture");
        console::ScreenPicture played{};
        ASSERT_TRUE(PlayAnsi(ans, played));
        // Bytes that ANSI.SYS would act on go out as spaces; everything else as it is.
        const std::string actedOn("\x00\x07\x08\x09\x0A\x0D\x1A\x1B", 8);
        for (int i = 0; i < console::kScreenBytes; ++i) {
            const bool glyphActedOn =
                i % 2 == 0 &&
                actedOn.find(static_cast<char>(picture->bytes[i])) != std::string::npos;
            EXPECT_EQ(played.bytes[i], glyphActedOn ? 0x20 : picture->bytes[i]) << i;
        }
        // Each row ends in CR LF.
        size_t rows = 0;
        for (size_t at = ans.find("\r\n"); at != std::string::npos; at = ans.find("\r\n", at + 2)) {
            ++rows;
        }
        EXPECT_EQ(rows, 25u);

        ASSERT_GT(ans.size(), 129u);
        const std::string sauce = ans.substr(ans.size() - 128);
        const size_t bodySize = ans.size() - 129;
        EXPECT_EQ(ans[bodySize], '\x1a');
        EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
        EXPECT_EQ(sauce.substr(7, 35), "MainMenuPicture" + std::string(20, ' '));
        EXPECT_EQ(sauce.substr(82, 8), "19911019");
        const uint32_t fileSize = static_cast<uint8_t>(sauce[90]) |
                                  static_cast<uint8_t>(sauce[91]) << 8 |
                                  static_cast<uint8_t>(sauce[92]) << 16;
        EXPECT_EQ(fileSize, bodySize);
        EXPECT_EQ(sauce[94], 1);                                             // character
        EXPECT_EQ(sauce[95], 1);                                             // ANSi
        EXPECT_EQ(sauce.substr(96, 4), std::string("\x50\x00\x19\x00", 4));  // 80 x 25
    }
}

TEST(BinRoundTrip, PicToBinToPicToBinKeepsEveryByte) {
    for (int place = 0; place <= content::kPictureCount; ++place) {
        const console::ScreenPicture& picture = place == 0
                                                    ? siteapp::ApplicationFormPicture
                                                    : content::PictureCatalogue[place - 1].picture;
        const std::string_view name =
            place == 0 ? content_tool::kFormPictureName : content_tool::kCatalogueNames[place - 1];
        SCOPED_TRACE(name);
        const std::string bin(reinterpret_cast<const char*>(picture.bytes), console::kScreenBytes);
        std::string pic, error;
        ASSERT_TRUE(content_tool::ImportBin(bin, name, pic, error)) << error;
        content_tool::Problems problems;
        const content_tool::PictureSource source =
            content_tool::ParsePicture("x.pic", pic, problems);
        ASSERT_TRUE(problems.empty()) << content_tool::FormatProblem(problems[0]);
        EXPECT_EQ(source.name, name);
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(source.picture.bytes), console::kScreenBytes),
            bin);
    }
}

TEST(BinImport, TakesOffASauceRecordAndRefusesWhatAPictureCannotHold) {
    console::ScreenPicture picture = content::CreditsPicture;
    const std::string bin(reinterpret_cast<const char*>(picture.bytes), console::kScreenBytes);
    const std::string ans = content_tool::FormatAnsi(picture, "CreditsPicture");
    const std::string withSauce = bin + ans.substr(ans.size() - 129);
    std::string pic, plain, error;
    ASSERT_TRUE(content_tool::ImportBin(withSauce, "CreditsPicture", pic, error)) << error;
    ASSERT_TRUE(content_tool::ImportBin(bin, "CreditsPicture", plain, error)) << error;
    EXPECT_EQ(pic, plain);

    EXPECT_FALSE(content_tool::ImportBin(bin.substr(1), "CreditsPicture", pic, error));
    EXPECT_NE(error.find("3999"), std::string::npos);
    EXPECT_FALSE(content_tool::ImportBin(bin, "CreditPicture", pic, error));
    EXPECT_NE(error.find("unknown picture name"), std::string::npos);

    Attribute(picture, 3, 2) = 0x8F;
    const std::string blinking(reinterpret_cast<const char*>(picture.bytes), console::kScreenBytes);
    EXPECT_FALSE(content_tool::ImportBin(blinking, "CreditsPicture", pic, error));
    EXPECT_NE(error.find("cell (3, 2)"), std::string::npos);

    // 100 attributes need more legend keys than there are.
    for (int cell = 0; cell < 100; ++cell)
        picture.bytes[cell * 2 + 1] = static_cast<uint8_t>(cell);
    const std::string crowded(reinterpret_cast<const char*>(picture.bytes), console::kScreenBytes);
    EXPECT_FALSE(content_tool::ImportBin(crowded, "CreditsPicture", pic, error));
    EXPECT_NE(error.find("room for 92"), std::string::npos);
}

}  // namespace
