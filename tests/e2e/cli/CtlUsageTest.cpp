// morvenctl's contract around the commands: exit codes, nothing sent on bad usage, the port
// chosen by option or settings file, plain output of every command, the port list.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "CtlFixture.h"
#include "support/CaseName.h"
#include "support/IniSample.h"

namespace {

// Several rows sit one step past a limit: 128 for a signed byte, 256 for an unsigned one, 32768
// for a signed sixteen-bit number. The isp rows are in hex, so the value "100" there is 256 and
// the address "11F" needs nine bits.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

class CtlBadUsageTest : public CtlTest, public ::testing::WithParamInterface<UsageCase> {};

// Bad usage must be found before anything has an effect: no request to the camera, no opened port,
// no settings file. A new row needs only a name and its arguments; the checks are the same for
// each.
TEST_P(CtlBadUsageTest, ExitsTwoWithAMessageAndSendsNothing)
{
    // For the DownloadEmptyFile row, which names it relative to the work folder. With the file in
    // place that row is about an empty file, not a missing one.
    WriteBytes(m_work.File("empty.ldr"), "");
    const CtlResult r = Ctl(GetParam().args);
    // 2 is kept for bad usage; elsewhere in these tests 1 is a command that failed or was stopped
    // and 3 a port that could not be opened.
    EXPECT_EQ(r.exitCode, 2) << Describe(r);
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(r.out.empty()) << r.out;
    // This has to come before the log is read below, since the sentinel itself opens the port and
    // that opening is counted there.
    EXPECT_EQ(RequestsBeforeSentinel(), std::vector<std::string>{}) << m_sim->LogText();
    const std::string log = m_sim->LogText();
    // The first and last match are at the same place when the text occurs once. An opening by the
    // refused command would add a second one and pull the two positions apart.
    EXPECT_EQ(log.find("port opened"), log.rfind("port opened")) << "only the sentinel opened the port:\n" << log;
    // A command that gets as far as reading its settings creates this file, as
    // NoSettingsFileCreatesItAndPortZeroCannotBeOpened shows, so its absence means the arguments
    // were refused earlier.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CtlBadUsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}},
        UsageCase{"UnknownCommand", {"frobnicate"}},
        UsageCase{"SurplusArgument", {"params", "now"}},
        UsageCase{"UnknownCommandOption", {"limits", "--fast"}},
        UsageCase{"ZeroBaud", {"--baud", "0", "params"}},
        UsageCase{"OddParity", {"--parity", "odd", "params"}},
        UsageCase{"NineDataBits", {"--data-bits", "9", "params"}},
        UsageCase{"MalformedPortBesideDevice", {"--port", "COM0", "params"}},
        UsageCase{"ThreeStopBits", {"--stop-bits", "3", "params"}},
        UsageCase{"MissingFocus", {"motor", "1"}},
        UsageCase{"ZoomPastSixteenBits", {"motor", "40000", "0"}},
        UsageCase{"ZoomNotANumber", {"curve", "12x"}},
        UsageCase{"UnknownUserKey", {"user", "write", "colour=1"}},
        UsageCase{"UserBaudAboveWhatThePageTakes", {"user", "write", "baud=70000"}},
        UsageCase{"UserNegativeBaud", {"user", "write", "baud=-1"}},
        UsageCase{"UserAssignmentWithoutValue", {"user", "write", "curve"}},
        UsageCase{"UserValueNotANumber", {"user", "write", "curve=five"}},
        UsageCase{"UnknownUserAction", {"user", "erase"}},
        UsageCase{"OffsetWriteWithoutNear", {"offset", "write"}},
        UsageCase{"OffsetWriteThreeEnds", {"offset", "write", "1", "2", "3"}},
        UsageCase{"OffsetEndsBeyondASignedByte", {"offset", "write", "200", "-300"}},
        UsageCase{"OffsetFarBeyondASignedByte", {"offset", "write", "0", "128"}},
        UsageCase{"OffsetNearAloneBeyondSixteenBits", {"offset", "write", "32768"}},
        UsageCase{"UserCurveBeyondAByte", {"user", "write", "curve=999"}},
        UsageCase{"UserBrightnessNegative", {"user", "write", "brightness=-1"}},
        UsageCase{"UserAddressHuge", {"user", "write", "address=2147483647"}},
        UsageCase{"UserOffsetBeyondASignedByte", {"user", "write", "offset1=128"}},
        UsageCase{"UserFlagsBeyondAByte", {"user", "write", "flags=256"}},
        UsageCase{"ControlAddressZero", {"control", "--address", "0", "zoom-tele"}},
        UsageCase{"ControlAddress256", {"control", "--address", "256", "zoom-tele"}},
        UsageCase{"ControlAddressNegative", {"control", "--address", "-1", "zoom-tele"}},
        UsageCase{"ControlAddressText", {"control", "--address", "abc", "zoom-tele"}},
        UsageCase{"UnknownProtocol", {"control", "--protocol", "sony", "zoom-tele"}},
        UsageCase{"UnknownAction", {"control", "zoom-in"}},
        UsageCase{"ToggleTwo", {"control", "mirror", "2"}},
        UsageCase{"PresetZero", {"control", "preset-call", "0"}},
        UsageCase{"Preset256", {"control", "preset-set", "256"}},
        UsageCase{"CameraSerialUnknownRate", {"control", "camera-serial", "115200", "none"}},
        UsageCase{"CameraSerialOddParity", {"control", "camera-serial", "9600", "odd"}},
        UsageCase{"HoldOnANonMotion", {"control", "day", "--hold", "100"}},
        UsageCase{"HoldNotANumber", {"control", "zoom-tele", "--hold", "1s"}},
        UsageCase{"ZoomToNotANumber", {"control", "zoom-to", "far"}},
        UsageCase{"SensorMissing", {"isp-write", "3008", "80"}},
        UsageCase{"SensorUnknown", {"isp-write", "--sensor", "ov5642", "3008", "80"}},
        UsageCase{"HexWithItsOwnPrefix", {"isp-write", "--sensor", "ov10633", "0x3008", "80"}},
        UsageCase{"HexNotHex", {"isp-read", "--sensor", "po3100k", "G1"}},
        UsageCase{"HexTooLong", {"isp-read", "--sensor", "po3100k", "123456789"}},
        UsageCase{"IspValueBeyondAByte", {"isp-write", "--sensor", "ov10633", "3012", "100"}},
        UsageCase{"IspAddressBeyondSixteenBits", {"isp-write", "--sensor", "ov10633", "13012", "1"}},
        UsageCase{"IspAddressBeyondEightBits", {"isp-read", "--sensor", "po3100k", "11F"}},
        UsageCase{"IspReadCountZero", {"isp-read", "--sensor", "ov10633", "3010", "0"}},
        UsageCase{"DownloadMissingFile", {"download", "/nonexistent/boot.ldr"}},
        UsageCase{"DownloadEmptyFile", {"download", "empty.ldr"}},
        UsageCase{"SendWithoutText", {"send"}},
        UsageCase{"SendHexFourDigits", {"send", "--hex", "5AA5"}},
        UsageCase{"SendHexTwoBlanks", {"send", "--hex", "5A  A5"}},
        UsageCase{"SendHexTrailingBlank", {"send", "--hex", "5A "}},
        UsageCase{"SendTooLongForOneWrite", {"send", std::string(5000, 'A')}},
        UsageCase{"MonitorNegativeSeconds", {"monitor", "--seconds", "-1"}},
        UsageCase{"SaveWithoutAName", {"calibrate-curve", "--min", "0", "--max", "10", "--step", "5", "--save", ""}},
        UsageCase{"OffsetWindowTheWrongWayRound", {"calibrate-offset", "--min", "5", "--max", "-5"}}), CaseName());
