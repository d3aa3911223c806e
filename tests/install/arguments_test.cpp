// --help, --version and every other argument, on both real programs: exit codes and streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/install/run_command.h"

namespace {

using install_test::RunCommand;

// Gives an empty string for zero times. The longest case below uses it for 100 escapes of four
// characters each, 400 in all.
std::string Repeated(const std::string& piece, int times) {
    std::string out;
    while (times-- > 0)
        out += piece;
    return out;
}

struct Program {
    std::string name, path;
};

// The name is what each program must call itself in its messages; the path comes from the build as
// a macro.
const Program kPrograms[] = {{"issueview", ISSUEVIEW_PATH}, {"siteapp", SITEAPP_PATH}};

TEST(Arguments, HelpPrintsTheUsageKeysAndManPage) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const auto result = RunCommand({program.path, "--help"});
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        // rfind with position 0 can match only at the very start, so 0 means that the output
        // begins with this line and anything else gives npos.
        EXPECT_EQ(
            result.out.rfind(
                "Usage: " + program.name + " [--help | --version | --telnet | --door32 FILE]\n", 0),
            0u)
            << result.out;
        EXPECT_NE(result.out.find("Enter"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Esc"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("See " + program.name + "(1).\n"), std::string::npos);
        EXPECT_EQ(result.out.back(), '\n');
        // A usage that fits the 80 columns the programs need anyway.
        size_t lineStart = 0;
        // The length leaves out the newline: a line of exactly 80 characters passes, 81 fail.
        for (size_t end; (end = result.out.find('\n', lineStart)) != std::string::npos;
             lineStart = end + 1)
            EXPECT_LE(end - lineStart, 80u) << result.out.substr(lineStart, end - lineStart);
    }
}

TEST(Arguments, VersionPrintsTheNameAndVersion) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const auto result = RunCommand({program.path, "--version"});
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, 0);
        // The whole output is compared, so an extra line or a missing newline fails too.
        EXPECT_EQ(result.out, program.name + " " + ISSUE_VERSION + "\n");
        EXPECT_EQ(result.err, "");
    }
}

// The message names the first argument that cannot be accepted, not simply the first one: "--help
// x" names x, and so does "x --help". A repeated --telnet names its second use, and --door32 with
// no file after it names itself.
TEST(Arguments, AnythingElseIsOneLineOnStandardErrorAndExitCode2) {
    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // the argument the message names
    };
    // Expected texts are written as they must appear: the single byte 1Bh becomes the four
    // characters \x1b, while a typed backslash is doubled. The last case passes 150 escapes and
    // expects 100, so the cut is counted in bytes of input, not in characters of output.
    const Case cases[] = {
        {{"--helpx"}, "--helpx"},
        {{"-h"}, "-h"},
        {{"-V"}, "-V"},
        {{"help"}, "help"},
        {{""}, ""},
        {{"--"}, "--"},
        {{"--help", "x"}, "x"},
        {{"--version", "--help"}, "--help"},
        {{"x", "--help"}, "x"},
        {{"--HELP"}, "--HELP"},
        {{"--door32"}, "--door32"},
        {{"--telnet", "--telnet"}, "--telnet"},
        {{"--telnet", "--door32", "door32.sys"}, "--door32"},
        {{"--door32", "door32.sys", "x"}, "x"},
        // Echoed to a terminal: controls, C1 codes and bytes that are no UTF-8 made visible,
        // whole characters kept, a backslash doubled so that an escape reads one way.
        {{"\x1b[2J\x1b]0;owned\x07"}, "\\x1b[2J\\x1b]0;owned\\x07"},
        {{"a\tb\r\n"}, "a\\x09b\\x0d\\x0a"},
        {{"\x7f"}, "\\x7f"},
        {{"\xc2\x9b"
          "31m"},
         "\\xc2\\x9b"
         "31m"},
        {{"\x9b"
          "31m"},
         "\\x9b"
         "31m"},
        {{"\xc3(\xe2\x82"}, "\\xc3(\\xe2\\x82"},
        {{"Äbc \xe2\x95\x90 \xc2\xa0"}, "Äbc \xe2\x95\x90 \xc2\xa0"},
        {{"C:\\x1b"}, "C:\\\\x1b"},
        {{std::string(150, '\x1b')}, Repeated("\\x1b", 100)},
    };
    for (const Program& program : kPrograms) {
        for (const Case& c : cases) {
            // The program's own path goes first as argv[0]; the arguments of the case follow, an
            // empty string included.
            std::vector<std::string> argv = {program.path};
            argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
            SCOPED_TRACE(program.name + " " + (c.arguments.empty() ? "" : c.arguments[0]));
            const auto result = RunCommand(argv);
            ASSERT_TRUE(result.started);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.out, "");
            // Comparing all of standard error also proves that the message is a single line,
            // whatever line ends the argument held.
            EXPECT_EQ(result.err, program.name + ": unknown argument '" + c.named + "' (see " +
                                      program.name + " --help)\n");
        }
    }
}

// A full standard output is a failure, reported, not success.
TEST(Arguments, AnswerThatCannotBeWrittenIsAFailure) {
    for (const Program& program : kPrograms) {
        for (const char* argument : {"--help", "--version"}) {
            SCOPED_TRACE(program.name + " " + argument);
            // /dev/full opens normally but refuses every write with "no space left", so the
            // failure shows only when the answer is written or flushed.
            const auto result = RunCommand({program.path, argument}, {}, "/dev/full");
            ASSERT_TRUE(result.started);
            // 1 sets a failed write apart from the 2 of a wrong argument.
            EXPECT_EQ(result.exitCode, 1);
            // Only the start is compared; the reason after the colon is left open.
            EXPECT_EQ(result.err.rfind(program.name + ": cannot write to standard output: ", 0), 0u)
                << result.err;
        }
    }
}

}  // namespace
