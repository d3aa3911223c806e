// siteapp --show FILE: one application as text, each answer under its question.
#pragma once

namespace siteapp {

// Returns the exit code: 0, 2 for a file that cannot be read or is no application (one line on
// standard error), 1 when standard output could not be written.
int ShowApplication(const char* path);

}  // namespace siteapp
