// What `morvenctl COMMAND --help` prints: the command's forms, its own options and what it
// reports. The global options are `morvenctl --help`'s.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Empty for a name that is no command.
std::string_view CommandHelp(std::string_view command);

// Whether a command's words ask for its help: --help or -h before a "--".
bool AsksForHelp(const std::vector<std::string>& words);

}  // namespace cli
