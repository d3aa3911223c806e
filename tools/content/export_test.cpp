// The exports read back: the ANSI file played as art viewers play it, its SAUCE record, and the
// .bin round trip. The PNG renders are tested in render_test.cpp.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/form_picture.h"
#include "content/issue_pictures.h"
#include "tools/content/exports.h"
#include "tools/content/picture_rules.h"
#include "tools/content/test_support.h"

namespace {

using content_tool_test::Attribute;
using content_tool_test::Glyph;

// Plays an ANSI file as art viewers and ANSI.SYS do (SGR 0, 1, 30-37, 40-47; CR, LF; a write
// in column 80 wraps to the next row) into cells; cells never written are spaces, 07h.
bool PlayAnsi(const std::string& ans, console::ScreenPicture& picture) {
    // ANSI colour to PC colour: the oracle keeps its own copy, apart from the export it checks.
    constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int cell = 0; cell < console::kCells; ++cell) {
        picture.bytes[cell * 2] = ' ';
        picture.bytes[cell * 2 + 1] = 0x07;
    }
    int fg = 7, bg = 0, bright = 0, row = 0, column = 0;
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
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            ++row;
        } else if (c == '\x1a') {
            return true;
        } else {
            if (row >= console::kRows) return false;
            const int cell = row * console::kColumns + column;
            picture.bytes[cell * 2] = static_cast<uint8_t>(c);
            picture.bytes[cell * 2 + 1] = static_cast<uint8_t>(bg << 4 | (fg | bright));
            if (++column == console::kColumns) column = 0, ++row;
        }
    }
    return false;
}

uint32_t Le(const std::string& data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(data[at + i]);
    return value;
}

TEST(AnsiExport, PlaysBackAsEveryPictureShowsIt) {
    for (int place = 0; place <= content::kPictureCount; ++place) {
        const console::ScreenPicture& picture = place == 0
                                                    ? siteapp::ApplicationFormPicture
                                                    : content::PictureCatalogue[place - 1].picture;
        SCOPED_TRACE(place);
        const std::string ans = content_tool::FormatAnsi(picture, "x");
        console::ScreenPicture played{};
        ASSERT_TRUE(PlayAnsi(ans, played));
        // Bytes that viewers act on go out as spaces; a space shows only its background.
        const std::string actedOn("\x00\x09\x0A\x0D\x1A\x1B", 6);
        for (int cell = 0; cell < console::kCells; ++cell) {
            const uint8_t glyph = picture.bytes[cell * 2];
            const uint8_t attribute = picture.bytes[cell * 2 + 1];
            const uint8_t shown =
                actedOn.find(static_cast<char>(glyph)) == std::string::npos ? glyph : ' ';
            EXPECT_EQ(played.bytes[cell * 2], shown) << cell;
            if (shown == ' ') {
                EXPECT_EQ(played.bytes[cell * 2 + 1] >> 4, attribute >> 4) << cell;
            } else {
                EXPECT_EQ(played.bytes[cell * 2 + 1], attribute) << cell;
            }
        }
    }
}

TEST(AnsiExport, RowsAsArtEditorsWriteThem) {
    console::ScreenPicture picture{};
    for (int cell = 0; cell < console::kCells; ++cell) {
        picture.bytes[cell * 2] = ' ';
        picture.bytes[cell * 2 + 1] = 0x07;
    }
    for (int column = 1; column <= console::kColumns; ++column)
        Glyph(picture, column, 1) = 'F';  // row 1 fills all 80 columns
    Glyph(picture, 1, 2) = 'A';           // row 2: "AB", then blanks on black
    Glyph(picture, 2, 2) = 'B';
    Glyph(picture, 1, 3) = 'C';  // row 3: "C", then spaces on blue up to column 10
    for (int column = 2; column <= 10; ++column)
        Attribute(picture, column, 3) = 0x17;
    Attribute(picture, 7, 4) = 0x1F;  // row 4: blanks on black but for a white on blue space
    const std::string ans = content_tool::FormatAnsi(picture, "x");
    const std::string body = ans.substr(0, ans.find('\x1a'));

    // No line end after the full row; the blanks on black after "AB" left out.
    EXPECT_NE(body.find(std::string(80, 'F') + "AB\r\n"), std::string::npos);
    EXPECT_NE(body.find("C\x1b[0;37;44m         \r\n"), std::string::npos);
    // Row 4 up to its last cell that shows; rows 5-24 blank, only their line ends; row 25
    // keeps one cell, so that viewers that size the image by what is written draw 25 rows.
    std::string tail = "\x1b[0;37;40m      \x1b[0;1;37;44m \r\n";
    for (int row = 5; row <= 24; ++row)
        tail += "\r\n";
    tail += "\x1b[0;37;40m \x1b[0m";
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
}

