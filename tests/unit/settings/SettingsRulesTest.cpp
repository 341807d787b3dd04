/*
 * Checks the rules that turn profile text into numbers: the leading integer of a text, clamped to
 * the int range, and the offset word split into two signed bytes.
 */
#include "settings/SettingsRules.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct NumberCase {
    const char* text;
    int value;
};

TEST(SettingsRules, LeadingNumber)
{
    // clang-format off
    const NumberCase cases[] = {
        {"", 0},         {"abc", 0},     {"-", 0},           {"12abc", 12},
        {"-12830", -12830}, {"+7", 7},   {" \t5", 5},        {"1.5", 1},
        {"-0", 0},       {"2147483647", INT_MAX},            {"99999999999", INT_MAX},
        {"-2147483648", INT_MIN},        {"-99999999999", INT_MIN},
    };
    // clang-format on
    for (const NumberCase& c : cases)
        EXPECT_EQ(ParseProfileNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(SettingsRules, OffsetWordSplitsIntoSignedBytes)
{
    // 5346 is 0x14E2: the low byte 0xE2 gives -30 and comes first, the high byte 0x14 gives 20.
    EXPECT_EQ(CurveOffsetsFromText("5346"), (std::pair<int8_t, int8_t>{-30, 20}));
    // As 16 bits -50 is 0xFFCE, so its sign fills the high byte and the second offset reads -1.
    EXPECT_EQ(CurveOffsetsFromText("-50"), (std::pair<int8_t, int8_t>{-50, -1}));
    // 0xCDE2: the high byte is -51, and one bad byte refuses the pair.
    EXPECT_EQ(CurveOffsetsFromText("-12830"), std::nullopt);
    EXPECT_EQ(CurveOffsetsFromText("0"), (std::pair<int8_t, int8_t>{0, 0}));
}

}  // namespace
