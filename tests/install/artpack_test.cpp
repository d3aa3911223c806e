// The art pack as `make artpack` leaves it: the zip's 8.3 names as unzip lists them, each .ANS
// read back with its SAUCE record and played through cat into an 80x25 terminal, each .BIN with
// its BinaryText record, the PNG renders, the FILE_ID.DIZ and the index.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437/cp437.h"
#include "tests/e2e/pty_screen.h"
#include "tests/install/run_command.h"

namespace {

using install_test::ReadFile;
using install_test::RunCommand;

// One picture a .pic source (the and the form).
size_t PictureCount() {
    // Starts at 1, so the pack must hold one picture more than there are .pic files: four files
    // give a count of 5.
    size_t count = 1;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/content/pictures"))
        count += entry.path().extension() == ".pic";
    return count;
}

// Reads a little-endian number by starting from its last, highest byte: A0 0F gives 0FA0h, which
// is 4000. The caller makes sure that at + count lies within bytes.
uint32_t Little(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Splits at \n only, so a \r before it stays on the line. A newline at the end of the text adds no
// empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string SauceTitle(const std::string& sauce) {
    // The title fills 35 bytes from offset 7, padded with spaces. For a title of spaces alone
    // find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is erased and the result
    // is empty.
    std::string title = sauce.substr(7, 35);
    title.erase(title.find_last_not_of(' ') + 1);
    return title;
}

// The art of an .ANS as a terminal in a UTF-8 locale wants it: every byte but the escape
// sequences and the line ends turned into its code page 437 glyph, every glyph kept (iconv's
// CP437 would turn 01h-1Fh into controls).
std::string ArtAsUtf8(const std::string& ans) {
    // Everything from the first end-of-file byte on is dropped, so the SAUCE record never reaches
    // the terminal.
    const std::string art = ans.substr(0, ans.find('\x1a'));
    std::string out;
    for (size_t i = 0; i < art.size(); ++i) {
        const auto byte = static_cast<uint8_t>(art[i]);
        if (byte == 0x1b) {
            // The search starts after ESC and [, and digits and semicolons are not in the set, so
            // it stops at the sequence's final letter. ESC [1;31m is copied whole, and i is left
            // on its m for the loop to step past.
            const size_t end = art.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
            out += art.substr(i, end + 1 - i);
            i = end;
        } else if (byte == '\r' || byte == '\n') {
            out += static_cast<char>(byte);
        } else {
            const console::Utf8Glyph& glyph = console::Cp437ToUtf8(byte);
            out.append(glyph.bytes, glyph.length);
        }
    }
    return out;
}

class ArtPack : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test's body from running, so the tests can rely on an
    // unpacked folder.
    void SetUp() override {
        const auto unzipped = RunCommand({"unzip", "-q", ARTPACK_PATH, "-d", folder_.Path()});
        ASSERT_TRUE(unzipped.started) << "unzip is needed (sh tools/ensure-deps.sh test)";
        ASSERT_EQ(unzipped.exitCode, 0) << unzipped.err;
    }
    std::string File(const std::string& name) const {
        return ReadFile(folder_.Path() + "/" + name);
    }

    // GoogleTest builds a new fixture for each test, so each one unpacks the zip into a folder of
    // its own.
    install_test::TemporaryFolder folder_;
};

// Every picture by its 8.3 name, in the zip's order.
std::vector<std::string> PictureNames() {
    // Names come from the zip's listing, not the folder, as directory order is unspecified. The
    // size check keeps size() - 4 from wrapping on short entries.
    std::vector<std::string> names;
    for (const std::string& entry : Lines(RunCommand({"unzip", "-Z1", ARTPACK_PATH}).out))
        if (entry.size() > 4 && entry.substr(entry.size() - 4) == ".ANS")
            names.push_back(entry.substr(0, entry.size() - 4));
    return names;
}

TEST_F(ArtPack, ListsTheDizTheIndexAndEveryPictureThreeWaysIn83Names) {
    const std::vector<std::string> names = PictureNames();
    // Without this count an empty pack would pass the loops over the names, here and in the other
    // tests.
    EXPECT_EQ(names.size(), PictureCount());
    std::vector<std::string> expected = {"FILE_ID.DIZ", "INDEX.TXT"};
    for (const std::string& name : names) {
        EXPECT_TRUE(std::regex_match(name, std::regex("[0-9A-Z]{1,8}"))) << name;
        for (const char* kind : {".ANS", ".BIN", ".PNG"})
            expected.push_back(name + kind);
    }
    // Comparing the whole list fixes the order as well, the two text files and then .ANS, .BIN and
    // .PNG of each picture, and allows no further entry.
    EXPECT_EQ(Lines(RunCommand({"unzip", "-Z1", ARTPACK_PATH}).out), expected);
}

