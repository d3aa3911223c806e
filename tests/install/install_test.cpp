// The install rules, as `make install` runs them: into a temporary DESTDIR, the programs, their
// man pages and the documentation land where GNUInstallDirs puts them, and the installed
// programs run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/install/installed_programs.h"
#include "tests/install/run_command.h"

namespace {

using install_test::RunCommand;

// Every file under root, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& root) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (!entry.is_directory())
            files.insert(std::filesystem::relative(entry.path(), root).string());
    return files;
}

const std::set<std::string> kInstalled = {
    "usr/bin/issueview",
    "usr/bin/siteapp",
    "usr/share/man/man1/issueview.1.gz",
    "usr/share/man/man1/siteapp.1.gz",
    "usr/share/doc/qax-report/README.md",
    "usr/share/doc/qax-report/copyright",
    "usr/share/doc/qax-report/changelog.gz",
};

// The build's own install rules, as `cmake --install` runs them for `make install`. Naming the
// component keeps the build's install_manifest.txt, which `make install` records, untouched.
install_test::CommandResult Install(const std::string& destdir, const std::string& prefix) {
    return RunCommand(
        {CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix, "--component", "qax-report"},
        {{"DESTDIR", destdir}});
}

TEST(Install, IntoDestdirPutsEveryFileInPlaceAndTheProgramsRun) {
    install_test::TemporaryFolder destdir;
    const auto installed = Install(destdir.Path(), "/usr");
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    EXPECT_EQ(FilesUnder(destdir.Path()), kInstalled);
    EXPECT_EQ(install_test::ReadFile(destdir.Path() + "/usr/share/doc/qax-report/README.md"),
              install_test::ReadFile(std::string(SOURCE_DIR) + "/README.md"));
    const auto mode = std::filesystem::status(destdir.Path() + "/usr/bin/issueview").permissions();
    EXPECT_NE(mode & std::filesystem::perms::others_exec, std::filesystem::perms::none);
    install_test::ExpectProgramsRun(destdir.Path() + "/usr/bin");
}

TEST(Install, HonoursAnotherPrefix) {
    install_test::TemporaryFolder destdir;
    const auto installed = Install(destdir.Path(), "/opt/qax");
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    std::set<std::string> expected;
    for (const std::string& path : kInstalled)
        expected.insert("opt/qax/" + path.substr(4));
    EXPECT_EQ(FilesUnder(destdir.Path()), expected);
}

// What `make uninstall` runs over the list `make install` kept: every installed file goes, and
// the package's own documentation folder, but no folder that others share.
TEST(Install, UninstallRemovesWhatWasInstalledAndNoSharedFolder) {
    install_test::TemporaryFolder destdir;
    ASSERT_EQ(Install(destdir.Path(), "/usr").exitCode, 0);
    const std::string list = destdir.Path() + "/installed-files.txt";
    {
        std::ofstream out(list);
        for (const std::string& path : kInstalled)
            out << destdir.Path() << "/" << path << "\n";
    }
    const std::string shared = destdir.Path() + "/usr/share/man/man1/other.1.gz";
    std::ofstream(shared) << "x";
    const auto removed = RunCommand({"sh", std::string(SOURCE_DIR) + "/tools/uninstall.sh", list});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(FilesUnder(destdir.Path() + "/usr"),
              std::set<std::string>{"share/man/man1/other.1.gz"});
    EXPECT_FALSE(std::filesystem::exists(destdir.Path() + "/usr/share/doc/qax-report"));
    EXPECT_TRUE(std::filesystem::is_directory(destdir.Path() + "/usr/bin"));
}

}  // namespace
