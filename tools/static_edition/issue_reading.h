// What the issue's pictures say in words, read from the places the pictures keep them: the
// title screen's date, a review frame's facts and scores, the introduction's welcome and the
// credits' crew, roles and boards.
#pragma once

#include <string>
#include <vector>

#include "console/screen_picture.h"
#include "tools/static_edition/screen_text.h"

namespace static_edition {

// "Issue #3 - 10/19/1991", under the title screen's logo.
std::string ReadIssueLine(const console::ScreenPicture& mainMenu);
// The date of that line, as 1991-10-19 for a <time> element; empty when it holds none.
std::string IsoDate(const std::string& issueLine);
// "The QAX Report #3", in a review frame's top border.
std::string ReadMagazineTitle(const console::ScreenPicture& reviewFrame);

struct ReviewFacts {
    std::vector<Field> facts;   // the header panel's fields, row by row, left to right
    std::vector<Field> scores;  // the ratings row's
};
ReviewFacts ReadReviewFacts(const console::ScreenPicture& reviewFrame);
// The value of a field by its label, empty when there is none.
std::string FieldValue(const std::vector<Field>& fields, const std::string& label);

struct Introduction {
    std::vector<std::string> paragraphs;  // the welcome, each paragraph's rows joined
    std::string signature;                // the editor's line, without its rule
};
Introduction ReadIntroduction(const console::ScreenPicture& introduction);

struct Role {
    std::string role, who;
};
struct Site {
    std::string board, kind;
};
struct Credits {
    std::string heading;         // the crew's name and the issue
    std::string membersHeading;  // "Members"
    std::vector<std::string> members;
    std::vector<Role> roles;
    std::string sitesHeading;  // "Sites"
    std::vector<Site> sites;
};
Credits ReadCredits(const console::ScreenPicture& credits);

}  // namespace static_edition
