// siteapp: the distribution-site application form.
#include "siteapp/application_form.h"

int main() {
    siteapp::RunApplicationForm();
}
