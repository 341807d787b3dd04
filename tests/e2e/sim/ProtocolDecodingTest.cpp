// The control protocols and sensor registers as camsim decodes them: its log is what the
// console's own end-to-end tests read, so each line format is pinned here.
#include "SimLine.h"
#include "support/CamSimProcess.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// One exchange with a freshly started simulator. The request may hold several frames back to back,
// as when a register is written and then read. Pelco frames end in the low byte of the sum of
// bytes two to six: in PelcoTiltUpWithWrappedChecksum FF + 00 + 08 + 00 + FF is 206 hex, so the
// last byte is 06.
struct DecodeCase {
    const char* name;
    Bytes request;
    std::vector<const char*> logLines;  // substrings that must appear, in any order
    const char* reply;                  // exact reply, "" for none
};

// The length leaves out the terminating zero, so a Hitachi command goes on the line as its bare
// characters.
Bytes Text(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

// clang-format off
const DecodeCase kDecodeCases[] = {
    {"PelcoZoomTele", HexBytes("FF 01 00 20 00 00 21"),
     {"pelco-d [FF 01 00 20 00 00 21] addr 1 zoom tele", "state zoom tele moving"}, ""},
    {"PelcoTiltUpWithWrappedChecksum", HexBytes("FF FF 00 08 00 FF 06"),
     {"pelco-d [FF FF 00 08 00 FF 06] addr 255 tilt up speed 255"}, ""},
    {"PelcoPanLeft", HexBytes("FF 01 00 04 FF 00 04"), {"addr 1 pan left speed 255"}, ""},
    {"PelcoMenuPreset", HexBytes("FF 01 00 07 00 35 3D"), {"preset call 53 (enter menu)", "state menu open"}, ""},
    {"PelcoSetPreset", HexBytes("FF 01 00 03 00 01 05"), {"preset set 1", "state preset 1 stored"}, ""},
    {"PelcoClearPreset", HexBytes("FF 01 00 05 00 02 08"), {"preset clear 2"}, ""},
    {"PelcoAddressTwelve", HexBytes("FF 0C 00 07 00 32 45"), {"addr 12 preset call 50 (day mode)", "state day"}, ""},
    {"PelcoBadChecksumIgnored", HexBytes("FF 01 00 20 00 00 22"),
     {"pelco-d bad checksum [FF 01 00 20 00 00 22] expected 21, ignored"}, ""},
    {"PelcoAfterLoneSyncByte", HexBytes("FF FF 01 00 40 00 00 41"),
     {"unknown FF", "pelco-d [FF 01 00 40 00 00 41] addr 1 zoom wide"}, ""},
    {"CustomFreeze", HexBytes("FF 01 40 00 00 00 41"), {"custom [FF 01 40 00 00 00 41] freeze", "state image frozen"}, ""},
    {"CustomUnfreeze", HexBytes("FF 01 60 00 00 00 61"), {"custom [FF 01 60 00 00 00 61] unfreeze"}, ""},
    {"ViscaMirrorOff", HexBytes("81 01 04 61 03 FF"), {"visca [81 01 04 61 03 FF] mirror off"}, "90 41 FF 90 51 FF"},
    {"ViscaZoomTele", HexBytes("81 01 04 07 02 FF"), {"visca [81 01 04 07 02 FF] zoom tele"}, "90 41 FF 90 51 FF"},
    {"ViscaDayIsFilterOff", HexBytes("81 01 04 01 03 FF"), {"infrared cut filter off (day)", "state day"},
     "90 41 FF 90 51 FF"},
    {"ViscaUnsupportedGetsSyntaxError", HexBytes("81 01 04 99 00 FF"), {"unsupported, syntax error"}, "90 60 02 FF"},
    {"HitachiZoomTele", Text(":WFCBB99"), {"hitachi [:WFCBB99] write FCBB=99 zoom tele", "state zoom tele moving"}, ""},
    {"HitachiStopStopsBothMotors", Text(":WFCBBAA:WFCBBFE"), {"write FCBB=FE lens stop", "state focus stopped"}, ""},
    {"HitachiMirrorToggle", Text(":WFF3001:WFF3101"), {"write FF30=01 orientation select", "state mirror on"}, ""},
    {"HitachiAutoDayNight", Text(":WFCC810"), {"write FCC8=10 automatic day/night on"}, ""},
    {"HitachiUnknownRegisterEchoesStoredValue", Text(":W12345A:R123400"), {"read 1234 -> 5A"}, "3A 52 31 32 33 34 35 41"},
    {"SensorWrite16NotAnswered", HexBytes("5A A5 00 06 00 00 30 30 08 80 FF"),
     {"isp [5A A5 00 06 00 00 30 30 08 80 FF] write16 sensor 30 reg 0x3008 value 0x80"}, ""},
    {"SensorRead16AnswersBareByte", HexBytes("5A A5 00 06 00 00 30 30 08 80 FF 5A A5 00 05 00 01 30 30 08 FF"),
     {"read16 sensor 30 reg 0x3008 value 0x80"}, "80"},
    {"SensorFilesAreSeparate", HexBytes("5A A5 00 06 00 00 32 08 77 00 FF 5A A5 00 05 00 01 30 00 08 FF"),
     {"write8 sensor 32 reg 0x08 value 0x77"}, "08"},
    {"SensorRead8AfterWrite8", HexBytes("5A A5 00 06 00 00 32 1F 05 00 FF 5A A5 00 05 00 01 32 1F 00 FF"),
     {"read8 sensor 32 reg 0x1F value 0x05"}, "05"},
    {"SensorUnknownFormNotAnswered", HexBytes("5A A5 00 05 00 01 31 1F 00 FF"), {"unsupported register command"}, ""},
    {"UnknownBytesGrouped", HexBytes("01 02 03"), {"unknown 01 02 03"}, ""},
};
// clang-format on

class CamSimDecoding : public testing::TestWithParam<DecodeCase> {};

// The log lines are awaited before the reply is checked, so by then the request has been decoded.
// Each case has its own simulator, so registers and presets written by one case cannot reach
// another.
TEST_P(CamSimDecoding, LogsTheCommandAndAnswersAsACameraDoes)
{
    CamSimProcess sim;
    SimLine line(sim.DevicePath());
    line.Send(GetParam().request);
    for (const char* text : GetParam().logLines)
        EXPECT_TRUE(sim.WaitForLog(text, 5000)) << "missing \"" << text << "\" in\n" << sim.LogText();
    // An empty reply string gives no bytes, and Receive then returns at once with nothing. The
    // silence check below does the work for those cases.
    const Bytes expected = HexBytes(GetParam().reply);
    EXPECT_EQ(HexText(line.Receive(expected.size(), expected.empty() ? 0 : 5000)), HexText(expected));
    // Nothing may follow the expected reply. This catches an answer to a command that should get
    // none, and extra bytes around a bare register value such as the single 80.
    EXPECT_TRUE(line.ReceiveFor(100).empty());
}

INSTANTIATE_TEST_SUITE_P(Protocols, CamSimDecoding, testing::ValuesIn(kDecodeCases), CaseName());

// One register read after some writes. The arguments go to the simulator's command line, where
// they can choose the scene that automatic mode follows.
struct DayNightCase {
    const char* name;
    std::vector<std::string> args;
    const char* commands;  // Hitachi strings sent before the read
    const char* answer;
};

// Register FFE6 takes the setting and FFE7 shows the state: writing C0 reads back as 00, writing
// 80 as 80. With FCC8=10 the scene decides, so a night scene reads 80 without any write to FFE6.
// Setting FCC8 back to 00 keeps that 80.
const DayNightCase kDayNightCases[] = {
    {"DayReadsZero", {}, ":WFCC800:WFFE6C0", ":RFFE700"},
    {"NightReadsEighty", {}, ":WFCC800:WFFE680", ":RFFE780"},
    {"AutomaticFollowsTheScene", {"--scene", "night"}, ":WFCC810", ":RFFE780"},
    {"LeavingAutomaticKeepsWhatItShows", {"--scene", "night"}, ":WFCC810:WFCC800", ":RFFE780"},
};

class CamSimHitachiDayNight : public testing::TestWithParam<DayNightCase> {};

TEST_P(CamSimHitachiDayNight, ReadEchoesTheRegisterWithItsState)
{
    CamSimProcess sim(GetParam().args);
    SimLine line(sim.DevicePath());
    line.Send(GetParam().commands);
    line.Send(":RFFE700");
    // The answer is as long as the request, eight characters, with the last two digits replaced by
    // the state. The writes before it send nothing back, so the first eight bytes belong to the
    // read.
    const Bytes answer = line.Receive(8);
    EXPECT_EQ(std::string(answer.begin(), answer.end()), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Hitachi, CamSimHitachiDayNight, testing::ValuesIn(kDayNightCases), CaseName());

TEST(CamSimState, SerialSettingNeedsItsAnnouncementAndShowsInTheParameterBlock)
{
    CamSimProcess sim;
    SimLine line(sim.DevicePath());
    // 65 is 41 hex, the sixth byte. The checksum is 01 + 07 + 41 = 49.
    line.Send(HexBytes("FF 01 00 07 00 41 49"));  // 65 without 75 first
    EXPECT_TRUE(sim.WaitForLog("serial setting 65 ignored", 5000)) << sim.LogText();
    // Both frames go out in one write, so the announcement and the setting arrive back to back: 4B
    // hex is 75, 41 hex is 65.
    line.Send(HexBytes("FF 01 00 07 00 4B 53 FF 01 00 07 00 41 49"));  // 75, then 65
    EXPECT_TRUE(sim.WaitForLog("state serial 19200 even", 5000)) << sim.LogText();
    const Bytes params = line.Transact(HexBytes("5A A5 00 02 08 0C FF"), 20);
    ASSERT_EQ(params.size(), 20u);
    // The data starts after six leading bytes. 4B 00 is 19200 as a high-byte-first number, and the
    // 01 after it goes with even parity.
    EXPECT_EQ(HexText(Bytes(params.begin() + 6, params.begin() + 9)), "4B 00 01");
}

TEST(CamSimState, PresetRecallsTheStoredLensPosition)
{
    CamSimProcess sim;
    SimLine line(sim.DevicePath());
    // The values are high byte first: 01 F4 is 500 and 00 14 is 20. The reply is read to its end
    // so that its bytes do not turn up in a later read.
    ASSERT_EQ(line.Transact(HexBytes("5A A5 00 06 08 01 01 F4 00 14 FF"), 8).size(), 8u);  // zoom 500, focus 20
    line.Send(HexBytes("FF 01 00 03 00 05 09"));
    ASSERT_TRUE(sim.WaitForLog("state preset 5 stored zoom 500 focus 20", 5000)) << sim.LogText();
    // Moves the lens to 0 and 0 between storing and recalling. Without this the final check would
    // pass even if the recall did nothing.
    ASSERT_EQ(line.Transact(HexBytes("5A A5 00 06 08 01 00 00 00 00 FF"), 8).size(), 8u);
    line.Send(HexBytes("FF 01 00 07 00 05 0D"));
    EXPECT_TRUE(sim.WaitForLog("state preset 5 recalled", 5000)) << sim.LogText();
    const Bytes value = line.Transact(HexBytes("5A A5 00 02 08 02 FF"), 27);
    ASSERT_EQ(value.size(), 27u);
    // Zoom and focus follow the six leading bytes, and must be the stored 500 and 20 rather than
    // the zeros set in between.
    EXPECT_EQ(HexText(Bytes(value.begin() + 6, value.begin() + 10)), "01 F4 00 14");
}

TEST(CamSimState, DayNightAndFocusModeShowInTheParameterBlock)
{
    CamSimProcess sim;
    SimLine line(sim.DevicePath());
    line.Send(HexBytes("FF 01 00 07 00 33 3B"));  // 51: night
    line.Send(HexBytes("FF 01 00 07 00 47 4F"));  // 71: manual focus
    // Both frames travel on one line in order, so the log line of the second also shows that the
    // first has arrived.
    ASSERT_TRUE(sim.WaitForLog("state focus mode manual", 5000)) << sim.LogText();
    const Bytes params = line.Transact(HexBytes("5A A5 00 02 08 0C FF"), 20);
    ASSERT_EQ(params.size(), 20u);
    // The 6 skips the leading bytes of the reply, and the second number is the position within the
    // parameter block.
    EXPECT_EQ(params[6 + 7], 0x00) << "IRCUT byte: night";
    EXPECT_EQ(params[6 + 8], 0x01) << "focus mode byte: manual";
}

}  // namespace
