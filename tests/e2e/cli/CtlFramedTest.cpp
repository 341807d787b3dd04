// morvenctl's framed commands end to end against camsim: the values the camera holds come
// out decoded, the requests go out as the pages send them.
#include <gtest/gtest.h>

#include "CtlFixture.h"
#include "support/CaseName.h"

namespace {

// 19200 baud, even parity, 30 frames, curve valid, offset -3, automatic IRCUT, manual
// focus, curve length 500.
constexpr const char* kParams = "4B 00 01 02 01 00 FD 02 01 01 F4 00 00";
// 19200 baud, even, curve 3, 25 frames, address 4, mode 14, valid, offsets -2 (byte 8) and
// 5 (byte 9), manual focus, reserved 7, flags 0B, night, brightness 4.
constexpr const char* kUser = "4B 00 01 03 00 04 0E 01 FE 05 01 00 07 0B 02 04";

// Starts the simulator once with known contents instead of calling the base `SetUp`, which would
// start a default one first. A test that needs other behaviour calls `StartSim` again; that
// replaces all of these options, so it must repeat --params if it still depends on them.
class CtlFramedTest : public CtlTest {
protected:
    void SetUp() override
    {
        StartSim({"--params", kParams, "--user", kUser, "--limits", "900,10,250,-200", "--offset-word", "05FD"});
    }
};

TEST_F(CtlFramedTest, ParamsDecodesEveryShownField)
{
    const CtlResult r = CtlJson({"params"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    // Compares the key order as well as the names, so a reordered or added field fails.
    EXPECT_EQ(j.Keys(), (std::vector<std::string>{"baud", "parity", "frame_rate_code", "curve_valid", "curve_offset",
                                                  "ircut", "focus_manual", "curve_length"}));
    // The first two bytes, high byte first: 4B 00 is 0x4B00 = 19200.
    EXPECT_EQ(j["baud"].number, 19200);
    EXPECT_EQ(j["parity"].number, 1);
    EXPECT_EQ(j["frame_rate_code"].number, 2);
    EXPECT_EQ(j["curve_valid"].number, 1);
    // FD read as a signed byte: 253 - 256 = -3.
    EXPECT_EQ(j["curve_offset"].number, -3);
    EXPECT_EQ(j["ircut"].number, 2);
    EXPECT_EQ(j["focus_manual"].type, Json::Type::Bool);
    EXPECT_TRUE(j["focus_manual"].boolean);
    // Two bytes again: 01 F4 is 0x01F4 = 500.
    EXPECT_EQ(j["curve_length"].number, 500);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// The two offsets are stored in the reverse of their numbering: byte 9 (05) is offset1 and byte 8
// (FE, so -2) is offset2. Their values differ in `kUser`, so swapping them cannot go unnoticed.
TEST_F(CtlFramedTest, UserReadPutsByteNineInOffsetOne)
{
    const Json j = ParseObject(CtlJson({"user", "read"}));
    EXPECT_EQ(j.Keys(), (std::vector<std::string>{"baud", "parity", "curve", "frame_rate", "address", "mode",
                                                  "curve_valid", "offset1", "offset2", "manual_focus", "manual_wb",
                                                  "reserved", "flags", "daynight", "brightness"}));
    const std::vector<std::pair<const char*, int64_t>> expected = {
        {"baud", 19200},  {"parity", 1},      {"curve", 3},   {"frame_rate", 0}, {"address", 4},
        {"mode", 14},     {"curve_valid", 1}, {"offset1", 5}, {"offset2", -2},   {"manual_focus", 1},
        {"manual_wb", 0}, {"reserved", 7},    {"flags", 11},  {"daynight", 2},   {"brightness", 4}};
    // Raw codes are expected, not their meaning: flags 0B is 11 and mode 0E is 14.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(j[key].number, value) << key;
}

TEST_F(CtlFramedTest, UserWriteReplacesOnlyTheGivenFieldsAsThePageStoresThem)
{
    // -7 goes out as F9, as "更新" sends typed values.
    const CtlResult r = CtlJson({"user", "write", "curve=44", "offset1=-7", "baud=38400"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j["curve"].number, 44);
    EXPECT_EQ(j["offset1"].number, -7);
    EXPECT_EQ(j["baud"].number, 38400);
    // Not named on the command line, so this and flags must still be what the camera held.
    EXPECT_EQ(j["offset2"].number, -2);
    EXPECT_EQ(j["flags"].number, 11);
    // Against `kUser` only the three given fields differ: 38400 is 96 00, curve 44 is 2C and
    // offset1 -7 is F9 in byte 9. The other bytes come from the block that was read.
    EXPECT_TRUE(m_sim->WaitForLog("user data 96 00 01 2C 00 04 0E 01 FE F9 01 00 07 0B 02 04", 5000))
        << m_sim->LogText();
    // A second run asks the camera again, which shows that the values were stored and not just
    // echoed from the arguments.
    const Json back = ParseObject(CtlJson({"user", "read"}));
    EXPECT_EQ(back["curve"].number, 44);
    EXPECT_EQ(back["offset1"].number, -7);
}

// A write sends the whole block, and the fields not given come from a read. When that read gets no
// answer there is nothing to fill them with, so the command must stop before sending.
TEST_F(CtlFramedTest, UserWriteAfterAFailedReadWritesNothing)
{
    StartSim({"--silent"});
    const CtlResult r = Ctl({"user", "write", "curve=2"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("读取用户配置失败!"), std::string::npos) << r.err;
    // This is the start of a write frame: length 0x12 = 18 counts the two bytes 08 0D and the 16
    // data bytes.
    EXPECT_EQ(m_sim->LogText().find("5A A5 00 12 08 0D"), std::string::npos) << m_sim->LogText();
}

// The four values all differ and one is negative, so a swapped pair or a lost sign shows up.
TEST_F(CtlFramedTest, LimitsInTheirOrder)
{
    const Json j = ParseObject(CtlJson({"limits"}));
    EXPECT_EQ(j.Keys(), (std::vector<std::string>{"zoom_max", "zoom_min", "focus_max", "focus_min"}));
    EXPECT_EQ(j["zoom_max"].number, 900);
    EXPECT_EQ(j["zoom_min"].number, 10);
    EXPECT_EQ(j["focus_max"].number, 250);
    EXPECT_EQ(j["focus_min"].number, -200);
}

TEST_F(CtlFramedTest, MotorSendsNegativePositionsAsSixteenBits)
{
    const CtlResult r = CtlJson({"motor", "-1", "300"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j["zoom"].number, -1);
    EXPECT_EQ(j["focus"].number, 300);
    // Two's complement, high byte first: -1 becomes FF FF and 300 becomes 01 2C.
    EXPECT_TRUE(m_sim->WaitForLog("[5A A5 00 06 08 01 FF FF 01 2C FF]", 5000)) << m_sim->LogText();
}

TEST_F(CtlFramedTest, CurveGivesAtMostSixteenValues)
{
    // The camera is set up with 20 values, four more than the command may pass on.
    StartSim({"--curve-count", "20"});
    const CtlResult r = CtlJson({"curve", "500"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j["zoom"].number, 500);
    EXPECT_EQ(j["values"].Numbers().size(), 16u);
}

TEST_F(CtlFramedTest, FocusValueReportsTheCameraMeasure)
{
    const CtlResult r = CtlJson({"focus-value", "450", "20"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j["zoom"].number, 450);
    EXPECT_EQ(j["focus"].number, 20);
    // The measure is the simulator's own, so the expected number is taken from its log and not
    // fixed here.
    EXPECT_NE(m_sim->LogText().find("value " + std::to_string(j["value"].number)), std::string::npos)
        << m_sim->LogText();
}

TEST_F(CtlFramedTest, FocusValueWithTheRequestCodeInTheReplyFailsWithOwnMessage)
{
    StartSim({"--focus-code", "02"});
    const CtlResult r = CtlJson({"focus-value", "450", "20"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    // A failed --json run leaves stdout empty, so a caller never parses a half result; the reason
    // goes to stderr.
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("no focus value"), std::string::npos) << r.err;
}

// The low byte is near and the high byte is far, each signed on its own: 0x05FD gives FD = -3 and
// 05 = 5.
TEST_F(CtlFramedTest, OffsetReadSplitsTheWordIntoSignedEnds)
{
    const Json j = ParseObject(CtlJson({"offset", "read"}));
    EXPECT_EQ(j.Keys(), (std::vector<std::string>{"word", "near", "far"}));
    EXPECT_EQ(j["word"].number, 0x05FD);
    EXPECT_EQ(j["near"].number, -3);
    EXPECT_EQ(j["far"].number, 5);
}

// `ends` holds near and, optionally, far. With both, each keeps its own byte: -3 and 5 give FD and
// 05, so 0x05FD, where plain addition would give 0x04FD. With near alone its sign fills the high
// byte: -3 becomes 0xFFFD, which reads back as far -1.
struct OffsetWriteCase {
    const char* name;
    std::vector<std::string> ends;
    int64_t word;
    int64_t nearEnd;
    int64_t farEnd;
};

class CtlOffsetWriteTest : public CtlTest, public ::testing::WithParamInterface<OffsetWriteCase> {};

TEST_P(CtlOffsetWriteTest, PacksTheWordAsTheOffsetPage)
{
    const OffsetWriteCase& c = GetParam();
    std::vector<std::string> args = {"offset", "write"};
    args.insert(args.end(), c.ends.begin(), c.ends.end());
    const CtlResult r = CtlJson(args);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j["word"].number, c.word);
    EXPECT_EQ(j["near"].number, c.nearEnd);
    EXPECT_EQ(j["far"].number, c.farEnd);
    char logged[32];
    // Four digits with leading zeros, so 3 is looked up as "word 0x0003".
    std::snprintf(logged, sizeof logged, "word 0x%04X", static_cast<unsigned>(c.word));
    EXPECT_TRUE(m_sim->WaitForLog(logged, 5000)) << m_sim->LogText();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CtlOffsetWriteTest,
    ::testing::Values(OffsetWriteCase{"NegativeNearWithFarIsNotBorrowedFromFar", {"-3", "5"}, 0x05FD, -3, 5},
                      OffsetWriteCase{"NearAloneIsSignExtended", {"-3"}, 0xFFFD, -3, -1},
                      OffsetWriteCase{"PositiveNearAloneHasZeroHighByte", {"3"}, 0x0003, 3, 0},
                      OffsetWriteCase{"EndsAreTakenModulo256", {"7", "-2"}, 0xFE07, 7, -2}), CaseName());
// clang-format on

TEST_F(CtlFramedTest, OffsetWriteRefusedByTheCameraShowsBothMessages)
{
    // The camera answers here, but with a status that refuses the write, unlike the silent camera
    // above.
    StartSim({"--offset-status", "01"});
    const CtlResult r = Ctl({"offset", "write", "1", "1"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("写曲线偏移量失败!"), std::string::npos) << r.err;
    // Neither message contains the other, so each search needs its own text in stderr.
    EXPECT_NE(r.err.find("写入曲线偏移量失败!"), std::string::npos) << r.err;
}

TEST_F(CtlFramedTest, AnswerAfterStrayBytesIsStillFound)
{
    // The last stray byte equals the first header byte, so the line carries 5A 5A A5. A search
    // that drops both bytes after a failed match at the first 5A would miss the real header.
    StartSim({"--params", kParams, "--stray", "11 22 5A"});
    const Json j = ParseObject(CtlJson({"params"}));
    EXPECT_EQ(j["baud"].number, 19200);
}

// A header that leads nowhere is passed over: the search goes on to the reply behind it.
TEST_F(CtlFramedTest, AnswerAfterAStrayHeaderIsStillFound)
{
    // Taken as a reply, the stray header would be followed by 5A A5 as its length, that is 0x5AA5
    // = 23205 bytes that never come.
    StartSim({"--params", kParams, "--stray", "5A A5"});
    const Json j = ParseObject(CtlJson({"params"}));
    EXPECT_EQ(j["baud"].number, 19200);
}

TEST_F(CtlFramedTest, WrongLengthFailsWithTheTransactionsMessage)
{
    // Unlike the stray bytes above, a reply with a wrong length is not recovered from: the command
    // fails and prints no values.
    StartSim({"--wrong-length"});
    const CtlResult r = CtlJson({"params"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("读取机芯参数配置失败!"), std::string::npos) << r.err;
}

}  // namespace