TEST_F(ArtPack, EveryAnsAndBinReadsBackWithItsSauceRecord) {
    const std::string index = File("INDEX.TXT");
    for (const std::string& name : PictureNames()) {
        SCOPED_TRACE(name);
        const std::string ans = File(name + ".ANS");
        // Leaves at least one byte of art beside the end-of-file byte and the record, and keeps
        // size() - 128 from wrapping.
        ASSERT_GT(ans.size(), 129u);
        const std::string sauce = ans.substr(ans.size() - 128);
        EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
        const uint32_t fileSize = Little(sauce, 90, 4);
        // Byte 104 counts the comment lines. Each takes 64 bytes after a 5-byte mark, so two would
        // add 5 + 128 = 133 bytes.
        const int comments = static_cast<uint8_t>(sauce[104]);
        // The art, an end-of-file byte, any comment block, then the record.
        const size_t commentBytes = comments > 0 ? 5 + 64 * comments : 0;
        // Fatal, because the next check uses fileSize, a number read from the file, as an index.
        ASSERT_EQ(fileSize + 1 + commentBytes + 128, ans.size());
        EXPECT_EQ(ans[fileSize], '\x1a');
        // The first 1Ah must be the one that ends the art: an earlier one would cut the picture
        // short in ArtAsUtf8 and in viewers that stop there.
        EXPECT_EQ(ans.find('\x1a'), fileSize) << "no end-of-file byte inside the art";
        EXPECT_NE(ans.find("\x1b["), std::string::npos) << "the art sets its colours";
        EXPECT_EQ(sauce[94], 1) << "data type: character";
        EXPECT_EQ(sauce[95], 1) << "file type: ANSi";
        EXPECT_EQ(Little(sauce, 96, 2), 80u) << "width";
        EXPECT_EQ(Little(sauce, 98, 2), 25u) << "height";
        const std::string title = SauceTitle(sauce);
        EXPECT_FALSE(title.empty());
        EXPECT_EQ(title.find("Picture"), std::string::npos) << "a title, not a program's name";
        EXPECT_EQ(sauce.substr(42, 20), "Nightjar" + std::string(12, ' ')) << "author";
        EXPECT_EQ(sauce.substr(62, 20), "Quasar Art Xchange  ") << "group";

        const std::string bin = File(name + ".BIN");
        // Each cell is a character byte and an attribute byte: 80 x 25 x 2 = 4000.
        ASSERT_EQ(bin.size(), 4000u + 1 + 128) << "80x25 cells, EOF, SAUCE";
        const std::string binSauce = bin.substr(4001);
        EXPECT_EQ(binSauce.substr(0, 7), "SAUCE00");
        EXPECT_EQ(Little(binSauce, 90, 4), 4000u);
        EXPECT_EQ(binSauce[94], 5) << "data type: BinaryText";
        EXPECT_EQ(binSauce[95], 40) << "file type: half the width, 80 columns";
        EXPECT_EQ(SauceTitle(binSauce), title);
        for (const char* kind : {".ANS", ".BIN", ".PNG"}) {
            // The line ends on both sides tie the match to one whole index line, and the backslash
            // makes the dot of the extension literal. The group takes what follows the size and
            // two spaces, which must be the title in the SAUCE record.
            const std::regex line("\r\n" + name + "\\" + kind + " +[0-9]+  (.*)\r\n");
            std::smatch found;
            ASSERT_TRUE(std::regex_search(index, found, line)) << kind << "\n" << index;
            EXPECT_EQ(found[1], title) << kind;
        }
    }
}

