// siteapp --list [DIR]: the applications kept under a working folder, newest first, one line
// each: the time kept (UTC), the board, the first SysOp, the path. A caller's is in its call's
// folder (YYMMDD-HHMMSS and a letter suffix), timed by the folder's name; a local run's stands
// in the folder itself, timed by its last change.
#pragma once

#include <ctime>
#include <string_view>

namespace siteapp {

// The time a call folder's name stands for (UTC), or -1 when the name is none.
std::time_t CallFolderTime(std::string_view name);
// An application's file name: the form's prefix and "site.qax".
bool IsApplicationName(std::string_view name);

// Returns the exit code: 0, 2 for a folder that cannot be read (one line on standard error), 1
// when standard output could not be written. A file that is no application is listed with its
// fault in place of the board and SysOp.
int ListApplications(const char* folder);

}  // namespace siteapp
