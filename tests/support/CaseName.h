// Names and prints a table's cases by their `name`, so a case reads as the fault it catches in
// the test list and in a failure rather than as a dump of its bytes. A name is a valid gtest
// name (letters, digits, underscores) and stays the same from build to build.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

template <class Case>
concept NamedCase = requires(const Case& c)
{
    std::string(c.name);
};

// The last argument of INSTANTIATE_TEST_SUITE_P for a table of named cases.
struct CaseName {
    template <NamedCase Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return std::string(info.param.name);
    }
};

// Found by argument-dependent lookup for the case structs of the including file's own
// anonymous namespace.
namespace {

template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

}  // namespace
