// The content_tool program itself: what `check` prints and returns, and `generate` refusing
// without leaving a file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/content/test_support.h"

namespace {

struct ToolRun {
    int status;
    std::string output;
};

ToolRun RunTool(const std::string& arguments) {
    const std::string command =
        std::string(CONTENT_TOOL_PATH) + " " + arguments + " 2>&1 </dev/null";
    ToolRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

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
    const std::string bad = folder.Write("05_terminator2.txt", "x\n" + std::string(14, '\n'));
    const ToolRun run = RunTool("check " + bad);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(bad + ":1:1: "), std::string::npos) << run.output;  // not blank
    EXPECT_NE(run.output.find(bad + ":15:1: the article has 15 lines"), std::string::npos)
        << run.output;
}

TEST(ContentToolCommand, CheckOfTheRealSourcesIsQuiet) {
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
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
}

TEST(ContentToolCommand, GenerateRefusesABrokenSource) {
    content_tool_test::ScratchFolder folder;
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
    std::filesystem::create_directory(folder.Path("02_game_reviews_menu.pic"));
    const ToolRun run = RunTool("check " + missing + " " + folder.Path("02_game_reviews_menu.pic"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(missing + ": cannot read the file"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("02_game_reviews_menu.pic: cannot read the file"), std::string::npos)
        << run.output;
}

TEST(ContentToolCommand, UnknownCommandShowsUsage) {
    const ToolRun run = RunTool("draw");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("usage:"), std::string::npos);
}

}  // namespace
