// What "更新" makes of each box's text: which block byte it lands in, what is kept, what the box
// shows back.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "jobs/UserDataFields.h"
#include "support/CaseName.h"

namespace {

// Every byte different, so a field written to the wrong byte shows.
UserConfigBlock DistinctBlock()
{
    const std::array<uint8_t, UserConfigBlock::kSize> bytes = {0x25, 0x80, 1, 2, 3, 4,    5,  6,
                                                               0xF6, 0x0A, 7, 8, 9, 0x0B, 10, 11};
    return UserConfigBlock::FromBytes(bytes.data());
}

// --- which byte of the block each box writes --------------------------------------------------

struct Placement {
    const char* name;
    UserField field;
    int byte;  // of the block; the baud rate's low byte for BaudRate
};

// Cases go by their names in test output.
class FieldPlacement : public testing::TestWithParam<Placement> {};

TEST_P(FieldPlacement, TypedNumberChangesItsOwnByteOnly)
{
    const Placement& p = GetParam();
    UserConfigBlock fields = DistinctBlock();
    const auto before = fields.ToBytes();

    EXPECT_TRUE(TakeFieldText(fields, p.field, "77"));

    const auto after = fields.ToBytes();
    for (int i = 0; i < UserConfigBlock::kSize; ++i) {
        if (i == p.byte)
            EXPECT_EQ(after[i], 77) << "byte " << i;
        else if (p.field == UserField::BaudRate && i == 0)
            EXPECT_EQ(after[i], 0) << "baud high byte";
        else
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
    EXPECT_EQ(FieldText(fields, p.field), "77");
}

// Byte 8 is the right-hand offset box, byte 9 the left-hand one: a swap of the two is the
// fault that hides best.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Boxes, FieldPlacement,
                         testing::Values(Placement{"BaudRate", UserField::BaudRate, 1},
                                         Placement{"Parity", UserField::Parity, 2},
                                         Placement{"CurveNumber", UserField::CurveNumber, 3},
                                         Placement{"FrameRate", UserField::FrameRate, 4},
                                         Placement{"Address", UserField::Address, 5},
                                         Placement{"Mode", UserField::Mode, 6},
                                         Placement{"CurveValid", UserField::CurveValid, 7},
                                         Placement{"SecondOffsetIsByte8", UserField::Offset2, 8},
                                         Placement{"FirstOffsetIsByte9", UserField::Offset1, 9},
                                         Placement{"ManualFocus", UserField::ManualFocus, 10},
                                         Placement{"ManualWhiteBalance", UserField::ManualWhiteBalance, 11},
                                         Placement{"Reserved", UserField::Reserved, 12},
                                         Placement{"DayNight", UserField::DayNight, 14},
                                         Placement{"Brightness", UserField::Brightness, 15}), CaseName());
// clang-format on

// --- what a text makes of a field ---------------------------------------------------------------

struct Conversion {
    const char* name;
    UserField field;
    const char* text;
    const char* shown;  // the box's text afterwards
    bool taken;
};

class TypedText : public testing::TestWithParam<Conversion> {};

TEST_P(TypedText, FieldShowsBack)
{
    const Conversion& c = GetParam();
    UserConfigBlock fields = DistinctBlock();
    EXPECT_EQ(TakeFieldText(fields, c.field, c.text), c.taken);
    EXPECT_EQ(FieldText(fields, c.field), c.shown);
}

// DistinctBlock's baud rate is 9600 (0x2580), its parity 1, its first offset 10.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rules, TypedText,
    testing::Values(
        Conversion{"EmptyBaudKeepsField", UserField::BaudRate, "", "9600", false},
        Conversion{"Baud70000KeepsField", UserField::BaudRate, "70000", "9600", false},
        Conversion{"BaudMinusOneKeepsField", UserField::BaudRate, "-1", "9600", false},
        Conversion{"BaudOverflowKeepsField", UserField::BaudRate, "99999999999", "9600", false},
        Conversion{"Baud57600IsTaken", UserField::BaudRate, "57600", "57600", true},
        Conversion{"Baud57601KeepsField", UserField::BaudRate, "57601", "9600", false},
        Conversion{"Baud2400IsTaken", UserField::BaudRate, "2400", "2400", true},
        Conversion{"BaudTrailingLettersIgnored", UserField::BaudRate, "4800bps", "4800", true},
        Conversion{"BaudNoNumberReadsAsZero", UserField::BaudRate, "abc", "0", true},
        Conversion{"EmptyByteBoxKeepsField", UserField::Parity, "", "1", false},
        Conversion{"Byte300ShowsLowByte44", UserField::Address, "300", "44", true},
        Conversion{"ByteMinusOneShows255", UserField::Mode, "-1", "255", true},
        Conversion{"ByteNoNumberReadsAsZero", UserField::Reserved, "x7", "0", true},
        Conversion{"ByteLeadingBlanksSkipped", UserField::Brightness, "  3", "3", true},
        Conversion{"OffsetShownSigned", UserField::Offset1, "-10", "-10", true},
        Conversion{"Offset200WrapsToSignedByte", UserField::Offset2, "200", "-56", true},
        Conversion{"Offset255IsMinusOne", UserField::Offset1, "255", "-1", true},
        Conversion{"EmptyOffsetKeepsField", UserField::Offset1, "", "10", false}), CaseName());
// clang-format on

}  // namespace
