// What the programs rely on in each picture: the catalogue names and places, the labels the
// menus write over, the pager's text area, the form's fixed cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen_picture.h"
#include "content/issue_pictures.h"
#include "tools/content/picture_source.h"

namespace content_tool {

// In stored order: place n is kCatalogueNames[n - 1].
inline constexpr std::string_view kCatalogueNames[content::kPictureCount] = {
    "MainMenuPicture",     "GameReviewsMenuPicture", "NewsMenuPicture",     "ReviewFramePicture1",
    "ReviewFramePicture2", "ReviewFramePicture3",    "ReviewFramePicture4", "ReviewFramePicture5",
    "ReviewFramePicture6", "ReviewFramePicture7",    "ReviewFramePicture8", "ReviewFramePicture9",
    "IntroductionPicture", "CreditsPicture",         "NewsFramePicture",
};
inline constexpr std::string_view kFormPictureName = "ApplicationFormPicture";
inline constexpr std::string_view kFormPictureFile = "form.pic";

// The names the pictures show.
inline constexpr std::string_view kMagazineName = "The QAX Report";
inline constexpr std::string_view kGroupFullName = "Quasar Art Xchange International Crew";
inline constexpr std::string_view kNetworkName = "QAX Circle";
inline constexpr std::string_view kLeaderHandle = "Grey Falcon";

bool IsKnownPictureName(std::string_view name);

struct CellFault {
    int column, row;  // 1-based screen place
    CellPart part;
    std::string what;
};

// Every rule that the named picture must keep. An unknown name has no rules.
std::vector<CellFault> CheckPictureCells(std::string_view name,
                                         const console::ScreenPicture& picture);

// The form's own rules (form_rules.cpp).
void CheckFormCells(const console::ScreenPicture& picture, std::vector<CellFault>& faults);

// Helpers shared by the rule files.
uint8_t GlyphAt(const console::ScreenPicture& picture, int column, int row);
uint8_t AttributeAt(const console::ScreenPicture& picture, int column, int row);
// UTF-8 text as CP437 bytes; characters without a code become '?'.
std::string ToCp437(std::string_view utf8);
// Glyphs of `cp437` from (column, row) on; `what` names the text in messages.
void ExpectText(const console::ScreenPicture& picture, int column, int row, std::string_view cp437,
                std::string_view what, std::vector<CellFault>& faults);
void ExpectAttribute(const console::ScreenPicture& picture, int column, int row, uint8_t attribute,
                     std::string_view what, std::vector<CellFault>& faults);
void ExpectBackground(const console::ScreenPicture& picture, int column, int row, int background,
                      std::string_view what, std::vector<CellFault>& faults);
// A space on a black background.
void ExpectBlank(const console::ScreenPicture& picture, int column, int row, std::string_view what,
                 std::vector<CellFault>& faults);

}  // namespace content_tool
