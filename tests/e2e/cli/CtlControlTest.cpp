// `morvenctl control` end to end: each action reaches camsim as the encoders frame it, with
// the address, --hold's stop and the custom protocol's zoom range check.
#include <gtest/gtest.h>

#include "CtlFixture.h"
#include "support/CaseName.h"

namespace {

// One run of `control` and the frames it must cause. An empty `frames` is a real expectation, not
// a gap: `day` under the custom protocol and `mirror` under pelcod must exit 0 and send nothing.
struct ControlCase {
    const char* name;
    // Options may come before the action, and without --protocol the expected frames are the
    // Hitachi ones for zoom, day and auto-on, while presets, menu keys and focus-auto stay
    // Pelco-D.
    std::vector<std::string> args;    // after "control"
    // In the seven-byte frames starting with FF, the last byte is the sum of the five between,
    // modulo 256. For tilt-up at address 255 that is FF + 00 + 08 + 00 + FF = 0x206, so the frame
    // ends in 06.
    std::vector<std::string> frames;  // as camsim logs them, in this order, and nothing else
};

class CtlControlTest : public CtlTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(CtlControlTest, SendsExactlyTheEncodersFrames)
{
    const ControlCase& c = GetParam();
    std::vector<std::string> args = {"control"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CtlResult r = CtlJson(args);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    // Checked for the cases without frames as well: an action the protocol has no command for
    // still reports itself.
    EXPECT_TRUE(j.Has("action"));

    // The sentinel request gives the log a known end, so a surplus frame is seen and an empty list
    // means that nothing was sent, not that the log was read too early.
    const std::vector<std::string> lines = RequestsBeforeSentinel();
    // Must be an ASSERT, because the loop below indexes `c.frames` by the line count.
    ASSERT_EQ(lines.size(), c.frames.size()) << m_sim->LogText();
    // The brackets are part of the search text, so a frame matches only in full; a longer one that
    // merely contains the expected bytes fails.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find("[" + c.frames[i] + "]"), std::string::npos) << lines[i];
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CtlControlTest,
    ::testing::Values(
        ControlCase{"PelcoZoomTeleAddressOne", {"--protocol", "pelcod", "zoom-tele"}, {"FF 01 00 20 00 00 21"}},
        ControlCase{"CustomZoomTeleIsPelco", {"--protocol", "custom", "zoom-tele"}, {"FF 01 00 20 00 00 21"}},
        ControlCase{"HitachiZoomTeleIsEightCharacters", {"zoom-tele"}, {":WFCBB99"}},
        ControlCase{"ViscaZoomWide", {"--protocol", "visca", "zoom-wide"}, {"81 01 04 07 03 FF"}},
        ControlCase{"ViscaFocusNearHeldZeroStillStops",
                    {"--protocol", "visca", "focus-near", "--hold", "0"},
                    {"81 01 04 08 03 FF", "81 01 04 08 00 FF"}},
        ControlCase{"PelcoHoldSendsTheStopAfter",
                    {"--protocol", "pelcod", "zoom-tele", "--hold", "300"},
                    {"FF 01 00 20 00 00 21", "FF 01 00 00 00 00 01"}},
        ControlCase{"TiltUpAddress255WrapsTheChecksum",
                    {"--protocol", "pelcod", "--address", "255", "tilt-up"},
                    {"FF FF 00 08 00 FF 06"}},
        ControlCase{"PanLeftIsPelcoWhateverTheProtocol", {"--protocol", "hitachi", "pan-left"},
                    {"FF 01 00 04 FF 00 04"}},
        ControlCase{"PanHoldSendsPanTiltStop", {"--protocol", "pelcod", "pan-right", "--hold", "50"},
                    {"FF 01 00 02 FF 00 02", "FF 01 00 00 00 00 01"}},
        ControlCase{"AddressTwelve", {"--address", "12", "preset-set", "1"}, {"FF 0C 00 03 00 01 10"}},
        ControlCase{"FreezeKeepsAddressOne", {"--protocol", "custom", "--address", "12", "reset-freeze", "0"},
                    {"FF 01 40 00 00 00 41"}},
        ControlCase{"UnfreezeToggleOne", {"--protocol", "custom", "reset-freeze", "1"}, {"FF 01 60 00 00 00 61"}},
        ControlCase{"ViscaMirrorToggleZero", {"--protocol", "visca", "mirror", "0"}, {"81 01 04 61 03 FF"}},
        ControlCase{"ViscaFlipToggleOne", {"--protocol", "visca", "flip", "1"}, {"81 01 04 66 02 FF"}},
        ControlCase{"HitachiDayIsTwoStrings", {"day"}, {":WFCC800", ":WFFE6C0"}},
        ControlCase{"CustomDaySendsNothing", {"--protocol", "custom", "day"}, {}},
        ControlCase{"PelcoMirrorSendsNothing", {"--protocol", "pelcod", "mirror", "1"}, {}},
        ControlCase{"PelcoNightIsPreset51", {"--protocol", "pelcod", "night"}, {"FF 01 00 07 00 33 3B"}},
        ControlCase{"HitachiAutoOn", {"auto-on"}, {":WFCC810"}},
        ControlCase{"FocusAutoIsPreset70", {"focus-auto"}, {"FF 01 00 07 00 46 4E"}},
        ControlCase{"FocusOnceIsPreset72", {"focus-once"}, {"FF 01 00 07 00 48 50"}},
        ControlCase{"MenuLeaveIsPreset54", {"menu-leave"}, {"FF 01 00 07 00 36 3E"}},
        ControlCase{"MenuKeyIsPreset55", {"menu-menu"}, {"FF 01 00 07 00 37 3F"}},
        ControlCase{"MenuBackIsPreset56", {"menu-back"}, {"FF 01 00 07 00 38 40"}},
        ControlCase{"CameraSerialAnnouncesThenSets",
                    {"--protocol", "pelcod", "camera-serial", "19200", "even"},
                    {"FF 01 00 07 00 4B 53", "FF 01 00 07 00 41 49"}},
        ControlCase{"PresetCall255", {"preset-call", "255"}, {"FF 01 00 07 00 FF 07"}}), CaseName());
// clang-format on

TEST_F(CtlTest, AutoOffReadsTheStateBackUnderHitachi)
{
    // No --protocol is given, so this relies on Hitachi being the default in a fresh working
    // folder.
    const CtlResult r = CtlJson({"control", "auto-off"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    // The type is settled first, so that a null state fails here with the output shown, not as a
    // puzzling number below.
    ASSERT_EQ(j["state"].type, Json::Type::Number) << r.out;
    EXPECT_EQ(j["state"].number, 1) << "camsim's scene is day: register value 00";
    // The state has to come from a register read on the line, not from something morvenctl
    // assumed.
    EXPECT_TRUE(m_sim->WaitForLog("[:RFFE700]", 5000)) << m_sim->LogText();
}

// Counterpart of the Hitachi case: the command succeeds, and the state is JSON null, not a made-up
// number.
TEST_F(CtlTest, AutoOffUnderPelcoHasNoState)
{
    const CtlResult r = CtlJson({"control", "--protocol", "pelcod", "auto-off"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(ParseObject(r)["state"].type, Json::Type::Null) << r.out;
}

TEST_F(CtlTest, ZoomToInsideTheLimitsCalibratesThatPoint)
{
    // The limits themselves are inside: min <= value <= max.
    const CtlResult r = CtlJson({"control", "--protocol", "custom", "zoom-to", "1000"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(ParseObject(r)["zoom"].number, 1000);
    // 1000 is 0x03E8, sent high byte first in the two bytes before the closing FF.
    EXPECT_TRUE(m_sim->WaitForLog("[5A A5 00 04 08 00 03 E8 FF]", 5000)) << m_sim->LogText();
}

// 1001 is the first value past the upper limit, so together with the test above it pins the
// boundary from both sides.
TEST_F(CtlTest, ZoomToOutsideTheLimitsShowsThePagesMessageAndSendsNoCalibration)
{
    const CtlResult r = Ctl({"control", "--protocol", "custom", "zoom-to", "1001"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("输入值超出范围，有效范围为 [0  1000]"), std::string::npos) << r.err;
    // The searched bytes stop before the position, so a calibration frame for whatever value fails
    // the test, including one clamped to 1000.
    for (const std::string& line : RequestsBeforeSentinel())
        EXPECT_EQ(line.find("5A A5 00 04 08 00"), std::string::npos) << line;
}

TEST_F(CtlTest, LensCommandOnAMissingPortExitsThree)
{
    // `Ctl` would put the simulator's device first, so the bare form is needed to name a path that
    // was never created in the work folder.
    const CtlResult r = CtlBare({"--device", m_work.File("gone"), "control", "zoom-tele"});
    EXPECT_EQ(r.exitCode, 3) << Describe(r);
    EXPECT_FALSE(r.err.empty());
}

}  // namespace
