// Runs the application form in its fixed order of steps.
#include "siteapp/application_form.h"

#include "console/connection.h"
#include "console/console.h"
#include "siteapp/application_file.h"
#include "siteapp/file_name.h"
#include "siteapp/form_fields.h"
#include "siteapp/form_picture.h"
#include "siteapp/headquarters_phone.h"

namespace siteapp {
namespace {

static_assert(console::kInputLineMax <= kAnswerMax, "a typed line is always a whole answer");

constexpr std::string_view kLineEnd = "\r\n";

// The form as a reader hears it: its name, and its title bar (the picture's own words, with the
// date) when it is new.
constexpr std::string_view kFormTitle = "Site application";
constexpr int16_t kTitleBarRow = 2;

void ReadAnswers(AnswerList& answers) {
    for (int index = 0; index < kAnswerCount; ++index) {
        const FormField& field = FormFieldTable[index];
        if (BeginsFieldGroup(index)) console::SetForeground(FieldColour(field));
        console::MoveCursor(field.column, field.row);
        console::ReportPlace({console::PlaceKind::Question,
                              kFormTitle,
                              field.label,
                              static_cast<int16_t>(index + 1),
                              kAnswerCount,
                              {},
                              kTitleBarRow,
                              kTitleBarRow,
                              console::PlaceNote::None});
        AnswerText& answer = answers[field.answer - 1];
        answer.length = static_cast<uint8_t>(console::ReadInputLine(answer.text));
    }
}

// A run that serves a caller (a telnet port, a board's door) keeps every call's file; a local run
// is the board's own operator, whose new application replaces the last.
bool ServesCaller() {
    return console::RequestedConnection.transport != console::Transport::kTerminal;
}

// The prefix shown is the one the file's name carries, so the user is told the name that is on
// the disk even where a typed character could not stand in it; a caller's folder stands before
// it, so that each caller is told which file is theirs.
void ShowClosingMessage(const CallFolderText& folder, const FileNameText& name) {
    console::WriteText(kLineEnd);  // the last Enter left the cursor on the form's bottom border
    console::SetForeground(kClosingColour);
    console::WriteText("Send your application (");
    if (folder.length > 0) {
        console::WriteText(View(folder));
        console::WriteText('/');
    }
    console::WriteText(NamePrefix(name));
    console::WriteText("SITE.QAX) to QAX WHQ at Cinder Hollow.");
    console::WriteText(kLineEnd);
    console::WriteText(HeadquartersPhone);
    console::WriteText(" or to any board that you receive this application.");
    console::WriteText(kLineEnd);
    console::WriteText("Include your latest creations in ZIPed form.");
    console::WriteText(kLineEnd);
}

}  // namespace

// The run's records live here; nothing survives the run but the file.
void RunApplicationForm() {
    console::StartConsole();
    // Over a file-size limit a write then fails with EFBIG, reported as a disk write error,
    // instead of the signal ending the program with a temporary left behind.
    console::FailWritesPastSizeLimit();
    const DateText DateStamp = FormDateStamp(console::GetCalendarDate());  // the one reading
    console::SetForeground(kDateColour);
    console::ShowPicture(ApplicationFormPicture);
    console::MoveCursor(kDateColumn, kDateRow);
    console::WriteText(View(DateStamp));
    AnswerList ApplicationAnswers;
    ReadAnswers(ApplicationAnswers);
    const PrefixText FilePrefix = CutFilePrefix(ApplicationAnswers[0]);
    const FileNameText name = FormApplicationFileName(FilePrefix);
    const CallFolderText folder =
        WriteApplicationFile(name, DateStamp, ApplicationAnswers, ServesCaller());
    ShowClosingMessage(folder, name);
    console::EndProgram(0);
}

}  // namespace siteapp
