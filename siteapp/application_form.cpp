// Runs the application form in its fixed order of steps.
#include "siteapp/application_form.h"

#include "console/connection.h"
#include "console/console.h"
#include "content/form_picture.h"
#include "siteapp/application_file.h"
#include "siteapp/closing_message.h"
#include "siteapp/file_name.h"
#include "siteapp/form_fields.h"

namespace siteapp {
namespace {

static_assert(console::kInputLineMax <= kAnswerMax, "a typed line is always a whole answer");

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

// The call log names the file as it is in the board's folder.
void NoteKeptPath(const CallFolderText& folder, const FileNameText& name) {
    char path[kCallFolderMax + 1 + sizeof name.text];
    size_t length = 0;
    for (std::string_view part :
         {View(folder), std::string_view(folder.length > 0 ? "/" : ""), View(name)}) {
        for (char c : part)
            if (length < sizeof path) path[length++] = c;
    }
    console::NoteKeptFile({path, length});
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
    NoteKeptPath(folder, name);
    ShowClosingMessage(folder, name);
    console::EndProgram(0);
}

}  // namespace siteapp
