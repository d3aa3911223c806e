// The Debian package as CPack makes it for `make package`: its control fields, its contents,
// and its issueview run from a root it was unpacked into with dpkg -x. Lintian's verdict and
// the package's reproducibility are in package_build_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/install/installed_programs.h"
#include "tests/install/run_command.h"

namespace {

using install_test::RunCommand;

// Packs the existing build tree once and lets the fixture's tests question that one .deb, through
// dpkg-deb or by unpacking it into a temporary root. SetUpTestSuite leaves the path, the outcome
// and the log in static members, which SetUp checks before each test body. The source tarball
// tests do not use the fixture; they share a helper that runs CPack on the source configuration of
// whichever build folder it is given.
class Package : public ::testing::Test {
  protected:
    // GoogleTest calls this once, before the first test of the suite, and makes a new Package
    // object for each test, so what is kept here has to be static. A failure is only recorded, for
    // SetUp to report.
    static void SetUpTestSuite() {
        folder_ = new install_test::TemporaryFolder;
        const auto made =
            RunCommand({CPACK_COMMAND, "-G", "DEB", "--config",
                        std::string(BUILD_DIR) + "/CPackConfig.cmake", "-B", folder_->Path()});
        // The file name is worked out, not searched for: version 1.0 on amd64 would give
        // qax-report_1.0_amd64.deb. A package that comes out under another version or architecture
        // therefore counts as not made.
        deb_ = folder_->Path() + "/qax-report_" + ISSUE_VERSION + "_" + Architecture() + ".deb";
        made_ = made.exitCode == 0 && install_test::IsFile(deb_);
        log_ = made.out + made.err;
    }
    // Deleting the folder object removes the .deb with it, so deb_ names a file only while the
    // suite runs.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // A failed ASSERT in SetUp keeps the test body from running, so each test fails with CPack's
    // output instead of with errors about an absent file.
    void SetUp() override { ASSERT_TRUE(made_) << log_; }

