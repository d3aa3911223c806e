// What every installed copy of the programs must do in a pseudo-terminal, wherever it was put.
#pragma once

#include <string>

namespace install_test {

// bin is the folder holding issueview and siteapp. issueview shows the title screen and its
// main menu and ends with exit code 0 on Esc; siteapp takes 23 piped answers and writes its file.
void ExpectProgramsRun(const std::string& bin);

}  // namespace install_test
