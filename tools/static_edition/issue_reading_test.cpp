// The pictures' words as the pages use them: a review frame's facts by colour (a value with a
// colon of its own stays whole), the introduction's welcome, the credits' crew and boards.
#include "tools/static_edition/issue_reading.h"

#include <gtest/gtest.h>

#include "tools/static_edition/issue_entries.h"
#include "tools/static_edition/test_sources.h"

namespace static_edition {
namespace {

// Checks the picture readers and the entry list against the real issue, so the expected strings
// are the issue's own words. Picture fetches a screen by catalogue place, and the tests hand it to
// the readers in issue_reading. The parameterised suites run one case per row of their tables, for
// review fields and for address words. A change to a picture or a menu label can fail these tests
// as well as a change to the code.
const console::ScreenPicture& Picture(int place) {
    return *static_edition_test::RealIssue().pictures[place];
}

struct FactCase {
    int frame;  // review frame 1-9
    const char* label;
    const char* value;
};

class ReviewFact : public testing::TestWithParam<FactCase> {};

TEST_P(ReviewFact, IsReadFromTheFrame) {
    // Review frames start at catalogue place 4, so frame 1 is place 4 and frame 9 is place 12.
    const ReviewFacts facts = ReadReviewFacts(Picture(3 + GetParam().frame));
    const std::string in = FieldValue(facts.facts, GetParam().label);
    const std::string score = FieldValue(facts.scores, GetParam().label);
    // One table serves both lists: the header's facts are tried first, then the scores. A label
    // found in neither gives an empty string, which equals no expected value here.
    EXPECT_EQ(in.empty() ? score : in, GetParam().value);
}

// The names with a colon inside check that a label is told by its colour and not by its
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Frames, ReviewFact,
    testing::Values(FactCase{1, "Name", "D/Generation"}, FactCase{1, "Publisher", "Mindscape"},
                    FactCase{1, "Group", "Vortex Nine"}, FactCase{1, "Date", "09/21/91"},
                    FactCase{1, "Size", "1.1M/2 Disks"}, FactCase{1, "Type", "Action"},
                    FactCase{1, "Overall", "09/10"}, FactCase{1, "Grafix", "08/10"},
                    FactCase{9, "Name", "Destination: Mars"},
                    FactCase{4, "Name", "Speedball 2: Brutal Deluxe"},
                    FactCase{6, "Sound", "Sound Blaster/PC Speaker"},
                    FactCase{9, "Overall", "04/10"}));

TEST(IssueReading, EveryFrameHasTwelveFactsAndFiveScores) {
    for (int frame = 1; frame <= 9; ++frame) {
        const ReviewFacts facts = ReadReviewFacts(Picture(3 + frame));
        EXPECT_EQ(facts.facts.size(), 12u) << "frame " << frame;
        // ASSERT stops the test here, before scores[1] is read from a list that may be too short.
        ASSERT_EQ(facts.scores.size(), 5u) << "frame " << frame;
        EXPECT_EQ(facts.scores[1].label, "Sound");
    }
}

TEST(IssueReading, TheTitleScreensLineAndItsDate) {
    EXPECT_EQ(ReadIssueLine(Picture(1)), "Issue #3 - 10/19/1991");
    // IsoDate starts two characters before the first slash, so it reads 10/19/1991 and puts the
    // year first; "Issue #3" has no slash and gives an empty string.
    EXPECT_EQ(IsoDate("Issue #3 - 10/19/1991"), "1991-10-19");
    EXPECT_EQ(IsoDate("Issue #3"), "");
    EXPECT_EQ(ReadMagazineTitle(Picture(4)), "The QAX Report #3");
}

TEST(IssueReading, TheIntroductionsParagraphsAndSignature) {
    const Introduction introduction = ReadIntroduction(Picture(13));
    // The count holds only if blank rows end paragraphs and the last one is closed after the final
    // row.
    ASSERT_EQ(introduction.paragraphs.size(), 4u);
    EXPECT_EQ(introduction.paragraphs[0], "Welcome to issue #3 of The QAX Report!");
    EXPECT_TRUE(introduction.paragraphs[1].starts_with("Autumn is here, the modems are hot"));
    EXPECT_TRUE(introduction.paragraphs[1].ends_with("the new 2.88 MB floppies."));
    EXPECT_TRUE(introduction.paragraphs[3].ends_with("see you in issue #4!"));
    // The escaped bytes are the UTF-8 form of the small bullet, CP437 F9: bullets between the
    // words survive while the rule around the line is dropped.
    EXPECT_EQ(introduction.signature, "Grey Falcon \xE2\x88\x99 editor \xE2\x88\x99 QAX");
}

TEST(IssueReading, TheCreditsCrewRolesAndBoards) {
    const Credits credits = ReadCredits(Picture(14));
    EXPECT_EQ(credits.membersHeading, "Members");
    // Thirteen names come from three rows, split at the bullets between them.
    ASSERT_EQ(credits.members.size(), 13u);
    EXPECT_EQ(credits.members.front(), "Grey Falcon");
    EXPECT_EQ(credits.members.back(), "Hollowpoint");
    ASSERT_EQ(credits.roles.size(), 4u);
    EXPECT_EQ(credits.roles[0].role, "Editor");
    EXPECT_EQ(credits.roles[0].who, "Grey Falcon");
    // A row at the first role's indent opens a new role, and rows at another indent add to who, so
    // this value also checks the indent test.
    EXPECT_EQ(credits.roles[3].who, "the whole crew");
    EXPECT_EQ(credits.sitesHeading, "Sites");
    // The sites span nine rows and a row without a dot leader is skipped, so nine means that each
    // row was recognised.
    ASSERT_EQ(credits.sites.size(), 9u);
    EXPECT_EQ(credits.sites[0].board, "Cinder Hollow");
    EXPECT_EQ(credits.sites[0].kind, "World HQ");
    // A kind with a full stop of its own is not taken for the dot leader.
    EXPECT_EQ(credits.sites[2].kind, "Dist. Site");
    EXPECT_EQ(credits.sites[8].board, "Velvet Circuit");
}

struct WordCase {
    const char* label;
    const char* word;
};

class Address : public testing::TestWithParam<WordCase> {};

TEST_P(Address, WordOfALabel) {
    EXPECT_EQ(AddressWord(GetParam().label), GetParam().word);
}

// Covers runs of several characters, as " & " becoming one hyphen, and a run at the end, which
// leaves none.
INSTANTIATE_TEST_SUITE_P(Labels, Address,
                         testing::Values(WordCase{"D/Generation", "d-generation"},
                                         WordCase{"Turbo C++ v3.0", "turbo-c-v3-0"},
                                         WordCase{"Desperado ][", "desperado"},
                                         WordCase{"IBM & DR DOS v6.0", "ibm-dr-dos-v6-0"},
                                         WordCase{"Destination: Mars", "destination-mars"}));

// Index 0 is the introduction, 1 to 9 the reviews, 10 to 13 the news and 14 the credits. Article
// numbers run on from the reviews into the news, so the first news item is 10.
TEST(IssueEntries, FifteenPagesInTheMenusOrder) {
    const std::vector<IssueEntry> entries = IssueEntries();
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[0].label, "Introduction");
    EXPECT_EQ(entries[1].address, "reviews/d-generation");
    EXPECT_EQ(entries[1].file, "reviews-d-generation.html");
    EXPECT_EQ(entries[9].label, "Destination: Mars");
    EXPECT_EQ(entries[9].picture, 12);
    EXPECT_EQ(entries[10].address, "news/ibm-dr-dos-v6-0");
    EXPECT_EQ(entries[10].article, 10);
    EXPECT_EQ(entries[13].picture, 15);
    EXPECT_EQ(entries[14].address, "credits");
}

}  // namespace
}  // namespace static_edition
