// The form's closing message: where the application goes, under the form's last line.
#pragma once

#include "siteapp/call_folder.h"
#include "siteapp/file_name.h"

namespace siteapp {

constexpr int kClosingColour = 7;  // light grey

// A local run is told, in the 1991 words, to send its file; a caller (folder named) is told that
// the application was kept on this board, and where.
void ShowClosingMessage(const CallFolderText& folder, const FileNameText& name);

}  // namespace siteapp
