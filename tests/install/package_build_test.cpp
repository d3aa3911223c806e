// The Debian package as `make package` builds it, built twice from scratch in the same place:
// the two are the same byte for byte (every time in them the last commit's, owners root), and
// lintian, pedantic and with its informational tags, finds nothing in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/install/run_command.h"

namespace {

using install_test::RunCommand;

// A new build tree of the programs with Debian's flags, built, and its .deb; the tree goes.
std::string BuildPackage(const std::string& work, const std::string& out) {
    const std::string tree = work + "/build-package";
    const auto configured =
        RunCommand({"sh", std::string(SOURCE_DIR) + "/tools/configure-package.sh", tree});
    EXPECT_EQ(configured.exitCode, 0) << configured.out << configured.err;
    const auto built = RunCommand({CMAKE_COMMAND, "--build", tree, "-j", "2"});
    EXPECT_EQ(built.exitCode, 0) << built.out << built.err;
    const auto packed = RunCommand(
        {CPACK_COMMAND, "-G", "DEB", "--config", tree + "/CPackConfig.cmake", "-B", out});
    EXPECT_EQ(packed.exitCode, 0) << packed.out << packed.err;
    std::filesystem::remove_all(tree);
    for (const auto& entry : std::filesystem::directory_iterator(out))
        if (entry.path().extension() == ".deb") return install_test::ReadFile(entry.path());
    ADD_FAILURE() << "no .deb in " << out << "\n" << packed.out;
    return "";
}

TEST(DebianPackage, BuiltTwiceIsTheSameAndLintianPedanticFindsNothing) {
    install_test::TemporaryFolder work;
    const std::string first = BuildPackage(work.Path(), work.Path() + "/first");
    ASSERT_FALSE(first.empty());
    const std::string second = BuildPackage(work.Path(), work.Path() + "/second");
    EXPECT_TRUE(first == second) << "the two builds differ (diffoscope shows where)";

    std::string deb;
    for (const auto& entry : std::filesystem::directory_iterator(work.Path() + "/first"))
        if (entry.path().extension() == ".deb") deb = entry.path();
    const auto verdict = RunCommand({"lintian", "--pedantic", "-I", deb});
    ASSERT_TRUE(verdict.started) << "lintian is needed (sh tools/ensure-deps.sh test)";
    EXPECT_EQ(verdict.exitCode, 0) << verdict.out << verdict.err;
    // Tags are lines "E: qax-report: ...", and so on for W, I, P and X; overridden ones are
    // left out.
    EXPECT_FALSE(std::regex_search(verdict.out, std::regex("(^|\n)[EWIPX]: "))) << verdict.out;
}

}  // namespace
