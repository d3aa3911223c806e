// Reading the issue's pictures for their words. The places are those the pictures are drawn to
// (content/pictures/*.pic): what each picture holds where.
#include "tools/static_edition/issue_reading.h"

#include <cstdio>

namespace static_edition {

namespace {

// The title screen: the issue's line on row 11.
constexpr int kIssueLineRow = 11;
// A review frame: its top border's title on row 1, the header panel on rows 2-6 and the ratings
// on row 24, all over columns 4-77, labels in the colour of the panel's first cell.
constexpr int kTopBorderRow = 1;
constexpr int kHeaderFirstRow = 2, kHeaderLastRow = 6, kRatingsRow = 24;
constexpr int kPanelFirstColumn = 4, kPanelLastColumn = 77;
// The introduction: the welcome on rows 7-21 right of the corner rule, the signature on row 23.
constexpr int kWelcomeFirstRow = 7, kWelcomeLastRow = 21, kWelcomeFirstColumn = 6;
constexpr int kSignatureRow = 23;
// The credits, right of the drawing: the heading on row 6, the members under their heading on
// rows 9-12, the roles on rows 15-22 (columns 22-38) beside the sites under theirs (rows 14-23,
// columns 40-79).
constexpr int kCreditsFirstColumn = 22, kCreditsLastColumn = 79;
constexpr int kCreditsHeadingRow = 6;
constexpr int kMembersHeadingRow = 9, kMembersFirstRow = 10, kMembersLastRow = 12;
constexpr int kRolesFirstRow = 15, kRolesLastRow = 22, kRolesLastColumn = 38;
constexpr int kSitesHeadingRow = 14, kSitesFirstRow = 15, kSitesLastRow = 23;
constexpr int kSitesFirstColumn = 40;

constexpr char kSmallBullet = '\xF9';   // ∙, the credits' separator and list mark
constexpr char kSquareBullet = '\xFE';  // ■, the headquarters' mark

std::string WithoutColon(std::string text) {
    if (text.ends_with(':')) text.pop_back();
    return text;
}

// The rows' text joined, a blank row ending a paragraph.
std::vector<std::string> Paragraphs(const console::ScreenPicture& picture, int firstRow,
                                    int lastRow, int firstColumn, int lastColumn) {
    std::vector<std::string> paragraphs;
    std::string open;
    for (int row = firstRow; row <= lastRow + 1; ++row) {
        const std::string text =
            row <= lastRow ? CellText(picture, row, firstColumn, lastColumn) : std::string();
        if (text.empty()) {
            if (!open.empty()) paragraphs.push_back(CollapseSpaces(open));
            open.clear();
            continue;
        }
        if (!open.empty()) open += ' ';
        open += text;
    }
    return paragraphs;
}

}  // namespace

std::string ReadIssueLine(const console::ScreenPicture& mainMenu) {
    return CellText(mainMenu, kIssueLineRow, 1, console::kColumns);
}

std::string IsoDate(const std::string& issueLine) {
    int month = 0, day = 0, year = 0;
    const size_t slash = issueLine.find('/');
    if (slash == std::string::npos || slash < 2) return {};
    if (std::sscanf(issueLine.c_str() + slash - 2, "%2d/%2d/%4d", &month, &day, &year) != 3) {
        return {};
    }
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    return iso;
}

std::string ReadMagazineTitle(const console::ScreenPicture& reviewFrame) {
    return TitleBetweenBars(reviewFrame, kTopBorderRow);
}

ReviewFacts ReadReviewFacts(const console::ScreenPicture& reviewFrame) {
    const uint8_t labelColour = AttributeAt(reviewFrame, kPanelFirstColumn, kHeaderFirstRow);
    ReviewFacts facts;
    for (int row = kHeaderFirstRow; row <= kHeaderLastRow; ++row) {
        for (Field& field :
             LabelledFields(reviewFrame, row, kPanelFirstColumn, kPanelLastColumn, labelColour)) {
            facts.facts.push_back(std::move(field));
        }
    }
    facts.scores =
        LabelledFields(reviewFrame, kRatingsRow, kPanelFirstColumn, kPanelLastColumn, labelColour);
    return facts;
}

std::string FieldValue(const std::vector<Field>& fields, const std::string& label) {
    for (const Field& field : fields) {
        if (field.label == label) return field.value;
    }
    return {};
}

Introduction ReadIntroduction(const console::ScreenPicture& introduction) {
    Introduction read;
    read.paragraphs = Paragraphs(introduction, kWelcomeFirstRow, kWelcomeLastRow,
                                 kWelcomeFirstColumn, console::kColumns);
    read.signature = Utf8FromCp437(
        WithoutOrnament(CellBytes(introduction, kSignatureRow, 1, console::kColumns)));
    return read;
}

Credits ReadCredits(const console::ScreenPicture& credits) {
    Credits read;
    read.heading = CellText(credits, kCreditsHeadingRow, kCreditsFirstColumn, kCreditsLastColumn);
    read.membersHeading = WithoutColon(
        CellText(credits, kMembersHeadingRow, kCreditsFirstColumn, kCreditsLastColumn));
    for (int row = kMembersFirstRow; row <= kMembersLastRow; ++row) {
        const std::string line = CellBytes(credits, row, kCreditsFirstColumn, kCreditsLastColumn);
        for (const std::string& name : SplitOn(line, std::string(1, kSmallBullet))) {
            read.members.push_back(Utf8FromCp437(name));
        }
    }
    // A role stands one column further left than the names under it.
    size_t roleIndent = std::string::npos;
    for (int row = kRolesFirstRow; row <= kRolesLastRow; ++row) {
        std::string raw;
        for (int column = kCreditsFirstColumn; column <= kRolesLastColumn; ++column) {
            raw += CellBytes(credits, row, column, column).empty() ? ' ' : 'x';
        }
        const size_t indent = raw.find('x');
        if (indent == std::string::npos) continue;
        const std::string text = CellText(credits, row, kCreditsFirstColumn, kRolesLastColumn);
        if (roleIndent == std::string::npos) roleIndent = indent;
        if (indent == roleIndent) {
            read.roles.push_back({text, ""});
        } else if (!read.roles.empty()) {
            read.roles.back().who += read.roles.back().who.empty() ? text : ", " + text;
        }
    }
    read.sitesHeading =
        WithoutColon(CellText(credits, kSitesHeadingRow, kSitesFirstColumn, kCreditsLastColumn));
    for (int row = kSitesFirstRow; row <= kSitesLastRow; ++row) {
        std::string line = CellBytes(credits, row, kSitesFirstColumn, kCreditsLastColumn);
        if (line.empty()) continue;
        if (line[0] == kSmallBullet || line[0] == kSquareBullet) line = TrimSpaces(line.substr(1));
        const size_t leaderStart = line.find(" ..");
        if (leaderStart == std::string::npos) continue;
        const size_t kind = line.find_first_not_of('.', leaderStart + 1);
        if (kind == std::string::npos) continue;
        read.sites.push_back({Utf8FromCp437(TrimSpaces(line.substr(0, leaderStart))),
                              Utf8FromCp437(TrimSpaces(line.substr(kind)))});
    }
    return read;
}

}  // namespace static_edition
