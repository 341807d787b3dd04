// Runs a program to its end and gives what it printed and its exit status. The child gets a
// process group of its own, so a Ctrl+C at the terminal reaches the caller alone, which then
// decides when its children stop.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ChildOutcome {
    int exitCode = -1;  // -1: it could not start, or a signal ended it
    std::string out;
    std::string err;
};

// argv[0] is the program's path.
ChildOutcome RunChildCommand(const std::vector<std::string>& argv);

}  // namespace platform
