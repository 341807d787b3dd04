// Prints a test case of a table by its name, so a failing case reads as the fault it catches
// rather than as a dump of its bytes. Each test file's case structs carry a `name`.
#pragma once

#include <ostream>

namespace {

template <class Case>
    requires requires(const Case& c) { *static_cast<std::ostream*>(nullptr) << c.name; }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

}  // namespace
