// Reading an application file from the disk for --show and --list.
#pragma once

#include <string_view>

#include "siteapp/application_text.h"

namespace siteapp {

// Why a file could not be read: 0, an errno value, or one of these.
constexpr int kNotRegularFile = -1;
constexpr int kTooLarge = -2;

struct LoadedApplication {
    char text[kApplicationFileMax];
    int length;
};

// path relative to the folder at directoryFd (AT_FDCWD: the current one). A FIFO or a device
// is refused without being opened for long: the open does not wait for a writer.
int LoadApplication(int directoryFd, const char* path, LoadedApplication& loaded);

// What the reason says, for an error line.
std::string_view LoadFailureText(int reason);

}  // namespace siteapp
