// The art pack as `make artpack` leaves it: the zip's files as unzip lists them, each .ans read
// back with its SAUCE record, the raw .bin and the PNG render of every picture, the FILE_ID.DIZ
// and the index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/install/run_command.h"

namespace {

using install_test::ReadFile;
using install_test::RunCommand;

// Every picture source, by stem: the in catalogue order, then the form.
std::vector<std::string> PictureStems() {
    std::vector<std::string> stems;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/content/pictures"))
        if (entry.path().extension() == ".pic") stems.push_back(entry.path().stem().string());
    std::sort(stems.begin(), stems.end());
    stems.push_back("form");
    return stems;
}

uint32_t Little(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ArtPack : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto unzipped = RunCommand({"unzip", "-q", ARTPACK_PATH, "-d", folder_.Path()});
        ASSERT_TRUE(unzipped.started) << "unzip is needed (sh tools/ensure-deps.sh test)";
        ASSERT_EQ(unzipped.exitCode, 0) << unzipped.err;
    }
    std::string File(const std::string& name) const {
        return ReadFile(folder_.Path() + "/" + name);
    }

    install_test::TemporaryFolder folder_;
};

TEST_F(ArtPack, ListsTheDizTheIndexAndEveryPictureThreeWays) {
    std::vector<std::string> expected = {"FILE_ID.DIZ", "INDEX.TXT"};
    for (const std::string& stem : PictureStems())
        for (const char* kind : {".ans", ".bin", ".png"})
            expected.push_back(stem + kind);
    EXPECT_EQ(Lines(RunCommand({"unzip", "-Z1", ARTPACK_PATH}).out), expected);
}

TEST_F(ArtPack, EveryAnsReadsBackWithItsSauceRecord) {
    const std::string index = File("INDEX.TXT");
    for (const std::string& stem : PictureStems()) {
        SCOPED_TRACE(stem);
        const std::string ans = File(stem + ".ans");
        ASSERT_GT(ans.size(), 129u);
        const std::string sauce = ans.substr(ans.size() - 128);
        EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
        const uint32_t fileSize = Little(sauce, 90, 4);
        const int comments = static_cast<uint8_t>(sauce[104]);
        // The art, an end-of-file byte, any comment block, then the record.
        const size_t commentBytes = comments > 0 ? 5 + 64 * comments : 0;
        ASSERT_EQ(fileSize + 1 + commentBytes + 128, ans.size());
        EXPECT_EQ(ans[fileSize], '\x1a');
        EXPECT_EQ(ans.find('\x1a'), fileSize) << "no end-of-file byte inside the art";
        EXPECT_NE(ans.find("\x1b["), std::string::npos) << "the art sets its colours";
        EXPECT_EQ(sauce[94], 1) << "data type: character";
        EXPECT_EQ(sauce[95], 1) << "file type: ANSi";
        EXPECT_EQ(Little(sauce, 96, 2), 80u) << "width";
        EXPECT_EQ(Little(sauce, 98, 2), 25u) << "height";
        std::string title = sauce.substr(7, 35);
        title.erase(title.find_last_not_of(' ') + 1);
        EXPECT_FALSE(title.empty());
        EXPECT_NE(index.find(stem + ".ans"), std::string::npos);
        EXPECT_NE(index.find("  " + title + "\r\n"), std::string::npos) << title << "\n" << index;
        const std::string date = sauce.substr(82, 8);
        EXPECT_EQ(date.find_first_not_of("0123456789"), std::string::npos) << date;
    }
}

TEST_F(ArtPack, EveryBinIsTheScreenAndEveryPngItsRender) {
    for (const std::string& stem : PictureStems()) {
        SCOPED_TRACE(stem);
        EXPECT_EQ(File(stem + ".bin").size(), 4000u) << "80x25 cells of character and attribute";
        const std::string png = File(stem + ".png");
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        const auto big = [&](size_t at) {
            return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 |
                   static_cast<uint8_t>(png[at + 1]) << 16 |
                   static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]);
        };
        // 80 cells of 8 or 9 dots across, 25 rows of 16 down.
        EXPECT_TRUE(big(16) == 640 || big(16) == 720) << big(16);
        EXPECT_EQ(big(20), 400u);
    }
}

TEST_F(ArtPack, FileIdDizFitsWhereBoardsShowIt) {
    const std::string diz = File("FILE_ID.DIZ");
    const std::vector<std::string> lines = Lines(diz);
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 10u);
    for (std::string line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_LE(line.size(), 45u) << line;
        for (char c : line)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    }
    EXPECT_NE(diz.find("QAX Report"), std::string::npos);
}

TEST_F(ArtPack, IndexNamesEveryFileWithItsSize) {
    const std::string index = File("INDEX.TXT");
    for (const std::string& stem : PictureStems()) {
        for (const char* kind : {".ans", ".bin", ".png"}) {
            const std::string name = stem + kind;
            const std::string size =
                std::to_string(std::filesystem::file_size(folder_.Path() + "/" + name));
            const size_t at = index.find("\n" + name + " ");
            ASSERT_NE(at, std::string::npos) << name;
            const std::string line = index.substr(at + 1, index.find('\n', at + 1) - at - 1);
            EXPECT_NE(line.find(" " + size), std::string::npos) << line;
        }
    }
}

}  // namespace
