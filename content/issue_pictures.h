// The fifteen pictures of the issue, built from content/pictures/ into constant data.
#pragma once

#include "content/picture_record.h"

namespace content {

constexpr int kPictureCount = 15;
constexpr int kReviewFrameCount = 9;

// In stored order: 1 main menu, 2 game reviews menu, 3 news menu, 4-12 review frames 1-9,
// 13 introduction, 14 credits, 15 news frame.
extern const PictureRecord PictureCatalogue[kPictureCount];

inline const console::ScreenPicture& MainMenuPicture = PictureCatalogue[0].picture;
inline const console::ScreenPicture& GameReviewsMenuPicture = PictureCatalogue[1].picture;
inline const console::ScreenPicture& NewsMenuPicture = PictureCatalogue[2].picture;
inline const console::ScreenPicture& IntroductionPicture = PictureCatalogue[12].picture;
inline const console::ScreenPicture& CreditsPicture = PictureCatalogue[13].picture;
inline const console::ScreenPicture& NewsFramePicture = PictureCatalogue[14].picture;

// Review frame k (1-9), in the Game Reviews menu's order.
inline const console::ScreenPicture& ReviewFramePicture(int k) {
    return PictureCatalogue[2 + k].picture;
}

}  // namespace content
