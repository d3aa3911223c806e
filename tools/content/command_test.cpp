// The content_tool program itself: what `check` prints and returns, `generate` refusing
// without leaving a file behind, and the exports from the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/content/render.h"
#include "tools/content/test_support.h"

namespace {

// Runs the built content_tool as a child process and checks its exit status, the text it prints
// and the files it leaves. RunTool gives back status and text together, and SourceFiles supplies
// the real sources as arguments, less one where a test needs a gap or puts in its own file. Files
// that the tests make go into a ScratchFolder. ReadPng decodes the renders so that their sizes and
// pixels can be compared.
struct ToolRun {
    int status;
    std::string output;
};

// Goes through the shell, with stderr joined to stdout so that one string holds all messages, and
// with empty input so that the tool cannot wait for any. Status -1 means that the pipe did not
// open or the tool did not exit normally, which no test takes for a refusal (1). Arguments are not
// quoted, so paths must hold no spaces.
ToolRun RunTool(const std::string& arguments) {
    const std::string command =
        std::string(CONTENT_TOOL_PATH) + " " + arguments + " 2>&1 </dev/null";
    ToolRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t got = 0;
    // Reads until the tool closes its end; closing the pipe sooner could cut off a tool that is
    // still writing.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so it has to be unpacked.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Every path gets a space in front, so the result can follow a command word or another path
// directly. An empty `except` matches no file and keeps them all.
std::string SourceFiles(const std::string& except = "") {
    std::string files;
    for (const char* folder : {"/content/pictures", "/content/articles"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(CONTENT_SOURCE_DIR) + folder)) {
            if (entry.path().filename() == except) continue;
            files += " " + entry.path().string();
        }
    }
    return files;
}

TEST(ContentToolCommand, CheckPrintsEveryProblemAndFails) {
    content_tool_test::ScratchFolder folder;
    // One line of text and 14 blank ones make 15 lines, which breaks two rules at once; a single
    // run must report both.
    const std::string bad = folder.Write("05_terminator2.txt", "x\n" + std::string(14, '\n'));
    const ToolRun run = RunTool("check " + bad);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(bad + ":1:1: "), std::string::npos) << run.output;  // not blank
    EXPECT_NE(run.output.find(bad + ":15:1: the article has 15 lines"), std::string::npos)
        << run.output;
}

TEST(ContentToolCommand, CheckOfTheRealSourcesIsQuiet) {
    // The form's source lies outside the two folders that SourceFiles lists, so it is added here.
    const ToolRun run =
        RunTool("check" + SourceFiles() + " " + CONTENT_SOURCE_DIR + "/siteapp/form.pic");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
}

TEST(ContentToolCommand, GenerateRefusesAnIncompleteIssueAndWritesNothing) {
    content_tool_test::ScratchFolder folder;
    const std::string out = folder.Path("issue_content.cpp");
    const ToolRun run = RunTool("generate issue " + out + SourceFiles("13_gsi_ehd_teac.txt"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("no source for article 13"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(out));
    // The .part name is checked too, so a half-written output would fail the test.
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
}

TEST(ContentToolCommand, GenerateRefusesABrokenSource) {
    content_tool_test::ScratchFolder folder;
    // The file keeps the real name because the article's number comes from it. The real source is
    // left out below, so this is the only one for article 5.
    const std::string bad = folder.Write("05_terminator2.txt", std::string(15, '\n'));
    const std::string out = folder.Path("issue_content.cpp");
    const ToolRun run =
        RunTool("generate issue " + out + SourceFiles("05_terminator2.txt") + " " + bad);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(bad + ":15:1:"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(ContentToolCommand, CheckRefusesWhatItCannotRead) {
    content_tool_test::ScratchFolder folder;
    const std::string missing = folder.Path("01_main_menu.pic");
    // A directory with a source's name exists but cannot be read as a file. Both messages are
    // expected, so the first failure must not end the run.
    std::filesystem::create_directory(folder.Path("02_game_reviews_menu.pic"));
    const ToolRun run = RunTool("check " + missing + " " + folder.Path("02_game_reviews_menu.pic"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(missing + ": cannot read the file"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("02_game_reviews_menu.pic: cannot read the file"), std::string::npos)
        << run.output;
}

// Failures are recorded with EXPECT, so the caller still gets an image and its own checks run on
// it.
content_tool::Image ReadPng(const std::string& path) {
    std::string png, error;
    content_tool::Image image;
    EXPECT_TRUE(content_tool::ReadFile(path, png)) << path;
    EXPECT_TRUE(content_tool::DecodePng(png, image, error)) << error;
    return image;
}

// The art pack's commands: a picture to .bin and .ans, and both a .pic and its .bin to PNG.
TEST(ContentToolCommand, ExportsAPictureAndRendersItsPicOrBin) {
    content_tool_test::ScratchFolder folder;
    const std::string pic = std::string(CONTENT_SOURCE_DIR) + "/content/pictures/14_credits.pic";
    const std::string bin = folder.Path("credits.bin");
    // ASSERT, because the renders below read this .bin.
    ASSERT_EQ(RunTool("bin " + pic + " " + bin).status, 0);
    ASSERT_EQ(RunTool("ans " + pic + " " + folder.Path("credits.ans")).status, 0);
    EXPECT_EQ(std::filesystem::file_size(bin), 4000u + 1 + 128);  // the cells, EOF, SAUCE

    ASSERT_EQ(RunTool("png " + pic + " " + folder.Path("pic.png")).status, 0);
    ASSERT_EQ(RunTool("png --dots 9 " + bin + " " + folder.Path("bin9.png")).status, 0);
    ASSERT_EQ(RunTool("png --dots 8 " + bin + " " + folder.Path("bin8.png")).status, 0);
    const content_tool::Image fromPic = ReadPng(folder.Path("pic.png"));
    const content_tool::Image nine = ReadPng(folder.Path("bin9.png"));
    EXPECT_EQ(fromPic.width, 720);  // 9 dots unless told otherwise
    EXPECT_EQ(fromPic.height, 400);
    // The .pic and its .bin must give the same dots, which shows that the export lost nothing
    // visible.
    EXPECT_TRUE(fromPic.pixels == nine.pixels);
    // 80 columns of 8 dots; the 720 above is 80 of 9.
    EXPECT_EQ(ReadPng(folder.Path("bin8.png")).width, 640);

    const ToolRun badDots = RunTool("png --dots 7 " + bin + " " + folder.Path("x.png"));
    EXPECT_EQ(badDots.status, 1);
    EXPECT_NE(badDots.output.find("8 or 9"), std::string::npos);
    // One byte short of a full screen.
    folder.Write("short.bin", std::string(3999, ' '));
    const ToolRun shortBin =
        RunTool("png " + folder.Path("short.bin") + " " + folder.Path("x.png"));
    EXPECT_EQ(shortBin.status, 1);
    EXPECT_NE(shortBin.output.find("4000 bytes"), std::string::npos);
    // Both refused runs name x.png, so this one check covers them.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("x.png")));
}

TEST(ContentToolCommand, UnknownCommandShowsUsage) {
    const ToolRun run = RunTool("draw");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("usage:"), std::string::npos);
}

}  // namespace
