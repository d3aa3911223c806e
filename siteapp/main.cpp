// siteapp: the distribution-site application form, and the reading of the applications it kept.
#include <string_view>

#include "command_line/connection_options.h"
#include "console/connection.h"
#include "siteapp/application_form.h"
#include "siteapp/list_applications.h"
#include "siteapp/show_application.h"
#include "siteapp/usage.h"

// Reading modes are matched first, so they return before any connection option is taken. With a
// wrong count, such as --show without FILE, they fall through; arguments that remain go to
// AnswerArguments, and the form runs only when none do.
int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--show" && argc == 3) return siteapp::ShowApplication(argv[2]);
    if (first == "--list" && argc <= 3) return siteapp::ListApplications(argc == 3 ? argv[2] : ".");
    command_line::TakeConnectionOptions(argc, argv, console::RequestedConnection);
    if (argc > 1) return command_line::AnswerArguments(argc, argv, siteapp::kProgramText);
    siteapp::RunApplicationForm();
}
