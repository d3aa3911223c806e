// Holds HeadquartersPhone, given by the build (the HEADQUARTERS_PHONE cache variable).
#include "siteapp/headquarters_phone.h"

#ifndef SITEAPP_HEADQUARTERS_PHONE
#error "the build gives SITEAPP_HEADQUARTERS_PHONE"
#endif

namespace siteapp {

const char HeadquartersPhone[] = SITEAPP_HEADQUARTERS_PHONE;

}  // namespace siteapp
