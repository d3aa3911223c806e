// The man pages as man-db shows them: no warning from man or groff, every section there, and a
// NAME line that whatis and apropos can read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/install/run_command.h"

namespace {

using install_test::RunCommand;

// Runs man and lexgrog on the gzipped pages in MAN_PAGE_DIR and searches their output for expected
// text. The tests take their pages from kPages, whose sections drive the rendering test, while the
// test of named keys and variables pairs its own table with kPages by index, so the order of the
// pages matters there.
struct Page {
    std::string name;
    std::vector<std::string> sections;
};

// Must stay above kPages, which copies it: globals in one source file are initialised from top to
// bottom.
const std::vector<std::string> kCommonSections = {
    "NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "EXIT STATUS", "EXAMPLES", "SEE ALSO"};

// Takes the list by value, so the extra section goes into a copy and kCommonSections stays as it
// is.
std::vector<std::string> With(std::vector<std::string> sections, const std::string& extra) {
    sections.push_back(extra);
    return sections;
}

const Page kPages[] = {{"issueview", kCommonSections}, {"siteapp", With(kCommonSections, "FILES")}};

TEST(ManPages, RenderWithoutAWarningInEveryLocale) {
    for (const Page& page : kPages) {
        for (const char* locale : {"C.UTF-8", "C"}) {
            const std::string path = std::string(MAN_PAGE_DIR) + "/" + page.name + ".1.gz";
            SCOPED_TRACE(path + " " + locale);
            const auto result = RunCommand({"man", "--warnings=all", "-l", path},
                                           {{"LC_ALL", locale}, {"MANWIDTH", "80"}});
            ASSERT_TRUE(result.started) << "man-db is needed (sh tools/ensure-deps.sh test)";
            EXPECT_EQ(result.exitCode, 0);
            // Warnings go to standard error and need not change the exit code, so it has to be
            // empty as well.
            EXPECT_EQ(result.err, "");
            // The newline on both sides asks for a heading alone on its line at the left margin;
            // the same word inside a sentence or an indented line does not count.
            for (const std::string& section : page.sections)
                EXPECT_NE(result.out.find("\n" + section + "\n"), std::string::npos)
                    << section << " missing from\n"
                    << result.out;
        }
    }
}

TEST(ManPages, KeysEnvironmentAndExitStatusesAreNamed) {
    const std::vector<std::string> common = {
        "Enter",     "Esc",          "Ctrl-\\", "80 columns and 25 rows",
        "ESCDELAY",  "QAX_PROBE_MS", "LANG",    "TERM",
        "COLORTERM", "255",          "--help",  "--version"};
    const std::vector<std::string> variables = {"QAX_TERMINAL_FEATURES", "QAX_IDLE_SECONDS",
                                                "QAX_DIALECT"};
    // own[i] belongs to kPages[i]: the first row is for issueview, the second for siteapp. A page
    // added to kPages needs a row here and a higher loop bound.
    const std::vector<std::string> own[] = {
        {"PgUp", "Home", "| issueview"},
        {"XXXsite.qax", "A_Bsite.qax", "Runtime error NNN", "101", "160", "| siteapp"}};
    for (int i = 0; i < 2; ++i) {
        const Page& page = kPages[i];
        const std::string path = std::string(MAN_PAGE_DIR) + "/" + page.name + ".1.gz";
        // At 200 columns a phrase such as "80 columns and 25 rows" is less likely to be split by a
        // line break, which the plain search below would miss.
        const auto result = RunCommand({"man", "-l", path}, {{"LC_ALL", "C"}, {"MANWIDTH", "200"}});
        std::vector<std::string> wanted = common;
        wanted.insert(wanted.end(), variables.begin(), variables.end());
        wanted.insert(wanted.end(), own[i].begin(), own[i].end());
        for (const std::string& text : wanted)
            EXPECT_NE(result.out.find(text), std::string::npos) << page.name << ": " << text;
    }
}

TEST(ManPages, NameLineReadsForWhatis) {
    for (const Page& page : kPages) {
        const std::string path = std::string(MAN_PAGE_DIR) + "/" + page.name + ".1.gz";
        const auto result = RunCommand({"lexgrog", path});
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The opening quote is part of the search, so the name has to come first in the quoted
        // text lexgrog prints.
        EXPECT_NE(result.out.find("\"" + page.name + " - The QAX Report"), std::string::npos)
            << result.out;
    }
}

}  // namespace
