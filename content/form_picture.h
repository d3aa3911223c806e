// siteapp's one picture, the application form, built from siteapp/form.pic into constant data.
#pragma once

#include "content/picture_record.h"

namespace siteapp {

extern const content::PictureRecord ApplicationFormRecord;

inline const console::ScreenPicture& ApplicationFormPicture = ApplicationFormRecord.picture;

}  // namespace siteapp
