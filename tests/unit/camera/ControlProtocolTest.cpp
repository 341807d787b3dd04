/*
 * Checks the exact bytes that the control commands of CMorvenMsgHandle put on a test line, and the
 * waits between them. Table rows carry a lambda that runs one command on the handle of a fresh
 * CameraLine; the test body then compares what Wire() collected with the row. Further tests read
 * the waits recorded in m_pumpCalls, let a scripted camera answer the day/night query, and make
 * the console report an unusable port to see which commands ask it first. Scripts and flags have
 * to be set before the command runs, because the command does its sending and waiting inside the
 * call.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CameraLine.h"
#include "support/CaseName.h"

namespace {

using enum ControlProtocol;
using Command = std::function<void(CMorvenMsgHandle&)>;

// One command and everything it may write. The address is given to the handle before the command
// runs, and an empty wire means that the command must send nothing for that protocol.
struct EncodingCase {
    const char* name;
    uint8_t address;
    Command run;
    Bytes wire;
};

// The checksum is passed in and not computed, so that a fault in PelcoChecksum cannot repeat
// itself in the expected bytes. For zoom wide at address 9 the row states 09 + 00 + 40 + 00 + 00 =
// 49 hex.
Bytes Pelco(uint8_t address, uint8_t c1, uint8_t c2, uint8_t d1, uint8_t d2, uint8_t sum)
{
    return {0xFF, address, c1, c2, d1, d2, sum};
}
// The bytes around the command and its parameter are the same in all VISCA rows, including the
// leading 0x81, which takes nothing from the camera address.
Bytes ViscaFrame(uint8_t command, uint8_t parameter) { return {0x81, 0x01, 0x04, command, parameter, 0xFF}; }

// clang-format off
const EncodingCase kEncodingCases[] = {
    // Lens, every protocol.
    {"HitachiZoomTele", 1, [](auto& h) { h.ZoomTele(Hitachi); }, Ascii(":WFCBB99")},
    {"HitachiZoomWide", 1, [](auto& h) { h.ZoomWide(Hitachi); }, Ascii(":WFCBB9B")},
    {"HitachiZoomStop", 1, [](auto& h) { h.ZoomStop(Hitachi); }, Ascii(":WFCBBFE")},
    {"HitachiFocusFar", 1, [](auto& h) { h.FocusFar(Hitachi); }, Ascii(":WFCBBAA")},
    {"HitachiFocusNear", 1, [](auto& h) { h.FocusNear(Hitachi); }, Ascii(":WFCBBA9")},
    {"HitachiFocusStopSameAsZoomStop", 1, [](auto& h) { h.FocusStop(Hitachi); }, Ascii(":WFCBBFE")},
    {"PelcoZoomTeleAddress1", 1, [](auto& h) { h.ZoomTele(PelcoD); }, Pelco(0x01, 0x00, 0x20, 0x00, 0x00, 0x21)},
    {"CustomZoomTeleIsThePelcoFrame", 1, [](auto& h) { h.ZoomTele(Custom); }, Pelco(0x01, 0x00, 0x20, 0x00, 0x00, 0x21)},
    {"PelcoZoomWideUsesAddress", 9, [](auto& h) { h.ZoomWide(PelcoD); }, Pelco(0x09, 0x00, 0x40, 0x00, 0x00, 0x49)},
    {"PelcoZoomStop", 1, [](auto& h) { h.ZoomStop(PelcoD); }, Pelco(0x01, 0x00, 0x00, 0x00, 0x00, 0x01)},
    {"PelcoFocusFar", 1, [](auto& h) { h.FocusFar(PelcoD); }, Pelco(0x01, 0x00, 0x80, 0x00, 0x00, 0x81)},
    {"CustomFocusNear", 1, [](auto& h) { h.FocusNear(Custom); }, Pelco(0x01, 0x01, 0x00, 0x00, 0x00, 0x02)},
    {"PelcoFocusStop", 1, [](auto& h) { h.FocusStop(PelcoD); }, Pelco(0x01, 0x00, 0x00, 0x00, 0x00, 0x01)},
    {"ViscaZoomTele", 1, [](auto& h) { h.ZoomTele(Visca); }, ViscaFrame(0x07, 0x02)},
    {"ViscaZoomWide", 1, [](auto& h) { h.ZoomWide(Visca); }, ViscaFrame(0x07, 0x03)},
    {"ViscaZoomStop", 1, [](auto& h) { h.ZoomStop(Visca); }, ViscaFrame(0x07, 0x00)},
    {"ViscaFocusFar", 1, [](auto& h) { h.FocusFar(Visca); }, ViscaFrame(0x08, 0x02)},
    {"ViscaFocusNear", 1, [](auto& h) { h.FocusNear(Visca); }, ViscaFrame(0x08, 0x03)},
    {"ViscaFocusStop", 1, [](auto& h) { h.FocusStop(Visca); }, ViscaFrame(0x08, 0x00)},
    {"LensProtocolAboveThreeSendsNothing", 1, [](auto& h) { h.ZoomTele(static_cast<ControlProtocol>(4)); }, {}},
    {"LensNegativeProtocolSendsNothing", 1, [](auto& h) { h.FocusFar(static_cast<ControlProtocol>(-1)); }, {}},
    // Pan and tilt: Pelco-D whatever the protocol.
    {"TiltUpAddress255ChecksumWraps", 255, [](auto& h) { h.TiltUp(); }, Pelco(0xFF, 0x00, 0x08, 0x00, 0xFF, 0x06)},
    {"TiltDown", 1, [](auto& h) { h.TiltDown(); }, Pelco(0x01, 0x00, 0x10, 0x00, 0xFF, 0x10)},
    {"PanLeftAddress1", 1, [](auto& h) { h.PanLeft(); }, Pelco(0x01, 0x00, 0x04, 0xFF, 0x00, 0x04)},
    {"PanRight", 1, [](auto& h) { h.PanRight(); }, Pelco(0x01, 0x00, 0x02, 0xFF, 0x00, 0x02)},
    {"PanTiltStop", 3, [](auto& h) { h.PanTiltStop(); }, Pelco(0x03, 0x00, 0x00, 0x00, 0x00, 0x03)},
    // Presets.
    {"CallPreset53", 1, [](auto& h) { h.CallPreset(53); }, Pelco(0x01, 0x00, 0x07, 0x00, 0x35, 0x3D)},
    {"SetPreset1", 1, [](auto& h) { h.SetPreset(1); }, Pelco(0x01, 0x00, 0x03, 0x00, 0x01, 0x05)},
    {"ClearPreset2", 1, [](auto& h) { h.ClearPreset(2); }, Pelco(0x01, 0x00, 0x05, 0x00, 0x02, 0x08)},
    {"CallPreset255ChecksumWraps", 200, [](auto& h) { h.CallPreset(255); }, Pelco(0xC8, 0x00, 0x07, 0x00, 0xFF, 0xCE)},
    // Day and night.
    {"HitachiDayTwoStrings", 1, [](auto& h) { h.SetDayMode(Hitachi); }, Ascii(":WFCC800:WFFE6C0")},
    {"PelcoDayCallsPreset50", 1, [](auto& h) { h.SetDayMode(PelcoD); }, Pelco(0x01, 0x00, 0x07, 0x00, 0x32, 0x3A)},
    {"ViscaDayFilterOff", 1, [](auto& h) { h.SetDayMode(Visca); }, ViscaFrame(0x01, 0x03)},
    {"CustomDaySendsNothing", 1, [](auto& h) { h.SetDayMode(Custom); }, {}},
    {"HitachiNightTwoStrings", 1, [](auto& h) { h.SetNightMode(Hitachi); }, Ascii(":WFCC800:WFFE680")},
    {"PelcoNightCallsPreset51", 1, [](auto& h) { h.SetNightMode(PelcoD); }, Pelco(0x01, 0x00, 0x07, 0x00, 0x33, 0x3B)},
    {"ViscaNightFilterOn", 1, [](auto& h) { h.SetNightMode(Visca); }, ViscaFrame(0x01, 0x02)},
    {"CustomNightSendsNothing", 1, [](auto& h) { h.SetNightMode(Custom); }, {}},
    {"HitachiAutoOn", 1, [](auto& h) { h.SetAutoDayNight(Hitachi, true); }, Ascii(":WFCC810")},
    {"HitachiAutoOff", 1, [](auto& h) { h.SetAutoDayNight(Hitachi, false); }, Ascii(":WFCC800")},
    {"PelcoAutoOnPreset52", 1, [](auto& h) { h.SetAutoDayNight(PelcoD, true); }, Pelco(0x01, 0x00, 0x07, 0x00, 0x34, 0x3C)},
    {"PelcoAutoOffSamePreset52", 1, [](auto& h) { h.SetAutoDayNight(PelcoD, false); }, Pelco(0x01, 0x00, 0x07, 0x00, 0x34, 0x3C)},
    {"ViscaAutoOn", 1, [](auto& h) { h.SetAutoDayNight(Visca, true); }, ViscaFrame(0x51, 0x02)},
    {"ViscaAutoOff", 1, [](auto& h) { h.SetAutoDayNight(Visca, false); }, ViscaFrame(0x51, 0x03)},
    {"CustomAutoSendsNothing", 1, [](auto& h) { h.SetAutoDayNight(Custom, true); }, {}},
    // Image.
    {"HitachiMirrorIgnoresToggle", 1, [](auto& h) { h.MirrorImage(Hitachi, 0); }, Ascii(":WFF3001:WFF3101")},
    {"HitachiFlipIgnoresToggle", 1, [](auto& h) { h.FlipImage(Hitachi, 1); }, Ascii(":WFF3001:WFF3100")},
    {"ViscaMirrorToggle0", 1, [](auto& h) { h.MirrorImage(Visca, 0); }, ViscaFrame(0x61, 0x03)},
    {"ViscaMirrorToggle1", 1, [](auto& h) { h.MirrorImage(Visca, 1); }, ViscaFrame(0x61, 0x02)},
    {"ViscaFlipToggle0", 1, [](auto& h) { h.FlipImage(Visca, 0); }, ViscaFrame(0x66, 0x03)},
    {"ViscaFlipToggle1", 1, [](auto& h) { h.FlipImage(Visca, 1); }, ViscaFrame(0x66, 0x02)},
    {"PelcoMirrorSendsNothing", 1, [](auto& h) { h.MirrorImage(PelcoD, 1); }, {}},
    {"CustomFlipSendsNothing", 1, [](auto& h) { h.FlipImage(Custom, 1); }, {}},
    {"HitachiResetIgnoresToggle", 1, [](auto& h) { h.ResetOrFreezeImage(Hitachi, 1); }, Ascii(":WFF3000")},
    {"CustomFreezeToggle0FixedAddress", 7, [](auto& h) { h.ResetOrFreezeImage(Custom, 0); },
     Pelco(0x01, 0x40, 0x00, 0x00, 0x00, 0x41)},
    {"CustomFreezeToggle1FixedAddress", 200, [](auto& h) { h.ResetOrFreezeImage(Custom, 1); },
     Pelco(0x01, 0x60, 0x00, 0x00, 0x00, 0x61)},
    {"PelcoFreezeFixedAddress", 9, [](auto& h) { h.ResetOrFreezeImage(PelcoD, 1); },
     Pelco(0x01, 0x60, 0x00, 0x00, 0x00, 0x61)},
    {"ViscaResetSendsNothing", 1, [](auto& h) { h.ResetOrFreezeImage(Visca, 1); }, {}},
};
// clang-format on

class ControlEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(ControlEncoding, WritesExactBytes)
{
    const EncodingCase& c = GetParam();
    CameraLine line;
    // Has to come before the run: the Pelco-D lens, pan/tilt and preset frames carry this address
    // and include it in their checksum.
    line.m_handle.m_cameraAddress = c.address;
    c.run(line.m_handle);
    EXPECT_EQ(line.Wire(), c.wire);
    // The freeze frames go out with address 1 while the handle holds 7, 9 or 200. A command that
    // got there by overwriting the member would send later frames to the wrong camera, so the
    // member must come back unchanged.
    EXPECT_EQ(line.m_handle.m_cameraAddress, c.address);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlEncoding, testing::ValuesIn(kEncodingCases), CaseName());

TEST(PelcoChecksumTest, SumsAddressToData2Modulo256)
{
    // The first and last bytes are not zero, so summing them by mistake would show. The five bytes
    // between them give FF + 80 + 80 + 7F + 03 = 281 hex, which leaves 81; counting the leading FF
    // as well would leave 80.
    const uint8_t frame[7] = {0xFF, 0xFF, 0x80, 0x80, 0x7F, 0x03, 0xEE};
    EXPECT_EQ(PelcoChecksum(frame), 0x81);
}

// Runs the Hitachi commands on one line and looks at how the bytes were split into writes, which
// the comparison of the joined wire bytes cannot show. Day, night, mirror and flip write two
// strings each and the other ten calls one, which makes 18.
TEST(HitachiWrites, EveryStringIsEightBytesWithoutLineEnd)
{
    CameraLine line;
    CMorvenMsgHandle& h = line.m_handle;
    h.ZoomTele(Hitachi);
    h.ZoomWide(Hitachi);
    h.ZoomStop(Hitachi);
    h.FocusFar(Hitachi);
    h.FocusNear(Hitachi);
    h.FocusStop(Hitachi);
    h.SetDayMode(Hitachi);
    h.SetNightMode(Hitachi);
    h.SetAutoDayNight(Hitachi, true);
    h.SetAutoDayNight(Hitachi, false);
    h.MirrorImage(Hitachi, 0);
    h.FlipImage(Hitachi, 0);
    h.ResetOrFreezeImage(Hitachi, 0);
    // No camera is scripted, so the query gets no answer; its own eight-byte write is what counts
    // here.
    int state = 0;
    h.ReadDayNightState(Hitachi, state);

    const std::vector<size_t> lengths = line.m_tap.WriteLengths();
    // The parentheses matter: they make eighteen elements of value 8, where braces would make a
    // list of the two numbers 18 and 8.
    EXPECT_EQ(lengths, std::vector<size_t>(18, 8));
    const Bytes wire = line.Wire();
    // Stops the test on a wrong total, since the steps of eight below would then no longer fall on
    // the starts of strings.
    ASSERT_EQ(wire.size(), 18u * 8u);
    for (size_t i = 0; i < wire.size(); i += 8)
        EXPECT_EQ(wire[i], ':') << "string " << i / 8;
    for (uint8_t b : wire)
        EXPECT_TRUE(b != '\r' && b != '\n');
}

// A command that sends two strings with a wait between them: first is what must be on the wire
// when the wait begins, second what may follow after it.
struct TwoStepCase {
    const char* name;
    Command run;
    std::string first;
    std::string second;
};

const TwoStepCase kTwoStepCases[] = {
    {"Day", [](auto& h) { h.SetDayMode(Hitachi); }, ":WFCC800", ":WFFE6C0"},
    {"Night", [](auto& h) { h.SetNightMode(Hitachi); }, ":WFCC800", ":WFFE680"},
    {"Mirror", [](auto& h) { h.MirrorImage(Hitachi, 1); }, ":WFF3001", ":WFF3101"},
    {"Flip", [](auto& h) { h.FlipImage(Hitachi, 1); }, ":WFF3001", ":WFF3100"},
};

class HitachiTwoStep : public testing::TestWithParam<TwoStepCase> {};

TEST_P(HitachiTwoStep, SecondStringOnlyAfterTheWait)
{
    const TwoStepCase& c = GetParam();
    CameraLine line;
    c.run(line.m_handle);
    // Exactly one wait of 500 ms is allowed. This has to be an ASSERT, because the next check
    // reads element 0 of the snapshots, which would not exist had the command never waited.
    ASSERT_EQ(line.m_pumpCalls, std::vector<unsigned>{500});
    // The snapshot was taken at the wait, so a second string sent too early would show up here
    // although the final wire bytes would still be right.
    EXPECT_EQ(line.m_wireAtPump[0], Ascii(c.first));
    EXPECT_EQ(line.Wire(), Ascii(c.first + c.second));
}

INSTANTIATE_TEST_SUITE_P(Cases, HitachiTwoStep, testing::ValuesIn(kTwoStepCases), CaseName());

// A scripted camera and the state the query must leave. The expected state is 1 for day, 0 for not
// day, and -7 where the caller's value has to survive, such as on silence, on another register's
// echo or on an echo one character short.
struct DayNightCase {
    const char* name;
    ControlProtocol protocol;
    std::vector<Exchange> camera;
    Bytes wire;
    int state;
};

// Eight bytes long, which is the request length that the scripted exchanges below answer to.
const Bytes kDayNightQuery = Ascii(":RFFE700");

const DayNightCase kDayNightCases[] = {
    {"Value00IsDay", Hitachi, {{8, {Ascii(":RFFE700")}}}, kDayNightQuery, 1},
    {"Value80IsNotDay", Hitachi, {{8, {Ascii(":RFFE780")}}}, kDayNightQuery, 0},
    {"EchoAfterStrayBytesFound", Hitachi, {{8, {Ascii("x:xR:RFFE700")}}}, kDayNightQuery, 1},
    {"EchoSplitOverTwoBlocks", Hitachi, {{8, {Ascii(":RFF"), Ascii("E700")}}}, kDayNightQuery, 1},
    {"NoReplyLeavesState", Hitachi, {}, kDayNightQuery, -7},
    {"OtherRegisterLeavesState", Hitachi, {{8, {Ascii(":RFFE600")}}}, kDayNightQuery, -7},
    {"ShortEchoLeavesState", Hitachi, {{8, {Ascii(":RFFE70")}}}, kDayNightQuery, -7},
    {"NotHitachiSendsNothing", PelcoD, {}, {}, -7},
};

class DayNightState : public testing::TestWithParam<DayNightCase> {};

TEST_P(DayNightState, ReadsTheEcho)
{
    const DayNightCase& c = GetParam();
    CameraLine line;
    line.Script(c.camera);
    // Neither of the two possible results, so a state left alone can be told from one written as 0
    // or 1.
    int state = -7;
    line.m_handle.ReadDayNightState(c.protocol, state);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(line.Wire(), c.wire);
    // Unlike the lens and pan/tilt commands, this query does not ask the console about the port,
    // and a missing answer is not reported to the user.
    EXPECT_EQ(line.m_console.m_ensureCalls, 0);
    EXPECT_TRUE(line.m_prompter.m_messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DayNightState, testing::ValuesIn(kDayNightCases), CaseName());

TEST(DayNightStateTimeline, NoReplyPollsFiveHundredTimes)
{
    CameraLine line;
    int state = 3;
    line.m_handle.ReadDayNightState(Hitachi, state);
    // One wait of 50 ms after the query, then 500 polls of 10 ms: a silent camera holds the caller
    // for 5050 ms of requested waiting.
    std::vector<unsigned> expected{50};
    expected.insert(expected.end(), 500, 10);
    EXPECT_EQ(line.m_pumpCalls, expected);
    EXPECT_EQ(state, 3);
}

// Tells whether a command asks the console for a usable port before it sends, or leaves that to
// its caller.
struct ReadinessCase {
    const char* name;
    Command run;
    bool checksPort;
};

const ReadinessCase kReadinessCases[] = {
    {"ZoomTele", [](auto& h) { h.ZoomTele(PelcoD); }, true},
    {"ZoomWide", [](auto& h) { h.ZoomWide(Hitachi); }, true},
    {"ZoomStop", [](auto& h) { h.ZoomStop(Visca); }, true},
    {"FocusFar", [](auto& h) { h.FocusFar(Custom); }, true},
    {"FocusNear", [](auto& h) { h.FocusNear(PelcoD); }, true},
    {"FocusStop", [](auto& h) { h.FocusStop(Hitachi); }, true},
    {"TiltUp", [](auto& h) { h.TiltUp(); }, true},
    {"TiltDown", [](auto& h) { h.TiltDown(); }, true},
    {"PanLeft", [](auto& h) { h.PanLeft(); }, true},
    {"PanRight", [](auto& h) { h.PanRight(); }, true},
    {"PanTiltStop", [](auto& h) { h.PanTiltStop(); }, true},
    // These rely on the page's own check.
    {"DayMode", [](auto& h) { h.SetDayMode(Visca); }, false},
    {"AutoDayNight", [](auto& h) { h.SetAutoDayNight(Visca, true); }, false},
    {"Freeze", [](auto& h) { h.ResetOrFreezeImage(Custom, 0); }, false},
    {"Preset", [](auto& h) { h.CallPreset(1); }, false},
};

class PortReadiness : public testing::TestWithParam<ReadinessCase> {};

TEST_P(PortReadiness, UnusablePortStopsOnlyCheckedCommands)
{
    const ReadinessCase& c = GetParam();
    CameraLine line;
    // The console reports the port as unusable while the line itself still works, so a command
    // that does not ask still gets its bytes through.
    line.m_console.m_ready = false;
    c.run(line.m_handle);
    EXPECT_EQ(line.m_console.m_ensureCalls, c.checksPort ? 1 : 0);
    // Cuts both ways: a checked command must have sent nothing, an unchecked one must have sent
    // something. A new unchecked row therefore needs a command that does send; Custom day mode
    // would fail here because it has no frame at all.
    EXPECT_EQ(line.Wire().empty(), c.checksPort);
    EXPECT_TRUE(line.m_prompter.m_messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PortReadiness, testing::ValuesIn(kReadinessCases), CaseName());

}  // namespace
