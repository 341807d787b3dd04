// The control frames as text, the form the control page's tooltips show them in.
#include <gtest/gtest.h>

#include "camera/ControlFrames.h"
#include "camera/MorvenMsgHandle.h"
#include "support/CaseName.h"

namespace {

using enum ControlProtocol;

// Pairs the result of one frame builder with the texts expected for it, one text per frame in
// sending order. An empty list means that the builder must give no frame at all, as for Custom day
// mode.
struct DescribeCase {
    const char* name;
    ControlFrames frames;
    std::vector<std::string> described;
};

class DescribeFrameTest : public testing::TestWithParam<DescribeCase> {};

// Pelco-D and VISCA bytes must appear as two-digit hex, Hitachi frames as the characters they
// send. The last Pelco-D byte is a checksum modulo 256: for tilt up at address 255, FF + 00 + 08 +
// 00 + FF gives 206 hex, shown as 06.
TEST_P(DescribeFrameTest, NamesTheFormatAndEveryByte)
{
    std::vector<std::string> described;
    for (const ControlFrame& frame : GetParam().frames)
        described.push_back(DescribeFrame(frame));
    // Whole lists are compared, so a missing or an extra frame fails as well as a wrong text.
    EXPECT_EQ(described, GetParam().described);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Frames, DescribeFrameTest,
    testing::Values(
        DescribeCase{"pelco_zoom_tele", LensFrames(LensMotion::ZoomTele, PelcoD, 1), {"Pelco-D FF 01 00 20 00 00 21"}},
        DescribeCase{"custom_lens_is_pelco", LensFrames(LensMotion::ZoomTele, Custom, 1), {"Pelco-D FF 01 00 20 00 00 21"}},
        DescribeCase{"hitachi_as_its_text", LensFrames(LensMotion::FocusNear, Hitachi, 1), {"Hitachi :WFCBBA9"}},
        DescribeCase{"visca_zoom_wide", LensFrames(LensMotion::ZoomWide, Visca, 1), {"VISCA 81 01 04 07 03 FF"}},
        DescribeCase{"tilt_up_checksum_wraps", PanTiltFrames(PanTiltMotion::TiltUp, 255), {"Pelco-D FF FF 00 08 00 FF 06"}},
        DescribeCase{"hitachi_two_steps", DayModeFrames(Hitachi, 1), {"Hitachi :WFCC800", "Hitachi :WFFE6C0"}},
        DescribeCase{"freeze_ignores_address", ResetOrFreezeFrames(Custom, 1), {"Pelco-D FF 01 60 00 00 00 61"}},
        DescribeCase{"call_preset_53", PresetFrames(PresetAction::Call, 53, 1), {"Pelco-D FF 01 00 07 00 35 3D"}},
        DescribeCase{"custom_has_no_day_mode", DayModeFrames(Custom, 1), {}},
        DescribeCase{"protocol_above_three_sends_nothing",
                     LensFrames(LensMotion::ZoomStop, static_cast<ControlProtocol>(4), 1), {}}),
    CaseName());
// clang-format on

}  // namespace
