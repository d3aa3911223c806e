// siteapp: the distribution-site application form.
#include "command_line/connection_options.h"
#include "console/connection.h"
#include "siteapp/application_form.h"
#include "siteapp/usage.h"

int main(int argc, char** argv) {
    command_line::TakeConnectionOptions(argc, argv, console::RequestedConnection);
    // Arguments still counted here are answered instead of running the form, and the answer's
    // result becomes the exit status.
    if (argc > 1) return command_line::AnswerArguments(argc, argv, siteapp::kProgramText);
    siteapp::RunApplicationForm();
}