TEST(AnsiExport, AFullRowAboveAnEmptyOneStillWrapsByAWrite) {
    console::ScreenPicture picture{};
    for (int cell = 0; cell < console::kCells; ++cell) {
        picture.bytes[cell * 2] = ' ';
        picture.bytes[cell * 2 + 1] = 0x07;
    }
    for (int column = 1; column <= console::kColumns; ++column)
        Glyph(picture, column, 3) = 'F';  // row 3 full, rows 4 and 5 empty
    const std::string ans = content_tool::FormatAnsi(picture, "x");
    const std::string body = ans.substr(0, ans.find('\x1a'));
    // Row 4 writes its blank first cell, so that a terminal that holds the cursor in column 80
    // wraps it there; row 5, under a row that did not fill, needs only its line end.
    EXPECT_NE(body.find("\r\n\r\n\x1b[0;37;40m" + std::string(80, 'F') + " \r\n\r\n"),
              std::string::npos);
}

// The fields every record shares, by offset; the rest is the kind's.
void ExpectSauceCommonFields(const std::string& sauce, const std::string& title) {
    EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
    EXPECT_EQ(sauce.substr(7, 35), title + std::string(35 - title.size(), ' '));
    EXPECT_EQ(sauce.substr(42, 20), "Nightjar" + std::string(12, ' '));
    EXPECT_EQ(sauce.substr(62, 20), "Quasar Art Xchange" + std::string(2, ' '));
    EXPECT_EQ(sauce.substr(82, 8), "19911019");
    EXPECT_EQ(sauce[104], 0);  // no comment lines
    const auto flags = static_cast<uint8_t>(sauce[105]);
    EXPECT_EQ(flags & 0x01, 0);         // blink, not iCE colours
    EXPECT_EQ((flags >> 1) & 0x03, 2);  // 9-dot letter spacing
    EXPECT_EQ((flags >> 3) & 0x03, 1);  // the PC's tall dots, stretched to its screen
    EXPECT_EQ(flags >> 5, 0);
    EXPECT_EQ(sauce.substr(106, 22), "IBM VGA" + std::string(15, '\0'));
}

TEST(AnsiExport, SauceRecordReadsBack) {
    const std::string ans = content_tool::FormatAnsi(content::CreditsPicture, "Credits");
    ASSERT_GT(ans.size(), 129u);
    const std::string sauce = ans.substr(ans.size() - 128);
    const size_t bodySize = ans.size() - 129;
    EXPECT_EQ(ans[bodySize], '\x1a');
    ExpectSauceCommonFields(sauce, "Credits");
    EXPECT_EQ(Le(sauce, 90, 4), bodySize);
    EXPECT_EQ(sauce[94], 1);           // data type: character
    EXPECT_EQ(sauce[95], 1);           // file type: ANSi
    EXPECT_EQ(Le(sauce, 96, 2), 80u);  // width in columns
    EXPECT_EQ(Le(sauce, 98, 2), 25u);  // height in rows
    EXPECT_EQ(Le(sauce, 100, 4), 0u);
}

TEST(BinExport, TheCellsThenASauceRecordOfBinaryText80Wide) {
    const std::string bin = content_tool::FormatBin(content::CreditsPicture, "Credits");
    ASSERT_EQ(bin.size(), 4000u + 1 + 128);
    EXPECT_EQ(bin.substr(0, 4000),
              std::string(reinterpret_cast<const char*>(content::CreditsPicture.bytes), 4000));
    EXPECT_EQ(bin[4000], '\x1a');
    const std::string sauce = bin.substr(4001);
    ExpectSauceCommonFields(sauce, "Credits");
    EXPECT_EQ(Le(sauce, 90, 4), 4000u);
    EXPECT_EQ(sauce[94], 5);          // data type: BinaryText
    EXPECT_EQ(sauce[95], 40);         // file type: half the width, 80 columns
    EXPECT_EQ(Le(sauce, 96, 4), 0u);  // no numbers of its own
    EXPECT_EQ(Le(sauce, 100, 4), 0u);
    EXPECT_EQ(content_tool::WithoutSauce(bin), bin.substr(0, 4000));
}

TEST(SauceTitle, ReadsAsATitleForEveryPicture) {
    const std::pair<std::string_view, std::string> cases[] = {
        {"MainMenuPicture", "The QAX Report #3: title screen"},
        {"ReviewFramePicture1", "Review frame: D/Generation"},
        {"ReviewFramePicture7", "Review frame: Spellcasting 201"},
        {"ReviewFramePicture9", "Review frame: Destination: Mars"},
        {"NewsFramePicture", "News frame"},
        {"ApplicationFormPicture", "Distribution site application"},
        {"ReviewFramePicture10", "ReviewFramePicture10"},  // no such frame: left as it is
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(content_tool::SauceTitle(name), title) << name;
    for (std::string_view name : content_tool::kCatalogueNames) {
        const std::string title = content_tool::SauceTitle(name);
        EXPECT_NE(title, name);
        EXPECT_LE(title.size(), 35u) << title;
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
    const std::string withSauce = content_tool::FormatBin(picture, "Credits");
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
