// camsim's options for misbehaving: what each one does to the line, checked with raw bytes.
#include "SimLine.h"
#include "support/CamSimProcess.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Starts camsim with one or more misbehaviour options and checks the effect on the raw bytes. The
// table cases compare complete replies, the late cases check for silence followed by a full reply,
// and the remaining tests cover withheld replies, reply order, a refused write, odd curve lengths
// and a rejected option. Each test runs its own simulator process, so options and camera state
// don't carry over.
const char* const kReadParams = "5A A5 00 02 08 0C FF";
const char* const kParamsReply = "5A A5 00 0F 08 0C 25 80 00 00 01 00 00 01 00 03 E9 00 00 FF";

// A request may hold several frames sent in one go, in which case reply is all their answers
// joined. The focus case does this: it moves to 100 and 10, then reads back that position with
// measure 00 00 12 34, which is 4660. With a peak of 0 the measure is the base wherever the lens
// stands.
struct ReplyCase {
    const char* name;
    std::vector<std::string> args;
    const char* request;
    const char* reply;  // the exact reply the option must produce
};

// clang-format off
const ReplyCase kReplyCases[] = {
    {"StrayBytesComeFirst", {"--stray", "11 22 5A"}, kReadParams,
     "11 22 5A 5A A5 00 0F 08 0C 25 80 00 00 01 00 00 01 00 03 E9 00 00 FF"},
    {"WrongLengthRaisesLen", {"--wrong-length"}, kReadParams,
     "5A A5 00 10 08 0C 25 80 00 00 01 00 00 01 00 03 E9 00 00 FF"},
    {"FocusValueWithAnotherCode",
     {"--focus-code", "02", "--measure-base", "4660", "--measure-peak", "0"},
     "5A A5 00 06 08 01 00 64 00 0A FF 5A A5 00 02 08 02 FF",
     "5A A5 00 03 08 01 00 FF "
     "5A A5 00 16 08 02 00 64 00 0A 00 00 12 34 00 00 00 00 00 00 00 00 00 00 00 00 FF"},
    {"OffsetWriteRefused", {"--offset-status", "01"}, "5A A5 00 04 08 04 05 FD FF", "5A A5 00 03 08 04 01 FF"},
    {"StrayAndWrongLengthOnOtherReplies", {"--stray", "00", "--wrong-length"}, "5A A5 00 02 08 03 FF",
     "00 5A A5 00 04 08 03 00 00 FF"},
};
// clang-format on

class CamSimMisbehaviour : public testing::TestWithParam<ReplyCase> {};

TEST_P(CamSimMisbehaviour, ReplyIsExactlyAsConfigured)
{
    CamSimProcess sim(GetParam().args);
    SimLine line(sim.DevicePath());
    const Bytes expected = HexBytes(GetParam().reply);
    // Waiting for expected.size() bytes takes in any stray prefix. A raised LEN doesn't change how
    // many bytes are sent, so the wrong-length cases still end at their FF.
    EXPECT_EQ(HexText(line.Transact(HexBytes(GetParam().request), expected.size())), HexText(expected));
}

INSTANTIATE_TEST_SUITE_P(Options, CamSimMisbehaviour, testing::ValuesIn(kReplyCases), CaseName());

TEST(CamSimMisbehaviourOptions, SilentAnswersNothingButStillLogsTheRequest)
{
    CamSimProcess sim({"--silent"});
    SimLine line(sim.DevicePath());
    line.Send(HexBytes(kReadParams));
    line.Send(HexBytes("5A A5 00 05 00 01 30 30 08 FF"));
    line.Send(":RFFE700");
    // This request was sent last, so once it is logged the two before it have been read as well,
    // and the silence check below covers all three.
    EXPECT_TRUE(sim.WaitForLog("hitachi [:RFFE700] read FFE7", 5000)) << sim.LogText();
    EXPECT_TRUE(line.ReceiveFor(300).empty());
    EXPECT_NE(sim.LogText().find("framed [5A A5 00 02 08 0C FF] read-device-config"), std::string::npos);
    EXPECT_NE(sim.LogText().find("reply withheld (--silent)"), std::string::npos);
}

// Lower bounds only: a slow machine makes the reply later, never earlier.
struct LateCase {
    const char* name;
    // replyLength is the whole frame including the FF: 20 bytes for the parameter block, 27 for a
    // calibration.
    std::vector<std::string> args;
    const char* request;
    size_t replyLength;
};

// Both waits are 1500 ms, well beyond the 300 ms in which nothing may arrive, and far below the
// 10000 ms allowed for the reply.
const LateCase kLateCases[] = {
    {"DelayHoldsEveryReply", {"--delay", "1500"}, kReadParams, 20},
    {"CalibrationTakesItsTime", {"--calib-ms", "1500"}, "5A A5 00 04 08 00 01 F4 FF", 27},
};

