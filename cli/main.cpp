// morvenctl: the console's operations from a shell.
#include <clocale>
#include <string>
#include <vector>

#include "Commands.h"
#include "StderrPrompter.h"

int main(int argc, char** argv)
{
    // The user's locale, as the console window gets from Qt: "send" writes text in its
    // character set, the way the terminal page does.
    std::setlocale(LC_ALL, "");
    cli::CStderrPrompter prompter;
    platform::InstallPrompter(&prompter);
    const int code = cli::Run(std::vector<std::string>(argv + 1, argv + argc), prompter);
    platform::InstallPrompter(nullptr);
    return code;
}
