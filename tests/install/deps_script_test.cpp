// tools/ensure-deps.sh against stand-in tools on PATH: each group asks for its own packages, a
// user installs them through sudo or, without sudo, gets the line to run as root, and a
// machine without apt gets the names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/install/run_command.h"

namespace {

using install_test::RunCommand;

struct Machine {
    bool apt;         // apt-get and dpkg-query there
    bool installed;   // dpkg-query reports every package installed
    bool root;        // id -u says 0
    bool buildTools;  // cmake, c++ and make there
    bool sudo;        // sudo there (and it lets the user through)
};

// The texts in said and notSaid are plain substrings, looked for in stdout followed by stderr. An
// empty list adds no check, and the exit code is compared in every case.
struct Case {
    const char* what;
    Machine machine;
    std::vector<std::string> groups;
    int exitCode;
    std::vector<std::string> said;     // each in the output
    std::vector<std::string> notSaid;  // none in the output
};

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before chmod makes it executable and before anything runs it.
void Tool(const std::string& folder, const std::string& name, const std::string& body) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}

// The machine's flags are positional: apt, installed, root, buildTools, sudo. So {true, false,
// false, true, false} is a user with apt and build tools, but with packages missing and no sudo. A
// leading space in an expected text, as in " scdoc", pins the start of the package name.
const Case kCases[] = {
    {"make run as a user: the build group alone, through sudo",
     {true, false, false, true, true},
     {"build"},
     0,
     {"Installing with sudo: cmake ninja-build g++ make\n",
      "sudo DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 update -q\n",
      " install -y -q --no-install-recommends cmake ninja-build g++ make\n"},
     {"libgtest-dev", "libvterm-dev", "clang", "scdoc", "emscripten"}},
    {"make test as a user: test and web packages too",
     {true, false, false, true, true},
     {"build", "test", "web"},
     0,
     {"Installing with sudo: cmake ninja-build g++ make", " libgtest-dev", " libvterm-dev",
      " scdoc", " lintian", " clang-format", " emscripten", " chromium"},
     {}},
    {"a user without sudo: the line to run as root, no sudo in it",
     {true, false, false, true, false},
     {"build"},
     1,
     {"no sudo here. As root, run:\n  apt-get install -y cmake ninja-build g++ make\n"},
     {"sudo apt-get", "Installing"}},
    {"as root apt-get installs them",
     {true, false, true, true, false},
     {"man"},
     0,
     {"Installing: scdoc\n", " update -q\n", " install -y -q --no-install-recommends scdoc\n"},
     {"sudo"}},
    {"nothing missing: silent",
     {true, true, false, true, true},
     {"build", "test"},
     0,
     {},
     {"apt-get", "Missing"}},
    {"no apt, build tools there: the build goes on, silently",
     {false, false, false, true, true},
     {"build"},
     0,
     {},
     {"apt-get install", "dpkg"}},
    {"no apt: the other groups' packages are named",
     {false, false, false, true, true},
     {"build", "test"},
     0,
     {"no apt-get here", "libgtest-dev", "libvterm-dev"},
     {"sudo"}},
    {"no apt and no compiler or CMake: named, and the build stops",
     {false, false, false, false, false},
     {"build"},
     1,
     {"no apt-get", " cmake", "compiler", "ninja-or-make"},
     {"sudo"}},
    {"a group that does not exist",
     {true, true, false, true, true},
     {"nonsense"},
     2,
     {"no group 'nonsense'"},
     {}},
};

// Every case gets its own folder, so no tool is left over from the case before it.
TEST(EnsureDeps, EachGroupAsksForItsOwnPackagesInTheRightWay) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        install_test::TemporaryFolder bin;
        // What every machine has, and the stand-ins for what this one has.
        const std::string grep =
            install_test::IsFile("/usr/bin/grep") ? "/usr/bin/grep" : "/bin/grep";
        // PATH leads nowhere but to this folder, so the real grep has to be linked into it for the
        // script to find it.
        ASSERT_EQ(symlink(grep.c_str(), (bin.Path() + "/grep").c_str()), 0);
        // The answer is fixed, so the result does not depend on who runs the tests.
        Tool(bin.Path(), "id", c.machine.root ? "echo 0" : "echo 1000");
        if (c.machine.apt) {
            // It only echoes its arguments: nothing is installed, and the command line lands in
            // the output, where the expected texts can match it.
            Tool(bin.Path(), "apt-get", "echo apt-get \"$@\"");
            // One answer serves for every package: either the installed status, or a failure with
            // no output.
            Tool(bin.Path(), "dpkg-query",
                 c.machine.installed ? "printf 'install ok installed'" : "exit 1");
        }
        // It prints its command line without running it, so a line starting "sudo
        // DEBIAN_FRONTEND=" in the output comes from here.
        if (c.machine.sudo) Tool(bin.Path(), "sudo", "echo sudo \"$@\"");
        if (c.machine.buildTools)
            for (const char* tool : {"cmake", "c++", "make"})
                Tool(bin.Path(), tool, "exit 0");
        // The shell is named by its full path, since the PATH given below does not hold one.
        std::vector<std::string> argv = {"/bin/sh",
                                         std::string(SOURCE_DIR) + "/tools/ensure-deps.sh"};
        argv.insert(argv.end(), c.groups.begin(), c.groups.end());
        const auto result = RunCommand(argv, {{"PATH", bin.Path()}});
        const std::string said = result.out + result.err;
        EXPECT_EQ(result.exitCode, c.exitCode) << said;
        for (const std::string& text : c.said)
            EXPECT_NE(said.find(text), std::string::npos) << text << "\n" << said;
        for (const std::string& text : c.notSaid)
            EXPECT_EQ(said.find(text), std::string::npos) << text << "\n" << said;
    }
}

}  // namespace
