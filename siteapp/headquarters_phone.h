// The telephone number of the group's headquarters board, fixed when the program is built.
#pragma once

namespace siteapp {

extern const char HeadquartersPhone[];

}  // namespace siteapp
