// The article pager. The text goes in as characters only, over all 80 columns, so the frame's
// margins keep their colours; the window is cleared first so the text shows in 17h.
#include "viewer/pager.h"

#include <iterator>

#include "console/console.h"
#include "content/issue_pictures.h"
#include "content/sections.h"
#include "viewer/keys.h"
#include "viewer/pager_text_area.h"
#include "viewer/reader_places.h"

namespace viewer {

namespace {

constexpr int kLine = console::kColumns;

// Review frame k belongs to the k-th Game Reviews entry.
constexpr const content::SectionRows& kReviewRows = SectionOf(ArticleKind::GameReview).rows;
static_assert(std::ssize(kReviewRows.labels) == content::kReviewFrameCount, "a frame per review");

enum class From : uint8_t { Current, First, Last };

struct PagerMove {
    uint8_t scanCode;
    From from;
    int16_t step;
    console::PlaceNote unmoved;  // what a move that changes nothing says: the end it stands at
};

constexpr PagerMove kPagerMoves[] = {
    {kScanDown, From::Current, kLine, console::PlaceNote::AtEnd},
    {kScanUp, From::Current, -kLine, console::PlaceNote::AtTop},
    {kScanPgDn, From::Current, 10 * kLine, console::PlaceNote::AtEnd},
    {kScanPgUp, From::Current, -10 * kLine, console::PlaceNote::AtTop},
    {kScanHome, From::First, 0, console::PlaceNote::AtTop},
    {kScanEnd, From::Last, 0, console::PlaceNote::AtEnd},
};

// The words of the frame around the text: a review's facts and ratings, the news frame's none
// beyond its text.
constexpr int16_t kNewsFirstTextRow = kTextAreaFirstRow;
constexpr int16_t kNewsLastTextRow = kTextAreaLastRow;

void PaintPage(int16_t offset) {
    console::SetForeground(kTextForeground);
    console::SetBackground(kTextBackground);
    console::ClearTextWindow();
    console::PutCharacters(kFirstTextCell, ViewBuffer + offset, kPageCharacters);
    console::SetForeground(kMarkerForeground);
    // Row 0 lies outside the window, so the cursor stays where the clear put it: row 1.
    console::MoveCursor(1, MarkerRow(offset, ViewLength));
    console::WriteText(static_cast<char>(kMarkerGlyph));
    console::WriteText('\b');
}

// What the key could not do: the end of the article a move toward it found unmoved.
console::PlaceNote ApplyPagerKey(uint8_t scanCode) {
    const int16_t before = PageOffset;
    for (const PagerMove& move : kPagerMoves) {
        if (move.scanCode != scanCode) continue;
        if (move.from == From::First) {
            PageOffset = 0;
        } else if (move.from == From::Last) {
            PageOffset = static_cast<int16_t>(ViewLength - kPageCharacters);
        } else {
            const int newOffset = PageOffset + move.step;
            // A move that would leave the article is refused whole: no partial step, no paint.
            // (newOffset < ViewLength - 1120 is newOffset <= ViewLength - 1200 in whole lines.)
            if (newOffset < 0 || newOffset >= ViewLength - (kPageCharacters - kLine))
                return move.unmoved;
            PageOffset = static_cast<int16_t>(newOffset);
        }
        PaintPage(PageOffset);
        return PageOffset == before ? move.unmoved : console::PlaceNote::None;
    }
    return console::PlaceNote::None;
}

void ReportPagerPlace(const MenuState& state, console::PlaceNote note) {
    const ArticleRow* row = FindArticle(ContentKind, EntryNumber(state));
    const bool review = ContentKind == ArticleKind::GameReview;
    console::ReportPlace({console::PlaceKind::Article,
                          row ? row->label : std::string_view{},
                          std::string_view{},
                          static_cast<int16_t>(PageOffset / kLine + 1),
                          static_cast<int16_t>(ViewLength / kLine),
                          {},
                          review ? kReviewFirstTextRow : kNewsFirstTextRow,
                          review ? kReviewLastTextRow : kNewsLastTextRow,
                          note});
}

}  // namespace

int16_t EntryNumber(const MenuState& state) {
    return static_cast<int16_t>(state.currentRow + state.columnOffset);
}

int MarkerRow(int offset, int viewLength) {
    // Integer arithmetic on purpose: floating point gives 14 on some last pages.
    return kPageLines * (offset + kLine) / (viewLength - (kPageCharacters - kLine));
}

void PaintPagerBackground(const MenuState& state) {
    if (ContentKind == ArticleKind::NewsArticle) {
        console::ShowPicture(content::NewsFramePicture);
        return;
    }
    const int frame = EntryNumber(state) - kReviewRows.firstRow + 1;
    if (frame >= 1 && frame <= content::kReviewFrameCount) {
        console::ShowPicture(content::ReviewFramePicture(frame));
    }
}

void RunPager(const MenuState& state) {
    PageOffset = 0;
    PaintPagerBackground(state);
    console::SetTextWindow(kTextWindowLeft, kTextAreaFirstRow, kTextWindowRight, kTextAreaLastRow);
    PaintPage(PageOffset);
    console::PlaceNote note = console::PlaceNote::None;
    do {
        ReportPagerPlace(state, note);
        note = console::PlaceNote::None;
        PageKey = console::ReadKeyByte();
        if (PageKey == kExtendedKey) {
            PageKey = console::ReadKeyByte();  // a scan code of 27 ends the pager like Esc
            note = ApplyPagerKey(PageKey);
        }
    } while (PageKey != kEsc);
    console::SetTextWindow(1, 1, console::kColumns, console::kRows);
}

}  // namespace viewer
