// The line's frame as the status line and the traffic monitor write it.
#include <gtest/gtest.h>

#include "platform/LineSettings.h"
#include "support/CaseName.h"

namespace {

struct FrameCase {
    const char* name;
    // Fields a case leaves out keep the defaults of LineSettings: the empty one reads 8N1, and
    // setting odd parity alone gives 8O1.
    platform::LineSettings settings;
    const char* text;
};

class LineFrameText : public testing::TestWithParam<FrameCase> {};

TEST_P(LineFrameText, DataBitsParityLetterStopBits)
{
    EXPECT_EQ(platform::FrameText(GetParam().settings), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Frames, LineFrameText,
    testing::Values(FrameCase{"CameraDefault", {}, "8N1"},
                    FrameCase{"SevenEvenTwo", {.parity = ParityEven, .dataBits = 7, .stopBits = StopBitsTwo}, "7E2"},
                    FrameCase{"OneAndAHalf", {.parity = ParityMark, .dataBits = 5, .stopBits = StopBitsOneAndHalf},
                              "5M1.5"},
                    FrameCase{"Odd", {.parity = ParityOdd}, "8O1"},
                    FrameCase{"SpaceParity", {.parity = ParitySpace}, "8S1"},
                    FrameCase{"CodesOutOfRange",
                              {.parity = static_cast<SerialParity>(9), .stopBits = static_cast<SerialStopBits>(3)},
                              "8??"}), CaseName());
// clang-format on

}  // namespace