class CamSimLateReply : public testing::TestWithParam<LateCase> {};

TEST_P(CamSimLateReply, NothingEarlyThenTheWholeReply)
{
    CamSimProcess sim(GetParam().args);
    SimLine line(sim.DevicePath());
    line.Send(HexBytes(GetParam().request));
    // Any byte seen here fails the test, so a reply that starts early and finishes late is caught
    // too.
    EXPECT_TRUE(line.ReceiveFor(300).empty());
    EXPECT_EQ(line.Receive(GetParam().replyLength, 10000).size(), GetParam().replyLength);
}

INSTANTIATE_TEST_SUITE_P(Options, CamSimLateReply, testing::ValuesIn(kLateCases), CaseName());

TEST(CamSimMisbehaviourOptions, DelayedRepliesKeepTheirOrder)
{
    // Calibration takes 600 ms and the offset read has only the 200 ms delay. If each reply ran on
    // its own timer the second would overtake the first, so camsim has to queue them.
    CamSimProcess sim({"--delay", "200", "--calib-ms", "600"});
    SimLine line(sim.DevicePath());
    line.Send(HexBytes("5A A5 00 04 08 00 01 F4 FF"));
    line.Send(HexBytes("5A A5 00 02 08 03 FF"));
    const Bytes both = line.Receive(27 + 9, 10000);
    ASSERT_EQ(both.size(), 36u) << HexText(both);
    EXPECT_EQ(HexText(Bytes(both.begin(), both.begin() + 6)), "5A A5 00 16 08 00");
    // The second reply starts right after the 27 bytes of the calibration reply and is 9 bytes
    // long.
    EXPECT_EQ(HexText(Bytes(both.begin() + 27, both.end())), "5A A5 00 03 08 03 00 00 FF");
}

TEST(CamSimMisbehaviourOptions, RefusedOffsetWriteLeavesTheWord)
{
    CamSimProcess sim({"--offset-status", "01", "--offset-word", "0102"});
    SimLine line(sim.DevicePath());
    // The reply to the refused write has the normal length of 8, so only the read back below shows
    // that 01 02 was kept and not replaced by 05 FD.
    ASSERT_EQ(line.Transact(HexBytes("5A A5 00 04 08 04 05 FD FF"), 8).size(), 8u);
    EXPECT_EQ(HexText(line.Transact(HexBytes("5A A5 00 02 08 03 FF"), 9)), "5A A5 00 03 08 03 01 02 FF");
}

TEST(CamSimMisbehaviourOptions, ShortCurveIsPaddedToWhatLenDeclares)
{
    CamSimProcess sim({"--curve-count", "3"});
    SimLine line(sim.DevicePath());
    const Bytes reply = line.Transact(HexBytes("5A A5 00 04 08 09 03 84 FF"), 29);
    ASSERT_EQ(reply.size(), 29u) << HexText(reply);
    EXPECT_EQ(HexText(Bytes(reply.begin(), reply.begin() + 8)), "5A A5 00 18 08 09 00 03");
    // Three values end at byte 14, but LEN 0x18 puts the FF at byte 28, so 14 zero bytes fill the
    // gap. The parentheses matter: Bytes{14, 0x00} would be two bytes.
    EXPECT_EQ(HexText(Bytes(reply.begin() + 14, reply.begin() + 28)), HexText(Bytes(14, 0x00)));
    EXPECT_EQ(reply[28], 0xFF);
    EXPECT_TRUE(line.ReceiveFor(100).empty());
}

TEST(CamSimMisbehaviourOptions, LongCurveSendsEveryValueItsCountNames)
{
    CamSimProcess sim({"--curve-count", "20"});
    SimLine line(sim.DevicePath());
    const Bytes reply = line.Transact(HexBytes("5A A5 00 04 08 09 03 84 FF"), 49);
    // 8 + 2 * 20 + 1 = 49. LEN stays at 0x18 as for the short curve, and just the count, 0x14,
    // tells a reader how far the values go.
    ASSERT_EQ(reply.size(), 49u) << HexText(reply);
    EXPECT_EQ(HexText(Bytes(reply.begin(), reply.begin() + 8)), "5A A5 00 18 08 09 00 14");
    EXPECT_EQ(reply[48], 0xFF);
    EXPECT_TRUE(line.ReceiveFor(100).empty());
}

TEST(CamSimMisbehaviourOptions, BadOptionIsRefusedWithItsName)
{
    try {
        // 1G is not a hex byte. The constructor is expected to throw with camsim's complaint in
        // the message; reaching the next line means the option was accepted.
        CamSimProcess sim({"--stray", "1G"});
        FAIL() << "camsim started with a bad option";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("--stray"), std::string::npos) << error.what();
    }
}

}  // namespace
