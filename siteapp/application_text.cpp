/*
 * Cuts the text into lines that stay views into the caller's buffer, which must outlive the
 * result. A failure returns at once, with the fields of the earlier lines already filled.
 */
#include "siteapp/application_text.h"

#include "siteapp/answers.h"

namespace siteapp {
namespace {

constexpr int kLines = kAnswerCount + 1;

bool IsDate(std::string_view line) {
    int slashes = 0;
    for (char c : line) {
        if (c == '/')
            ++slashes;
        else if (c < '0' || c > '9')
            return false;
    }
    return slashes == 2 && line.size() >= 5;
}

}  // namespace

int ReadApplicationText(std::string_view text, ApplicationText& application) {
    for (int line = 1; line <= kLines; ++line) {
        const size_t end = text.find('\n');
        // A line needs its LF even at the end of the text: a file cut short inside answer 23 gives
        // 24.
        if (end == std::string_view::npos) return line;
        std::string_view value = text.substr(0, end);
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        text.remove_prefix(end + 1);
        if (value.size() > static_cast<size_t>(kAnswerMax) || value.find('\r') != value.npos)
            return line;
        if (line == 1) {
            if (!IsDate(value)) return line;
            application.date = value;
        } else {
            application.answers[line - 2] = value;
        }
    }
    // Even one byte after the last answer's LF gives 25.
    return text.empty() ? 0 : kLines + 1;
}

}  // namespace siteapp
