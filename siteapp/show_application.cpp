/*
 * Prints one application file as its date and then each question with the answer below it. Loading
 * comes first and parsing only if that succeeds; a nonzero result from either ends in Refuse
 * before anything is sent to standard output. The text is then gathered in a PlainOutput, whose
 * last Flush decides between success and kWriteFailed.
 */
#include "siteapp/show_application.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "siteapp/application_load.h"
#include "siteapp/application_text.h"
#include "siteapp/plain_output.h"

namespace siteapp {
namespace {

constexpr int kRefused = 2;
constexpr int kWriteFailed = 1;
constexpr std::string_view kIndent = "    ";

int Refuse(const char* path, std::string_view what, int line = 0) {
    PlainOutput error{STDERR_FILENO};
    error.Add("siteapp: '");
    error.AddShownPath(path);
    error.Add("': ");
    error.Add(what);
    if (line > 0) {
        // Room for two digits, so a line number must stay below 100: 7 is made as "07" and shown
        // as "7", 24 is shown whole.
        char digits[4] = {static_cast<char>('0' + line / 10), static_cast<char>('0' + line % 10)};
        error.Add(" (line ");
        error.Add(line < 10 ? std::string_view(digits + 1, 1) : std::string_view(digits, 2));
        error.Add(")");
    }
    error.Add("\n");
    error.Flush();
    return kRefused;
}

}  // namespace

int ShowApplication(const char* path) {
    static LoadedApplication loaded;  // the program's one file, outside the stack
    const int reason = LoadApplication(AT_FDCWD, path, loaded);
    if (reason != 0) return Refuse(path, LoadFailureText(reason));
    ApplicationText application;
    const int badLine =
        ReadApplicationText({loaded.text, static_cast<size_t>(loaded.length)}, application);
    if (badLine != 0) return Refuse(path, "not an application file", badLine);
    PlainOutput out{STDOUT_FILENO};
    out.Add("Dated ");
    out.Add(application.date);
    out.Add("\n");
    for (const FormField& field : FormFieldTable) {
        out.Add(field.label);
        out.Add("\n");
        const std::string_view answer = application.answers[field.answer - 1];
        // An empty answer still gets its line, without the indent, so each question takes two
        // lines.
        if (!answer.empty()) {
            out.Add(kIndent);
            out.AddCp437(answer);
        }
        out.Add("\n");
    }
    if (out.Flush()) return 0;
    PlainOutput error{STDERR_FILENO};
    error.Add("siteapp: cannot write to standard output: ");
    error.Add(std::strerror(out.error));
    error.Add("\n");
    error.Flush();
    return kWriteFailed;
}

}  // namespace siteapp
