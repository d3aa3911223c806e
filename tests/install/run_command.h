// Runs a command to its end and gathers what it wrote, for the install and package tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace install_test {

struct CommandResult {
    bool started;  // false: the command could not be executed
    int exitCode;  // -1 if it did not exit normally
    std::string out, err;
};

// argv[0] is searched in PATH. environment is added to (or replaces in) the test's own.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& environment = {},
                         const std::string& stdoutPath = "");

// A new empty folder under TMPDIR (or /tmp), removed with everything in it when this goes.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
bool IsFile(const std::string& path);

}  // namespace install_test
