// libansilove's renders read back: every cell in its own colours at 8 and 9 dots, the ninth
// column as the VGA drew it, no input file left behind, the .ans export drawn exactly as the
// .bin, the glyph table the web edition takes, and the docs renders current.
#include "tools/content/render.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/form_picture.h"
#include "content/issue_pictures.h"
#include "content/vga_font.h"
#include "tools/content/exports.h"
#include "tools/content/sources.h"

namespace {

std::string Cells(const console::ScreenPicture& picture) {
    return std::string(reinterpret_cast<const char*>(picture.bytes), console::kScreenBytes);
}

content_tool::Image Render(const std::string& cells, int dots) {
    std::string png, error;
    content_tool::Image image;
    EXPECT_TRUE(content_tool::RenderBinPng(cells, dots, png, error)) << error;
    EXPECT_TRUE(content_tool::DecodePng(png, image, error)) << error;
    return image;
}

// Codes 0-255 over and over, all in one attribute.
console::ScreenPicture EveryCode(uint8_t attribute) {
    console::ScreenPicture picture{};
    for (int cell = 0; cell < console::kCells; ++cell) {
        picture.bytes[cell * 2] = static_cast<uint8_t>(cell % 256);
        picture.bytes[cell * 2 + 1] = attribute;
    }
    return picture;
}

// Every attribute that does not blink, over a full block, a space and a letter.
console::ScreenPicture ColourFixture() {
    console::ScreenPicture picture{};
    constexpr uint8_t kGlyphs[3] = {0xDB, 0x20, 'A'};
    for (int cell = 0; cell < console::kCells; ++cell) {
        picture.bytes[cell * 2] = kGlyphs[cell % 3];
        picture.bytes[cell * 2 + 1] = static_cast<uint8_t>(cell % 128);
    }
    return picture;
}

TEST(PngRender, EveryCellShowsItsOwnColours) {
    const console::ScreenPicture picture = ColourFixture();
    for (int dots : {8, 9}) {
        SCOPED_TRACE(dots);
        const content_tool::Image image = Render(Cells(picture), dots);
        ASSERT_EQ(image.width, 80 * dots);
        ASSERT_EQ(image.height, 400);
        for (int cell = 0; cell < console::kCells; ++cell) {
            const uint8_t glyph = picture.bytes[cell * 2];
            const uint8_t attribute = picture.bytes[cell * 2 + 1];
            const console::Rgb fg = console::kVgaPalette[console::AttributeForeground(attribute)];
            const console::Rgb bg = console::kVgaPalette[console::AttributeBackground(attribute)];
            int fgPixels = 0, bgPixels = 0, others = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < dots; ++x) {
                    const console::Rgb pixel = image.At(cell % 80 * dots + x, cell / 80 * 16 + y);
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
            SCOPED_TRACE(cell);
            EXPECT_EQ(others, 0);
            if (glyph == 0xDB) {
                EXPECT_EQ(fgPixels, dots * 16);  // DBh is in the line-drawing range
            } else if (glyph == 0x20 && fg != bg) {
                EXPECT_EQ(bgPixels, dots * 16);
            } else if (glyph == 'A' && fg != bg) {
                EXPECT_GT(fgPixels, 10);
                EXPECT_GT(bgPixels, 10);
            }
        }
    }
}

// Every code at once, yellow on blue: in 9-dot cells the line-drawing range C0h-DFh repeats
// its eighth column into the ninth, every other glyph leaves the ninth in its background, and
// the first eight columns are the 8-dot render's.
TEST(PngRender, NinthColumnAsTheVgaDrewIt) {
    const console::ScreenPicture picture = EveryCode(0x1E);
    const content_tool::Image eight = Render(Cells(picture), 8);
    const content_tool::Image nine = Render(Cells(picture), 9);
    ASSERT_EQ(nine.width, 720);
    const console::Rgb blue = console::kVgaPalette[1];
    int repeatedDots = 0;
    for (int code = 0; code < 256; ++code) {
        const int left8 = code % 80 * 8, left9 = code % 80 * 9, top = code / 80 * 16;
        const bool lineDrawing = code >= 0xC0 && code <= 0xDF;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(nine.At(left9 + x, top + y), eight.At(left8 + x, top + y)) << code;
            }
            const console::Rgb ninth = nine.At(left9 + 8, top + y);
            if (lineDrawing) {
                EXPECT_EQ(ninth, nine.At(left9 + 7, top + y)) << code << " row " << y;
                repeatedDots += ninth != blue;
            } else {
                EXPECT_EQ(ninth, blue) << code << " row " << y;
            }
        }
    }
    EXPECT_GT(repeatedDots, 0);  // the range does reach the ninth column
}

TEST(PngRender, RefusesWhatItCannotDraw) {
    std::string png, error;
    EXPECT_FALSE(content_tool::RenderBinPng(Cells(ColourFixture()), 10, png, error));
    EXPECT_NE(error.find("8 or 9"), std::string::npos);
    EXPECT_FALSE(content_tool::RenderBinPng(std::string(159, 'x'), 9, png, error));
    EXPECT_NE(error.find("160 bytes"), std::string::npos);
    content_tool::Image image;
    EXPECT_FALSE(content_tool::DecodePng("not a png", image, error));
}

