// siteapp: the distribution-site application form.
#include "siteapp/application_form.h"
#include "siteapp/usage.h"

int main(int argc, char** argv) {
    if (argc > 1) return command_line::AnswerArguments(argc, argv, siteapp::kProgramText);
    siteapp::RunApplicationForm();
}
