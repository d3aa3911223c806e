// What the form's tests share: a private temporary directory to run in, the form run headless
// with typed answers, and readers of the directory and its files.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace siteapp_test {

// Each test runs in a fresh directory of its own, made current for the test and removed after.
class FormDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    const std::string& Directory() const { return directory_; }

  private:
    std::string directory_;
    std::string formerDirectory_;
};

constexpr console::CalendarDate kFormDate{1991, 10, 19};

// The 23 answers all empty but the first.
std::vector<std::string> AnswersWithBoardName(const std::string& boardName);
// "answer 1" ... "answer 23".
std::vector<std::string> NumberedAnswers();

// Types each answer and Enter, then runs the form to its end; returns the exit code.
int RunForm(const std::vector<std::string>& answers, console::CalendarDate date = kFormDate);
// The bytes the form must write for these answers.
std::string ExpectedFileBytes(const std::vector<std::string>& answers,
                              const std::string& dateLine = "10/19/1991");

// Names in the current directory, "." and ".." left out, sorted.
std::vector<std::string> DirectoryEntries(const std::string& directory = ".");
std::optional<std::string> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace siteapp_test
