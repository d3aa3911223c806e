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

// The pictures the README shows, as its Markdown names them (docs/NAME.png).
std::set<std::string> ReadmePictures() {
    const std::string readme = install_test::ReadFile(std::string(SOURCE_DIR) + "/README.md");
    std::set<std::string> pictures;
    for (size_t at = readme.find("]("); at != std::string::npos; at = readme.find("](", at + 1)) {
        const size_t end = readme.find(')', at);
        const std::string target = readme.substr(at + 2, end - at - 2);
        if (readme.rfind("![", at) > readme.rfind('\n', at) && target.rfind("docs/", 0) == 0)
            pictures.insert(target);
    }
    return pictures;
}

// Everything an install puts under /usr: the programs, their man pages, the documentation
// and every picture the README shows.
const std::set<std::string> kInstalled = [] {
    std::set<std::string> files = {
        "usr/bin/issueview",
        "usr/bin/siteapp",
        "usr/share/man/man1/issueview.1.gz",
        "usr/share/man/man1/siteapp.1.gz",
        "usr/share/doc/qax-report/README.md",
        "usr/share/doc/qax-report/copyright",
        "usr/share/doc/qax-report/changelog.gz",
        "usr/share/doc/qax-report/examples/qax-report.inetd",
        "usr/lib/systemd/system/qax-issueview.socket",
        "usr/lib/systemd/system/qax-issueview@.service",
        "usr/lib/systemd/system/qax-siteapp.socket",
        "usr/lib/systemd/system/qax-siteapp@.service",
    };
    for (const std::string& picture : ReadmePictures())
        files.insert("usr/share/doc/qax-report/" + picture);
    return files;
}();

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
    // The installed README shows no picture it lacks.
    EXPECT_FALSE(ReadmePictures().empty());
    for (const std::string& picture : ReadmePictures())
        EXPECT_TRUE(install_test::IsFile(destdir.Path() + "/usr/share/doc/qax-report/" + picture))
            << picture;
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

// The units and inetd lines start the programs where this install put them, whatever the prefix,
// and name no other copy.
TEST(Install, ServiceFilesStartTheProgramsThisInstallPutInPlace) {
    const struct {
        const char* prefix;
        const char* bin;
    } cases[] = {
        {"/usr", "/usr/bin"}, {"/usr/local", "/usr/local/bin"}, {"/opt/qax", "/opt/qax/bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        install_test::TemporaryFolder destdir;
        const auto installed = Install(destdir.Path(), c.prefix);
        ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
        const std::string root = destdir.Path() + c.prefix;
        const std::string bin = c.bin;
        const struct {
            const char* file;
            std::string line;
        } starts[] = {
            {"/lib/systemd/system/qax-issueview@.service",
             "\nExecStart=" + bin + "/issueview --telnet\n"},
            {"/lib/systemd/system/qax-siteapp@.service",
             "\nExecStart=" + bin + "/siteapp --telnet\n"},
            {"/share/doc/qax-report/examples/qax-report.inetd",
             "\n2323 stream tcp nowait.200 nobody " + bin + "/issueview issueview --telnet\n"},
            {"/share/doc/qax-report/examples/qax-report.inetd",
             "cd /var/lib/qax-siteapp && exec " + bin + "/siteapp --telnet\n"},
        };
        for (const auto& start : starts) {
            const std::string text = install_test::ReadFile(root + start.file);
            EXPECT_NE(text.find(start.line), std::string::npos) << start.file << "\n" << text;
            if (bin != "/usr/bin") {
                EXPECT_EQ(text.find("/usr/bin/"), std::string::npos) << start.file << "\n" << text;
            }
        }
        // Installed, not enabled: nothing under /etc, no wants link.
        EXPECT_FALSE(std::filesystem::exists(destdir.Path() + "/etc"));
    }
}

// Every file and folder under root (folders end in /), relative to it.
std::set<std::string> EntriesUnder(const std::string& root) {
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        entries.insert(std::filesystem::relative(entry.path(), root).string() +
                       (entry.is_directory() ? "/" : ""));
    return entries;
}

// The installed files under prefix (relative, no leading /) with every folder that holds them.
std::set<std::string> InstalledUnder(const std::string& prefix) {
    std::set<std::string> entries;
    for (const std::string& path : kInstalled) {
        std::string file = prefix + path.substr(3);
        entries.insert(file);
        for (size_t slash = file.find('/'); slash != std::string::npos;
             slash = file.find('/', slash + 1))
            entries.insert(file.substr(0, slash + 1));
    }
    return entries;
}

install_test::CommandResult MakeInstall(const char* action, const std::string& destdir,
                                        const std::string& prefix) {
    return RunCommand(
        {"sh", std::string(SOURCE_DIR) + "/tools/install.sh", action, BUILD_DIR, prefix},
        {{"DESTDIR", destdir}});
}

// make install and make uninstall as tools/install.sh runs them, to two places in turn: a
// /usr/local that already has folders and a man page of others, and a user's ~/.local that
// does not exist yet. Each uninstall removes that place's files and the folders its installs
// made, and leaves the other place and everything that was there before.
TEST(Install, TwoPrefixesInstalledAgainAndUninstalledEachLeaveWhatWasThere) {
    install_test::TemporaryFolder system, user;
    const std::string systemPrefix = "/usr/local", userPrefix = "/home/j.doe/.local";
    std::filesystem::create_directories(system.Path() + "/usr/local/bin");
    std::filesystem::create_directories(system.Path() + "/usr/local/share/man/man1");
    std::ofstream(system.Path() + "/usr/local/share/man/man1/other.1.gz") << "x";
    const std::set<std::string> systemBefore = EntriesUnder(system.Path());
    std::set<std::string> systemInstalled = InstalledUnder("usr/local");
    systemInstalled.insert(systemBefore.begin(), systemBefore.end());
    const std::set<std::string> userInstalled = InstalledUnder("home/j.doe/.local");

    struct Step {
        const char* action;
        bool toUser;        // else to the system place
        const char* slash;  // after the prefix: one place, however it is written
        int exitCode;
        bool systemHolds, userHolds;  // an install afterwards
    };
    const Step steps[] = {
        {"install", false, "", 0, true, false},   {"install", true, "", 0, true, true},
        {"install", false, "/", 0, true, true},   {"uninstall", false, "", 0, false, true},
        {"uninstall", true, "", 0, false, false}, {"uninstall", false, "", 1, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.action) + (step.toUser ? " to ~/.local" : " to /usr/local"));
        const auto result = MakeInstall(step.action, step.toUser ? user.Path() : system.Path(),
                                        (step.toUser ? userPrefix : systemPrefix) + step.slash);
        EXPECT_EQ(result.exitCode, step.exitCode) << result.out << result.err;
        EXPECT_EQ(EntriesUnder(system.Path()), step.systemHolds ? systemInstalled : systemBefore);
        EXPECT_EQ(EntriesUnder(user.Path()),
                  step.userHolds ? userInstalled : std::set<std::string>{});
    }
}

}  // namespace