// The library reads its input from a file in the temporary directory: none is left there, and a
// directory that takes no file is reported.
TEST(PngRender, LeavesNoInputFileBehind) {
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before != nullptr ? before : "";
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("render-test-" + std::to_string(getpid()));
    std::filesystem::create_directory(directory);
    setenv("TMPDIR", directory.c_str(), 1);
    std::string png, error;
    EXPECT_TRUE(content_tool::RenderBinPng(Cells(ColourFixture()), 9, png, error)) << error;
    EXPECT_TRUE(content_tool::RenderAnsiPng(
        content_tool::FormatAnsi(siteapp::ApplicationFormPicture, "x"), 8, png, error))
        << error;
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    setenv("TMPDIR", (directory / "missing").c_str(), 1);
    EXPECT_FALSE(content_tool::RenderBinPng(Cells(ColourFixture()), 9, png, error));
    EXPECT_NE(error.find("temporary file"), std::string::npos) << error;
    if (before != nullptr) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    std::filesystem::remove_all(directory);
}

// An art viewer shows the .ans export exactly as the raw cells.
TEST(AnsiRender, EveryPictureDrawsAsItsBin) {
    for (int place = 0; place <= content::kPictureCount; ++place) {
        const console::ScreenPicture& picture = place == 0
                                                    ? siteapp::ApplicationFormPicture
                                                    : content::PictureCatalogue[place - 1].picture;
        SCOPED_TRACE(place);
        for (int dots : {8, 9}) {
            std::string png, error;
            ASSERT_TRUE(content_tool::RenderAnsiPng(content_tool::FormatAnsi(picture, "x"), dots,
                                                    png, error))
                << error;
            content_tool::Image fromAnsi;
            ASSERT_TRUE(content_tool::DecodePng(png, fromAnsi, error)) << error;
            const content_tool::Image fromBin = Render(Cells(picture), dots);
            ASSERT_EQ(fromAnsi.width, fromBin.width);
            ASSERT_EQ(fromAnsi.height, fromBin.height);
            int differing = 0;
            for (size_t i = 0; i < fromBin.pixels.size(); ++i)
                differing += fromAnsi.pixels[i] != fromBin.pixels[i];
            EXPECT_EQ(differing, 0) << dots << " dots";
        }
    }
}

// The table the web edition draws with is what libansilove draws: each glyph's dots, bit 7
// leftmost, row 0 at the top.
TEST(VgaFont, HoldsTheGlyphsLibansiloveDraws) {
    const console::ScreenPicture picture = EveryCode(0x0F);
    const content_tool::Image image = Render(Cells(picture), 8);
    for (int code = 0; code < 256; ++code) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool dot =
                    image.At(code % 80 * 8 + x, code / 80 * 16 + y) == console::kVgaPalette[15];
                ASSERT_EQ((content::kVgaFont[code][y] & (0x80 >> x)) != 0, dot)
                    << code << " row " << y << " column " << x;
            }
        }
    }
    // Landmarks of the IBM VGA font: a blank space, a full block, the line C4h on row 7, and
    // the half blocks DCh and DFh meeting there (rows 7-15 and 0-6).
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(content::kVgaFont[0x20][y], 0x00);
        EXPECT_EQ(content::kVgaFont[0xDB][y], 0xFF);
        EXPECT_EQ(content::kVgaFont[0xC4][y], y == 7 ? 0xFF : 0x00);
        EXPECT_EQ(content::kVgaFont[0xDC][y], y >= 7 ? 0xFF : 0x00);
        EXPECT_EQ(content::kVgaFont[0xDF][y], y < 7 ? 0xFF : 0x00);
    }
}

// docs/NN_name.png and docs/form.png show their sources as they are now (make docs).
TEST(DocsRenders, AreCurrent) {
    const std::string root = CONTENT_SOURCE_DIR;
    std::vector<std::string> files = {root + "/siteapp/form.pic"};
    for (const auto& entry : std::filesystem::directory_iterator(root + "/content/pictures"))
        files.push_back(entry.path().string());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        content_tool::Problems problems;
        const content_tool::LoadedSources loaded = content_tool::LoadSources({file}, problems);
        ASSERT_TRUE(problems.empty());
        const std::string stem = std::filesystem::path(file).stem().string();
        std::string png, error;
        ASSERT_TRUE(content_tool::ReadFile(root + "/docs/" + stem + ".png", png))
            << "no docs/" << stem << ".png: run make docs";
        content_tool::Image docs;
        ASSERT_TRUE(content_tool::DecodePng(png, docs, error)) << error;
        const content_tool::Image now = Render(Cells(loaded.pictures[0].picture), 9);
        EXPECT_EQ(docs.width, now.width);
        EXPECT_EQ(docs.height, now.height);
        EXPECT_TRUE(docs.pixels == now.pixels)
            << "docs/" << stem << ".png is out of date: run make docs";
    }
}

}  // namespace
