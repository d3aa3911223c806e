// The cursor's shape in a real xterm on a virtual X display (xvfb-run): xterm is asked for its
// shape (DECRQSS of DECSCUSR) before the console probe runs, while it runs (stopped, so that the
// answer is not read as its keys) and after it has ended: the PC's blinking underline while it
// runs, xterm's own shape before and after. Skipped where xterm or xvfb-run is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Run inside xterm: asks the shape, runs the probe with its keys from the terminal it draws on (a
// script's background job would read /dev/null), asks while it is stopped, ends it with SIGTERM,
// asks again. The probe has drawn its screen once it sleeps in poll() with no timeout (x86-64's
// poll or ppoll), waiting for a key (its two descriptors: the terminal and the signals' pipe); each
// wait gives up after 30 s.
constexpr const char* kScript = R"sh(
ask() {
    stty raw -echo min 0 time 10
    printf '\033P$q q\033\\'
    dd bs=64 count=1 2>/dev/null >"$1"
    stty sane
}
state() {
    sed 's/.*) //' "/proc/$probe/stat" | cut -d' ' -f1
}
waiting_for_key() {
    read -r nr fds nfds timeout rest <"/proc/$probe/syscall" || return 1
    case "$nr $nfds $timeout" in
    "7 0x2 0xffffffff" | "7 0x2 0xffffffffffffffff" | "271 0x2 0x0") ;;  # poll's -1, ppoll's NULL
    *) return 1 ;;
    esac
}
until_true() {
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ $tries -lt 1500 ] || return 1
        sleep 0.02
    done
}
ask "$2/before"
"$1" <&1 & probe=$!
until_true waiting_for_key
kill -STOP $probe
until_true eval '[ "$(state)" = T ]'
ask "$2/during"
kill -CONT $probe
until_true eval '[ "$(state)" != T ]'
kill -TERM $probe
wait $probe
echo $? >"$2/status"
ask "$2/after"
)sh";

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(XtermCursor, ShapeGivenBackAsXtermHadIt) {
    if (!Have("xterm") || !Have("xvfb-run")) GTEST_SKIP() << "no xterm or xvfb-run";
    char pattern[] = "/tmp/xterm-cursor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    {
        std::ofstream script(dir + "/run.sh");
        script << kScript;
    }
    const std::string command = "timeout 60 xvfb-run -a xterm -geometry 80x25 -e sh " + dir +
                                "/run.sh " + CONSOLE_PROBE_PATH + " " + dir + " >/dev/null 2>&1";
    const int ran = std::system(command.c_str());
    const std::string before = ReadAll(dir + "/before"), after = ReadAll(dir + "/after");
    const std::string during = ReadAll(dir + "/during");
    const std::string status = ReadAll(dir + "/status");
    for (const char* name : {"run.sh", "before", "during", "after", "status"})
        unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
    if (before.empty()) GTEST_SKIP() << "xterm did not run here (" << ran << ")";
    // xterm's own cursor is a steady block, which it reports as shape 2.
    EXPECT_EQ(before, "\x1bP1$r2 q\x1b\\") << testing::PrintToString(before);
    EXPECT_EQ(during, "\x1bP1$r3 q\x1b\\") << testing::PrintToString(during);
    EXPECT_EQ(after, before) << testing::PrintToString(after);
    EXPECT_EQ(status, "255\n") << "the probe did not end by the break";
}

}  // namespace
