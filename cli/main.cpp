// morvenctl: the console's operations from a shell.
#include <string>
#include <vector>

#include "Commands.h"
#include "StderrPrompter.h"

int main(int argc, char** argv)
{
    cli::CStderrPrompter prompter;
    platform::InstallPrompter(&prompter);
    const int code = cli::Run(std::vector<std::string>(argv + 1, argv + argc), prompter);
    platform::InstallPrompter(nullptr);
    return code;
}
