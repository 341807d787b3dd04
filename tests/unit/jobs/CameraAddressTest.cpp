/*
 * Checks that digits after leading blanks give the address, and that signed, missing or
 * out-of-range numbers give 1.
 */
#include <gtest/gtest.h>
#include <string>

#include "jobs/CameraAddress.h"

TEST(CameraAddress, EverythingOutsideOneTo255BecomesOne)
{
    // 4294967298 is 2^32 + 2, so a value wrapped to 32 bits would pass as 2.
    const struct {
        const char* text;
        int address;
        // clang-format off
    } cases[] = {
        {"12", 12},   {"  7x", 7},  {"\t255", 255}, {"1", 1},     {"0", 1},  {"256", 1},
        {"abc", 1},   {"", 1},      {"-5", 1},      {"+5", 1},    {"4294967298", 1},
        {"0012", 12}, {"12 34", 12},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(CameraAddressFromText(c.text), c.address) << '"' << c.text << '"';
}