// What `cat` shows in an 80-column xterm-class terminal, read back through libvterm, is the
// .BIN cell for cell: every row in its place (a full row above an empty one included), every
// glyph, and its colours, bold as the bright half of the foreground as art viewers take it.
TEST_F(ArtPack, EveryAnsCatIntoAnXtermClassScreenShowsItsBin) {
    // Bytes that viewers act on go out as spaces in the .ANS; a space shows only its background.
    const std::string actedOn("\x00\x09\x0A\x0D\x1A\x1B", 6);
    for (const std::string& name : PictureNames()) {
        SCOPED_TRACE(name);
        const std::string utf8 = folder_.Path() + "/" + name + ".utf8";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before cat opens it.
        std::ofstream(utf8, std::ios::binary) << ArtAsUtf8(File(name + ".ANS"));
        e2e::PtyScreen screen(80, 25);
        ASSERT_TRUE(screen.Start("/bin/cat", {"cat", utf8})) << screen.Error();
        const e2e::ExitStatus status = screen.WaitExit();
        ASSERT_TRUE(status.exited && status.code == 0);
        // A line end too many after the full last row would scroll the picture up by one, which
        // this catches before the cells are compared.
        EXPECT_EQ(screen.LinesScrolledOff(), 0);
        const std::string bin = File(name + ".BIN");
        int differing = 0;
        // Stops after five differing cells, as one shifted row would otherwise report hundreds,
        // each with the whole screen.
        for (int cell = 0; cell < 2000 && differing < 5; ++cell) {
            // Screen positions count from 1: cell 81 is column 2 of row 2.
            const int column = cell % 80 + 1, row = cell / 80 + 1;
            auto glyph = static_cast<uint8_t>(bin[cell * 2]);
            if (actedOn.find(static_cast<char>(glyph)) != std::string::npos) glyph = ' ';
            // The low four bits are the foreground and the high four the background: 1Fh is 15 on
            // 1.
            const auto attribute = static_cast<uint8_t>(bin[cell * 2 + 1]);
            const e2e::Cell shown = screen.CellAt(column, row);
            // The art may leave black to the terminal's default, so a default background counts as
            // 0.
            const int background = shown.background.isDefault ? 0 : e2e::PcColour(shown.background);
            int foreground = e2e::PcColour(shown.foreground);
            // Bold with colour 7 is compared as 15; a colour that is already bright stays as it
            // is.
            if (shown.bold && foreground >= 0 && foreground < 8) foreground += 8;
            // A blank shows no foreground, so a difference there is not counted, but its
            // background must still match.
            const bool blank = console::Cp437ToUnicode(glyph) == U' ';
            const bool same = shown.glyph == console::Cp437ToUnicode(glyph) &&
                              background == attribute >> 4 &&
                              (blank || foreground == (attribute & 15));
            if (!same) {
                ++differing;
                ADD_FAILURE() << "cell (" << column << ", " << row << "): shows U+" << std::hex
                              << shown.glyph << " colours " << std::dec << foreground << " on "
                              << background << ", the .BIN has " << int(glyph) << " in " << std::hex
                              << int(attribute) << "\n"
                              << screen.ScreenText();
            }
        }
    }
}

TEST_F(ArtPack, EveryPngIsTheScreenAsTheVgaShowedIt) {
    for (const std::string& name : PictureNames()) {
        SCOPED_TRACE(name);
        const std::string png = File(name + ".PNG");
        // The checks below read up to byte 23: the signature, the length and name of the first
        // chunk, then width at 16 and height at 20.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        // PNG stores its numbers with the highest byte first: 00 00 02 D0 is 720. The top byte is
        // widened to unsigned before the shift, as a set high bit would not fit a signed int.
        const auto big = [&](size_t at) {
            return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 |
                   static_cast<uint8_t>(png[at + 1]) << 16 |
                   static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]);
        };
        EXPECT_EQ(big(16), 720u) << "80 cells of 9 dots across";
        EXPECT_EQ(big(20), 400u) << "25 rows of 16 down";
    }
}

TEST_F(ArtPack, FileIdDizFitsWhereBoardsShowIt) {
    const std::string diz = File("FILE_ID.DIZ");
    const std::vector<std::string> lines = Lines(diz);
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 10u);
    // Each line is copied, so that its \r can be removed before the length and the characters are
    // checked.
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
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
        const std::string name = entry.path().filename().string();
        // The index is not expected to list itself.
        if (name == "INDEX.TXT" || entry.path().extension() == ".utf8") continue;
        // The newline before and the space after make the whole name match, so B.ANS is not found
        // inside AB.ANS.
        const size_t at = index.find("\n" + name + " ");
        ASSERT_NE(at, std::string::npos) << name;
        const std::string line = index.substr(at + 1, index.find('\n', at + 1) - at - 1);
        // The spaces around the size keep 400 from matching within 1400 or 4000.
        EXPECT_NE(line.find(" " + std::to_string(entry.file_size()) + "  "), std::string::npos)
            << line;
    }
}

}  // namespace