// clang-format on

// Each command's own help, wherever its options go; it opens no port and touches no file.
TEST_F(CtlTest, CommandHelpPrintsThatCommandsUsage)
{
    // clang-format off
    const std::vector<std::vector<std::string>> cases = {
        {"params", "--help"},      {"user", "--help"},          {"user", "write", "-h"},
        {"limits", "--help"},      {"motor", "--help"},         {"curve", "--help"},
        {"focus-value", "--help"}, {"offset", "write", "--help"}, {"control", "zoom-tele", "--help"},
        {"isp-write", "--help"},   {"isp-read", "--help"},      {"calibrate-curve", "--min", "1", "--help"},
        {"calibrate-offset", "--help"}, {"download", "--help"}, {"send", "--help"},
        {"monitor", "--help"},     {"ports", "--help"},
    };
    // clang-format on
    for (const auto& args : cases) {
        const CtlResult r = Ctl(args);
        EXPECT_EQ(r.exitCode, 0) << Describe(r);
        // rfind with position 0 is a "starts with" test. Only the command's name is compared, so
        // {"user", "write", "-h"} must print the usage that begins with "user", not one for the
        // action.
        EXPECT_EQ(r.out.rfind("Usage: morvenctl [OPTIONS] " + args.front(), 0), 0u) << r.out;
        // Help that was asked for is a result: it goes to stdout with exit 0, whereas the usage
        // errors above leave stdout empty and write to stderr.
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
    // Asked once after the loop, so a single sentinel covers the runs of all the cases.
    EXPECT_EQ(RequestsBeforeSentinel(), std::vector<std::string>{}) << m_sim->LogText();
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

// Where --help stands decides what it means: after a known command it is that command's help,
// before the command it is the general help, and after "--" it is an ordinary argument.
TEST_F(CtlTest, HelpAfterTheEndOfOptionsOrForNoCommandIsNoHelp)
{
    // The unknown name is refused first; --help behind it does not turn the error into a success.
    EXPECT_EQ(Ctl({"frobnicate", "--help"}).exitCode, 2);
    // Here "--help" is the text to send. Only the missing usage text is checked, not the exit
    // code.
    const CtlResult text = Ctl({"send", "--", "--help"});
    EXPECT_EQ(text.out.find("Usage:"), std::string::npos) << text.out;
    // The command after a leading --help is not run: the usage line shows the word COMMAND instead
    // of "params".
    const CtlResult global = CtlBare({"--help", "params"});
    EXPECT_EQ(global.exitCode, 0);
    EXPECT_EQ(global.out.rfind("Usage: morvenctl [OPTIONS] COMMAND", 0), 0u) << global.out;
}

TEST_F(CtlTest, MissingDeviceExitsThreeWithTheSystemsText)
{
    const CtlResult r = CtlBare({"--device", m_work.File("no-such-tty"), "params"});
    EXPECT_EQ(r.exitCode, 3) << Describe(r);
    // The expected text is made by strerror in the test's own process, so the child has to report
    // the same error in the same message language.
    EXPECT_NE(r.err.find(std::strerror(ENOENT)), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

TEST_F(CtlTest, AbsentPortNumberExitsThree)
{
    // Relies on no port being listed under number 7. The message has to name the port that was
    // asked for.
    const CtlResult r = CtlBare({"--port", "COM7", "limits"});
    EXPECT_EQ(r.exitCode, 3) << Describe(r);
    EXPECT_NE(r.err.find("COM7"), std::string::npos) << r.err;
}

TEST_F(CtlTest, DeviceOptionComesBeforeThePortOption)
{
    // COM7 is absent: only the device can have answered.
    const CtlResult r = CtlJson({"--port", "COM7", "limits"});
    // The exit code is checked first because a run that fails prints no JSON to parse.
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(ParseObject(r)["zoom_max"].number, 1000);
}

// The port opens but no reply comes, so this is a failed command (exit 1) and not a port error
// (exit 3). The message is matched in full, with its ASCII exclamation mark.
TEST_F(CtlTest, SilentCameraExitsOneWithTheTransactionsMessage)
{
    StartSim({"--silent"});
    const CtlResult r = CtlJson({"params"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("读取机芯参数配置失败!"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST_F(CtlTest, PortOptionOpensTheListedPortAndLeavesTheSettingsFileAlone)
{
    // Run through CtlBare with --port as the only port choice, so an answer shows that the listed
    // name led to the simulator's device.
    const CtlResult r = CtlBare({"--json", "--port", "COM" + std::to_string(m_sim->ComNumber()), "limits"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(ParseObject(r)["zoom_max"].number, 1000);
    // With the port given as an option the file is not even created, unlike a run that has to look
    // the port up there.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(CtlTest, DeviceOptionLeavesTheSettingsFileAlone)
{
    ASSERT_EQ(Ctl({"params"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(CtlTest, PortComesFromTheSettingsFile)
{
    // The simulator's number is known only at run time, so the file is put together here. It must
    // be written before the run, which would otherwise create one with COM0.
    WriteBytes(SettingsPath(), "[端口配置信息]\n端口号=COM" + std::to_string(m_sim->ComNumber()) +
                                   "\n波特率=19200\n校验位=无校验\n数据位=8\n停止位=1\n");
    const CtlResult r = CtlBare({"--json", "limits"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(ParseObject(r)["zoom_min"].number, 0);
}

TEST_F(CtlTest, SettingsFileWithBadValuesIsRepairedAsTheConsoleReadsIt)
{
    // Odd parity (奇校验) and nine data bits are refused with exit 2 when given as options, in the
    // OddParity and NineDataBits rows. In the settings file the same values are replaced and the
    // command goes on; the other lines here are valid, so the port can still be opened.
    WriteBytes(SettingsPath(), "[端口配置信息]\n端口号=COM" + std::to_string(m_sim->ComNumber()) +
                                   "\n波特率=9600\n校验位=奇校验\n数据位=9\n停止位=1\n");
    ASSERT_EQ(CtlBare({"limits"}).exitCode, 0);
    // Read after the run: the replacements, no parity (无校验) and 8, must be written back to the
    // file and not just used for this one run.
    const std::string text = ReadBytes(SettingsPath());
    EXPECT_NE(text.find("校验位=无校验"), std::string::npos) << text;
    EXPECT_NE(text.find("数据位=8"), std::string::npos) << text;
}

TEST_F(CtlTest, NoSettingsFileCreatesItAndPortZeroCannotBeOpened)
{
    // Needs a work folder without a settings file. The run creates one whose port is COM0, then
    // fails on opening that port; the file stays although the command failed.
    const CtlResult r = CtlBare({"params"});
    EXPECT_EQ(r.exitCode, 3) << Describe(r);
    EXPECT_NE(r.err.find("COM0"), std::string::npos) << r.err;
    const std::string text = ReadBytes(SettingsPath());
    EXPECT_NE(text.find("端口号=COM0"), std::string::npos) << text;
    // The new file also holds sections that params has no use for, such as the curve calibration
    // with its EV value of 2, so the whole set of defaults is written at once.
    EXPECT_NE(text.find("[机芯曲线校准配置信息]"), std::string::npos) << text;
    EXPECT_NE(text.find("EV值=2"), std::string::npos) << text;
    EXPECT_EQ(RequestLines(), std::vector<std::string>{});
}

TEST_F(CtlTest, UserDefaultsFromAFreshFileAreThePagesDefaults)
{
    // No port is given and a fresh file says COM0, with which params exits 3. That this run
    // succeeds shows that the command works from the file alone; the empty request list below
    // confirms it.
    const CtlResult r = CtlBare({"--json", "user", "defaults"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    const std::vector<std::pair<const char*, int64_t>> expected = {
        {"baud", 9600},   {"parity", 0},      {"curve", 5},   {"frame_rate", 2}, {"address", 1},
        {"mode", 14},     {"curve_valid", 0}, {"offset1", 0}, {"offset2", 0},    {"manual_focus", 0},
        {"manual_wb", 0}, {"reserved", 0},    {"flags", 0},   {"daynight", 1},   {"brightness", 2}};
    // The key is printed with a mismatch, since the loop shares one source line between all
    // fifteen values.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(j[key].number, value) << key;
    // Asking for the defaults writes them too: the calibration mode switch has to be in the new
    // file, set to no (否).
    const std::string text = ReadBytes(SettingsPath());
    EXPECT_NE(text.find("远近端曲线偏移量校准模式使能=否"), std::string::npos) << text;
    EXPECT_EQ(RequestLines(), std::vector<std::string>{});
}

TEST_F(CtlTest, UserDefaultsTakeTheStoredValues)
{
    // The five pairs replace entries of ValidUserSection; the other expected values come from that
    // section. Two of the five, 265 and -12830, are out of range on purpose, to show that they are
    // replaced one by one while the valid entries stay.
    WriteBytes(SettingsPath(),
               "[端口配置信息]\n端口号=COM0\n" + ValidUserSection({{"曲线序号", "265"},
                                                                   {"地址码", "3"},
                                                                   {"曲线偏移量", "-12830"},
                                                                   {"手动白平衡使能", "否"},
                                                                   {"远近端曲线偏移量校准模式使能", "否"}}));
    const Json j = ParseObject(CtlBare({"--json", "user", "defaults"}));
    // 19200 differs from the 9600 of a fresh file, so this proves the stored section was read and
    // not passed over for the defaults.
    EXPECT_EQ(j["baud"].number, 19200);
    EXPECT_EQ(j["parity"].number, 1);
    // 265 is 0x0109, which leaves 9 in the low byte; the default 5 takes its place.
    EXPECT_EQ(j["curve"].number, 5) << "low byte 9 is no curve number";
    EXPECT_EQ(j["frame_rate"].number, 0);
    // The valid neighbour of a refused entry is kept: 3 is the stored address, while a fresh file
    // gives 1.
    EXPECT_EQ(j["address"].number, 3);
    EXPECT_EQ(j["curve_valid"].number, 1);
    // As sixteen bits -12830 is 0xCDE2: high byte 0xCD is -51, low byte 0xE2 is -30. One refused
    // half drops both, which is why the stored word is expected to be 0 below.
    EXPECT_EQ(j["offset1"].number, 0) << "-51 in the high byte refuses the pair";
    EXPECT_EQ(j["manual_focus"].number, 1);
    EXPECT_EQ(j["reserved"].number, 7);
    EXPECT_EQ(j["flags"].number, 0x05);
    EXPECT_EQ(j["daynight"].number, 2);
    EXPECT_EQ(j["brightness"].number, 4);
    const std::string text = ReadBytes(SettingsPath());
    // The replaced values are written back, so a later run reads 5 and 0 instead of 265 and
    // -12830.
    EXPECT_NE(text.find("曲线序号=5"), std::string::npos) << text;
    EXPECT_NE(text.find("曲线偏移量=0"), std::string::npos) << text;
}

TEST_F(CtlTest, PortsListsTheSimulator)
{
    const CtlResult r = CtlBare({"--json", "ports"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    const std::string name = "COM" + std::to_string(m_sim->ComNumber());
    bool found = false;
    // The simulator is searched for by name, so further ports in the list do no harm; each entry,
    // whichever port it is, must have exactly these two keys in this order.
    for (const Json& port : j["ports"].items) {
        EXPECT_EQ(port.Keys(), (std::vector<std::string>{"name", "device"}));
        if (port["name"].text == name)
            found = true;
    }
    EXPECT_TRUE(found) << r.out;

    // The text form is checked for the name alone; its layout is left open.
    const CtlResult plain = CtlBare({"ports"});
    EXPECT_NE(plain.out.find(name), std::string::npos) << plain.out;
}

// `shown` is a piece of the text output, not the whole of it. Some pieces are worked out: offsets
// -3 and 5 are packed as 0x05FD, the first in the low byte, which is 1533; "AB" counts 3 bytes
// with its terminating zero; a curve from 40 to 40 has one point.
struct PlainCase {
    const char* name;
    std::vector<std::string> args;
    const char* shown;
};

class CtlPlainTest : public CtlTest, public ::testing::WithParamInterface<PlainCase> {};

// Covers the output without --json for commands that succeed, one row each, so a new command needs
// a row of its own here.
TEST_P(CtlPlainTest, PrintsTheResultAsText)
{
    const CtlResult r = Ctl(GetParam().args);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_NE(r.out.find(GetParam().shown), std::string::npos) << r.out;
    // A brace would mean that JSON had been printed although it was not asked for.
    EXPECT_EQ(r.out.find('{'), std::string::npos) << r.out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CtlPlainTest,
    ::testing::Values(PlainCase{"Params", {"params"}, "baud: 9600"},
                      PlainCase{"UserRead", {"user", "read"}, "curve: 5"},
                      PlainCase{"UserWrite", {"user", "write", "address=2"}, "address: 2"},
                      PlainCase{"Limits", {"limits"}, "zoom_max: 1000"},
                      PlainCase{"Motor", {"motor", "100", "-20"}, "focus: -20"},
                      PlainCase{"Curve", {"curve", "100"}, "values: "},
                      PlainCase{"FocusValue", {"focus-value", "100", "0"}, "value: "},
                      PlainCase{"OffsetRead", {"offset", "read"}, "word: 0"},
                      PlainCase{"OffsetWrite", {"offset", "write", "-3", "5"}, "word: 1533"},
                      PlainCase{"Control", {"control", "--protocol", "pelcod", "zoom-tele"}, "action: zoom-tele"},
                      PlainCase{"IspWrite", {"isp-write", "--sensor", "ov10633", "3008", "80"}, "3008"},
                      PlainCase{"IspRead", {"isp-read", "--sensor", "ov10633", "3010", "2"}, "10  11  "},
                      PlainCase{"Send", {"send", "AB"}, "bytes: 3"},
                      PlainCase{"UserDefaults", {"user", "defaults"}, "brightness: 2"},
                      PlainCase{"CalibrateCurve", {"calibrate-curve", "--min", "40", "--max", "40", "--step", "1"},
                                "count: 1"},
                      PlainCase{"CalibrateOffset",
                                {"calibrate-offset", "--min", "-1", "--max", "1", "--no-far", "--no-write"},
                                "written: false"}), CaseName());
// clang-format on

}  // namespace
