// Writes the closing message's three lines.
#include "siteapp/closing_message.h"

#include "console/console.h"
#include "siteapp/headquarters_phone.h"

namespace siteapp {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view kSendLead = "Send your application (";
constexpr std::string_view kSendEnd = "SITE.QAX) to QAX WHQ at Cinder Hollow.";
constexpr std::string_view kSendOn = " or to any board that you receive this application.";
constexpr std::string_view kInclude = "Include your latest creations in ZIPed form.";

constexpr std::string_view kKeptLead = "Your application (";
constexpr std::string_view kKeptEnd = ") was kept on this board.";
constexpr std::string_view kKeptSentOn = " is QAX WHQ at Cinder Hollow; the SysOp sends it on.";
constexpr std::string_view kUpload = "Upload your latest creations in ZIPed form.";

// The line must not reach the 80th column: a character written there wraps the cursor, and the
// line end after it would leave a blank row and push the form up one more.
constexpr size_t kLineRoom = 79;
static_assert(kSendLead.size() + kPrefixMax + kSendEnd.size() <= kLineRoom);
static_assert(kKeptLead.size() + kCallFolderMax + 1 + kPrefixMax + kFileNameEnd.size() +
                  kKeptEnd.size() <=
              kLineRoom);

void WriteLine(std::string_view text) {
    console::WriteText(text);
    console::WriteText(kLineEnd);
}

}  // namespace

// The prefix shown is the one the file's name carries, so the user is told the name that is on
// the disk even where a typed character could not stand in it. A caller is shown the path under
// the board's folder as it is there, the folder's name before the file's.
void ShowClosingMessage(const CallFolderText& folder, const FileNameText& name) {
    console::WriteText(kLineEnd);  // the last Enter left the cursor on the form's bottom border
    console::SetForeground(kClosingColour);
    if (folder.length == 0) {
        console::WriteText(kSendLead);
        console::WriteText(NamePrefix(name));
        WriteLine(kSendEnd);
        console::WriteText(HeadquartersPhone);
        WriteLine(kSendOn);
        WriteLine(kInclude);
        return;
    }
    console::WriteText(kKeptLead);
    console::WriteText(View(folder));
    console::WriteText('/');
    console::WriteText(NamePrefix(name));
    console::WriteText(kFileNameEnd);
    WriteLine(kKeptEnd);
    console::WriteText(HeadquartersPhone);
    WriteLine(kKeptSentOn);
    WriteLine(kUpload);
}

}  // namespace siteapp
