// The systemd units as an install leaves them, read by systemd's own checker: they load (every
// directive known, the programs they start there and executable, their man pages there), and the
// services' sandbox rates 3.0 or better on systemd-analyze security's scale of 0 (safe) to 10
// (exposed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/install/run_command.h"

namespace {

using install_test::RunCommand;

bool HaveSystemdAnalyze() {
    return RunCommand({"systemd-analyze", "--version"}).exitCode == 0;
}

// A real install to a prefix of its own, so that the units name programs that are there.
class InstalledUnits : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveSystemdAnalyze()) GTEST_SKIP() << "systemd-analyze is not installed";
        const auto installed = RunCommand({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix",
                                           prefix_.Path(), "--component", "qax-report"});
        ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    }
    std::string Unit(const std::string& name) const {
        return prefix_.Path() + "/lib/systemd/system/" + name;
    }
    install_test::TemporaryFolder prefix_;
};

TEST_F(InstalledUnits, VerifyFindsNothingWrong) {
    for (const char* unit : {"qax-issueview.socket", "qax-issueview@.service", "qax-siteapp.socket",
                             "qax-siteapp@.service"}) {
        // Their Documentation= man pages are looked up too: this install's own.
        const auto verified = RunCommand({"systemd-analyze", "verify", Unit(unit)},
                                         {{"MANPATH", prefix_.Path() + "/share/man"}});
        EXPECT_EQ(verified.exitCode, 0) << unit << "\n" << verified.out << verified.err;
        EXPECT_EQ(verified.err, "") << unit;
    }
}

TEST_F(InstalledUnits, ServicesRateThreeOrBetter) {
    for (const char* unit : {"qax-issueview@.service", "qax-siteapp@.service"}) {
        const auto rated =
            RunCommand({"systemd-analyze", "security", "--offline=yes", "--no-pager", Unit(unit)});
        ASSERT_EQ(rated.exitCode, 0) << unit << "\n" << rated.out << rated.err;
        const std::string marker = "Overall exposure level for ";
        const size_t at = rated.out.find(marker);
        ASSERT_NE(at, std::string::npos) << rated.out;
        const size_t colon = rated.out.find(": ", at);
        ASSERT_NE(colon, std::string::npos) << rated.out;
        const double exposure = std::strtod(rated.out.c_str() + colon + 2, nullptr);
        EXPECT_LE(exposure, 3.0) << unit << "\n" << rated.out;
    }
}

}  // namespace