    // The command ends its output with a newline, which would otherwise end up in the middle of
    // the file name. The check for empty comes first because back() on an empty string is
    // undefined.
    static std::string Architecture() {
        std::string arch = RunCommand({"dpkg", "--print-architecture"}).out;
        while (!arch.empty() && arch.back() == '\n')
            arch.pop_back();
        return arch;
    }
    // Reads deb_, so it is of use only after SetUpTestSuite. Only newlines at the end are cut;
    // those inside a value of several lines, such as Description, stay.
    static std::string Field(const std::string& name) {
        std::string value = RunCommand({"dpkg-deb", "--field", deb_, name}).out;
        while (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    }

    // A pointer, so that the folder is created when the suite starts and not during the
    // initialisation of globals.
    static install_test::TemporaryFolder* folder_;
    static std::string deb_, log_;
    static bool made_;
};

install_test::TemporaryFolder* Package::folder_ = nullptr;
std::string Package::deb_, Package::log_;
bool Package::made_ = false;

TEST_F(Package, ControlFieldsNameVersionMaintainerAndWorkedOutDependencies) {
    EXPECT_EQ(Field("Package"), "qax-report");
    EXPECT_EQ(Field("Version"), ISSUE_VERSION);
    EXPECT_EQ(Field("Architecture"), Architecture());
    EXPECT_EQ(Field("Section"), "misc");
    EXPECT_EQ(Field("Priority"), "optional");
    EXPECT_NE(Field("Maintainer").find('<'), std::string::npos) << Field("Maintainer");
    // dpkg-shlibdeps read these off the binaries: the C and C++ runtimes, with versions.
    const std::string depends = Field("Depends");
    // The opening bracket and >= are part of the search: a bare libc6 without a least version does
    // not pass.
    EXPECT_NE(depends.find("libc6 (>= "), std::string::npos) << depends;
    EXPECT_NE(depends.find("libstdc++6 (>= "), std::string::npos) << depends;
    const std::string description = Field("Description");
    // rfind with position 0 can match only at the start, so this asks that the value begin with
    // the summary line.
    EXPECT_EQ(description.rfind("1991 PC text-screen magazine issue and its site form\n", 0), 0u)
        << description;
    // The leading space is the one that continuation lines of a control field begin with.
    EXPECT_NE(description.find(" issueview shows the issue"), std::string::npos) << description;
    EXPECT_EQ(description.find("&apos;"), std::string::npos) << description;
}

TEST_F(Package, HoldsTheProgramsManPagesAndDocumentation) {
    const std::string contents = RunCommand({"dpkg-deb", "--contents", deb_}).out;
    // The listing gives one entry a line with the path last, so the newline added to each path
    // keeps it from matching the beginning of a longer name.
    for (const char* path :
         {"./usr/bin/issueview", "./usr/bin/siteapp", "./usr/share/man/man1/issueview.1.gz",
          "./usr/share/man/man1/siteapp.1.gz", "./usr/share/doc/qax-report/README.md",
          "./usr/share/doc/qax-report/copyright", "./usr/share/doc/qax-report/changelog.gz",
          "./usr/share/doc/qax-report/examples/qax-report.inetd",
          "./usr/lib/systemd/system/qax-issueview.socket",
          "./usr/lib/systemd/system/qax-issueview@.service",
          "./usr/lib/systemd/system/qax-siteapp.socket",
          "./usr/lib/systemd/system/qax-siteapp@.service"})
        EXPECT_NE(contents.find(std::string(path) + "\n"), std::string::npos) << path << "\n"
                                                                              << contents;
    EXPECT_NE(contents.find("-rwxr-xr-x root/root"), std::string::npos) << contents;
    EXPECT_EQ(contents.find("/usr/local"), std::string::npos) << contents;
}

// The units and inetd lines are shipped for a sysop to turn on: nothing under /etc, no maintainer
// script that would enable or start a unit, and every program path the package's own.
TEST_F(Package, ShipsTheServiceFilesNotEnabledWithThePackagesPaths) {
    const std::string contents = RunCommand({"dpkg-deb", "--contents", deb_}).out;
    EXPECT_EQ(contents.find(" ./etc/"), std::string::npos) << contents;
    // The control archive goes through tar, which lists the names of its members, so a maintainer
    // script would show up by name.
    const std::string control =
        RunCommand({"sh", "-c", "dpkg-deb --ctrl-tarfile '" + deb_ + "' | tar -t"}).out;
    for (const char* script : {"postinst", "prerm", "postrm", "preinst"})
        EXPECT_EQ(control.find(script), std::string::npos) << control;
    install_test::TemporaryFolder root;
    // dpkg -x only unpacks the files: it runs no maintainer script and does not register the
    // package on the machine.
    ASSERT_EQ(RunCommand({"dpkg", "-x", deb_, root.Path()}).exitCode, 0);
    const std::string units = root.Path() + "/usr/lib/systemd/system/";
    EXPECT_NE(install_test::ReadFile(units + "qax-issueview@.service")
                  .find("\nExecStart=/usr/bin/issueview --telnet\n"),
              std::string::npos);
    EXPECT_NE(install_test::ReadFile(units + "qax-siteapp@.service")
                  .find("\nExecStart=/usr/bin/siteapp --telnet\n"),
              std::string::npos);
    EXPECT_NE(
        install_test::ReadFile(root.Path() + "/usr/share/doc/qax-report/examples/qax-report.inetd")
            .find("\n2323 stream tcp nowait.200 nobody /usr/bin/issueview issueview --telnet\n"),
        std::string::npos);
}

TEST_F(Package, UnpackedIntoARootItsProgramsRun) {
    install_test::TemporaryFolder root;
    const auto unpacked = RunCommand({"dpkg", "-x", deb_, root.Path()});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    install_test::ExpectProgramsRun(root.Path() + "/usr/bin");
    const auto version = RunCommand({root.Path() + "/usr/bin/issueview", "--version"});
    EXPECT_EQ(version.out, std::string("issueview ") + ISSUE_VERSION + "\n");
}

// The source tarball of `make package`: the tree as a clean clone has it, no build folder, no
// .git, from a checkout at any path. A dot in the path (a home such as /home/j.doe) must reach
// CPack's ignore list as a literal dot.
void ExpectTarballOfSourcesOnly(const std::string& buildDir) {
    install_test::TemporaryFolder folder;
    const auto made = RunCommand(
        {CPACK_COMMAND, "--config", buildDir + "/CPackSourceConfig.cmake", "-B", folder.Path()});
    const std::string tarball =
        folder.Path() + "/qax-report-" + std::string(ISSUE_VERSION) + ".tar.gz";
    ASSERT_TRUE(install_test::IsFile(tarball)) << made.out << made.err;
    // The newline put in front lets the first entry be matched like the others, as a whole line
    // between two newlines.
    const std::string listing = "\n" + RunCommand({"tar", "-tzf", tarball}).out;
    const std::string top = std::string("qax-report-") + ISSUE_VERSION + "/";
    for (const char* path : {"CMakeLists.txt", "Makefile", "README.md", "tools/ensure-deps.sh",
                             "docs/man/issueview.1.scd", "content/pictures/01_main_menu.pic",
                             "packaging/CMakeLists.txt"})
        EXPECT_NE(listing.find("\n" + top + path + "\n"), std::string::npos) << path;
    // The folders are looked for directly under the top folder. top loses its final slash because
    // each path brings its own: qax-report-1.0 and /build/ make qax-report-1.0/build/.
    for (const char* path :
         {"/build/", "/build-asan/", "/build-fuzz/", "/build-package/", "/.git/"})
        EXPECT_EQ(listing.find(top.substr(0, top.size() - 1) + path), std::string::npos) << path;
}

TEST(SourceTarball, HoldsTheSourcesAndNoBuildOrGitFolder) {
    ExpectTarballOfSourcesOnly(BUILD_DIR);
}

TEST(SourceTarball, FromACheckoutWhosePathHoldsADot) {
    install_test::TemporaryFolder folder;
    const std::string source = folder.Path() + "/j.doe/qax.report";
    // The copy leaves out the real .git and build folders, then makes a .git with an empty HEAD,
    // so that the tarball check has such a folder to find if it is not ignored.
    const std::string copy = "mkdir -p '" + source +
                             "/.git' && tar -C '" SOURCE_DIR
                             "' --exclude=./build* --exclude=./.git --exclude=node_modules -cf - . "
                             "| tar -C '" +
                             source + "' -xf - && touch '" + source + "/.git/HEAD'";
    ASSERT_EQ(RunCommand({"sh", "-c", copy}).exitCode, 0);
    // The build folder lies inside the copied source, so /build/ too is there to be left out.
    const auto configured = RunCommand({CMAKE_COMMAND, "-S", source, "-B", source + "/build",
                                        "-DISSUE_TESTS=OFF", "-DISSUE_BENCH=OFF"});
    ASSERT_EQ(configured.exitCode, 0) << configured.out << configured.err;
    // A backslash and a dot is no valid escape in a CMake string, so a path escaped once too
    // little would show up in this message.
    EXPECT_EQ(configured.err.find("Invalid escape"), std::string::npos) << configured.err;
    ExpectTarballOfSourcesOnly(source + "/build");
}

}  // namespace
