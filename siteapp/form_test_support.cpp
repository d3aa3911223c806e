// The temporary directories and headless runs the form's tests share.
#include "siteapp/form_test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "console/headless/headless.h"
#include "siteapp/application_file.h"
#include "siteapp/application_form.h"

namespace siteapp_test {
namespace {

// Removes a tree the tests made, making read-only parts writable first.
void RemoveTree(const std::string& path) {
    struct stat status {};
    // Uses lstat, so a symbolic link is unlinked itself and its target is left alone; a path that
    // is already gone is passed over.
    if (lstat(path.c_str(), &status) != 0) return;
    if (S_ISDIR(status.st_mode)) {
        // Removing entries needs write and search permission on the directory, so this comes
        // before the listing and the recursion.
        chmod(path.c_str(), 0700);
        for (const std::string& entry : DirectoryEntries(path))
            RemoveTree(path + "/" + entry);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

}  // namespace

void FormDirectoryTest::SetUp() {
    char former[PATH_MAX];
    ASSERT_NE(getcwd(former, sizeof former), nullptr);
    formerDirectory_ = former;
    const char* base = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X's in place, so the pattern is a mutable string and afterwards
    // holds the real path. An empty TMPDIR counts as unset.
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/siteapp-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    ASSERT_EQ(chdir(directory_.c_str()), 0);
    siteapp::FileCalls = siteapp::kPosixFileCalls;
}

void FormDirectoryTest::TearDown() {
    // The form holds breaks only around its commit point: whatever way it ended (a normal end,
    // a break, a failure), a later break must still reach the program.
    EXPECT_FALSE(console::headless::BreaksHeld()) << "breaks left held";
    siteapp::FileCalls = siteapp::kPosixFileCalls;
    // Leaves the directory before deleting it, which also lets a relative TMPDIR path resolve from
    // where SetUp resolved it.
    EXPECT_EQ(chdir(formerDirectory_.c_str()), 0);
    RemoveTree(directory_);
}

std::vector<std::string> AnswersWithBoardName(const std::string& boardName) {
    std::vector<std::string> answers(siteapp::kAnswerCount);
    answers[0] = boardName;
    return answers;
}

std::vector<std::string> NumberedAnswers() {
    std::vector<std::string> answers;
    for (int n = 1; n <= siteapp::kAnswerCount; ++n)
        answers.push_back("answer " + std::to_string(n));
    return answers;
}

int RunForm(const std::vector<std::string>& answers, console::CalendarDate date) {
    console::headless::Reset();
    console::headless::SetDate(date);
    // Queues all the typing before the program starts; an empty answer is a lone Enter.
    for (const std::string& answer : answers)
        console::headless::FeedKeys(answer + "\r");
    return console::headless::RunProgram(siteapp::RunApplicationForm);
}

std::string ExpectedFileBytes(const std::vector<std::string>& answers,
                              const std::string& dateLine) {
    std::string bytes = dateLine + "\r\n";
    for (const std::string& answer : answers)
        bytes += answer + "\r\n";
    return bytes;
}

std::vector<std::string> DirectoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    // A directory that cannot be opened gives the same empty list as one with no entries.
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order, so sorting lets tests compare the list with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // No value means the file could not be opened; an empty file gives an empty string instead.
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // The stream closes on return, so the bytes are handed to the system before the caller's next
    // step.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

}  // namespace siteapp_test
