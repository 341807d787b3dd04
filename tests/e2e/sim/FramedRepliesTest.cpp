// camsim's answers to the framed command set, byte for byte, from a camera set up by options.
#include "SimLine.h"
#include "support/CamSimProcess.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Checks camsim's framed replies against literal bytes, on a camera whose state is fixed by
// command-line options or left at its defaults. Table cases compare whole replies, while the
// single tests pick fields out of longer ones or write a value and read it back. Requests that are
// malformed or arrive in pieces are covered at the end. A request is 5A A5, a two-byte length, 08,
// a code, its data and FF; replies have the same head, though some carry more data than their
// length says.
const char* const kParams = "25 80 00 02 01 07 F6 02 01 04 00 5A 3C";
const char* const kUser = "12 C0 01 03 00 04 0E 00 FB 05 01 00 07 0B 02 05";

// The offset word overrides one byte of the parameter block: byte 6 of kParams is F6, but the low
// byte of 05FD takes its place, so the block reads back with FD. The limits are given in the order
// in which the reply sends them: zoom maximum and minimum, then focus maximum and minimum.
std::vector<std::string> KnownCamera()
{
    return {"--params", kParams, "--user", kUser, "--limits", "1200,-100,400,-350", "--offset-word", "05FD"};
}

// Request and reply are hex text. The reply's length also sets how many bytes the test waits for,
// so a case needs no separate count.
struct ExactCase {
    const char* name;
    const char* request;
    const char* reply;
};

// Each case names the fault it would catch in the simulator's encoding.
// clang-format off
const ExactCase kExactCases[] = {
    {"ParameterBlockWithOffsetByteFromWord", "5A A5 00 02 08 0C FF",
     "5A A5 00 0F 08 0C 25 80 00 02 01 07 FD 02 01 04 00 5A 3C FF"},
    {"UserBlockInOrder", "5A A5 00 02 08 0E FF",
     "5A A5 00 12 08 0E 12 C0 01 03 00 04 0E 00 FB 05 01 00 07 0B 02 05 FF"},
    {"LimitsBigEndianSignedInReplyOrder", "5A A5 00 02 08 07 FF", "5A A5 00 0A 08 07 04 B0 FF 9C 01 90 FE A2 FF"},
    {"MotorInsideLimitsStatusZero", "5A A5 00 06 08 01 02 58 FF EC FF", "5A A5 00 03 08 01 00 FF"},
    {"MotorBeyondLimitsStatusOne", "5A A5 00 06 08 01 05 78 00 00 FF", "5A A5 00 03 08 01 01 FF"},
    {"OffsetReadCarriesLowByteBeyondLen", "5A A5 00 02 08 03 FF", "5A A5 00 03 08 03 05 FD FF"},
    {"OffsetWriteAcknowledgedWithStatusZero", "5A A5 00 04 08 04 FE 07 FF", "5A A5 00 03 08 04 00 FF"},
    {"UserWriteAcknowledgedInSevenBytes",
     "5A A5 00 12 08 0D 25 80 00 05 02 01 0E 01 00 00 00 00 00 03 00 02 FF", "5A A5 00 03 08 0D 00 FF"},
};
// clang-format on

class CamSimExactReply : public testing::TestWithParam<ExactCase> {};

TEST_P(CamSimExactReply, MatchesLayout)
{
    CamSimProcess sim(KnownCamera());
    SimLine line(sim.DevicePath());
    const Bytes expected = HexBytes(GetParam().reply);
    EXPECT_EQ(HexText(line.Transact(HexBytes(GetParam().request), expected.size())), HexText(expected));
    // Transact was asked for just the expected number of bytes, so a reply that is too long would
    // go unnoticed without this second read.
    EXPECT_TRUE(line.ReceiveFor(100).empty()) << "nothing may follow the reply";
}

INSTANTIATE_TEST_SUITE_P(Framed, CamSimExactReply, testing::ValuesIn(kExactCases), CaseName());

// Joins two big-endian bytes and restores the sign: 02 58 is 600, FF EC is -20.
int Field16(const Bytes& reply, size_t at) { return int16_t(uint16_t(reply[at] << 8 | reply[at + 1])); }

TEST(CamSimFramed, FocusValueReplyUsesCodeZeroAndCarriesThePosition)
{
    CamSimProcess sim(KnownCamera());
    SimLine line(sim.DevicePath());
    // Moves the motors to zoom 600 and focus -20 first, so that the focus value reply has a known
    // position to carry.
    ASSERT_EQ(line.Transact(HexBytes("5A A5 00 06 08 01 02 58 FF EC FF"), 8).size(), 8u);
    const Bytes reply = line.Transact(HexBytes("5A A5 00 02 08 02 FF"), 27);
    ASSERT_EQ(reply.size(), 27u) << HexText(reply);
    // The request had code 02, but the reply carries 00, the same code as a calibration reply. LEN
    // 0x16 is 22, which with the 4 bytes before it and the FF makes 27.
    EXPECT_EQ(HexText(Bytes(reply.begin(), reply.begin() + 6)), "5A A5 00 16 08 00");
    EXPECT_EQ(Field16(reply, 6), 600);
    EXPECT_EQ(Field16(reply, 8), -20);
    EXPECT_EQ(reply[26], 0xFF);
}

TEST(CamSimFramed, CalibrationReplyCarriesZoomAndAFocusInsideTheLimits)
{
    CamSimProcess sim(KnownCamera());
    SimLine line(sim.DevicePath());
    const Bytes reply = line.Transact(HexBytes("5A A5 00 04 08 00 02 58 FF"), 27);
    ASSERT_EQ(reply.size(), 27u) << HexText(reply);
    EXPECT_EQ(HexText(Bytes(reply.begin(), reply.begin() + 6)), "5A A5 00 16 08 00");
    EXPECT_EQ(Field16(reply, 6), 600);
    // The calibrated focus isn't pinned to a value here, only to the focus limits of -350 to 400
    // given by KnownCamera.
    EXPECT_GE(Field16(reply, 8), -350);
    EXPECT_LE(Field16(reply, 8), 400);
    EXPECT_TRUE(sim.WaitForLog("calibrate zoom 600", 1000));
}

TEST(CamSimFramed, FocusCurveSendsAllSixteenValuesBeyondItsLen)
{
    CamSimProcess sim(KnownCamera());
    SimLine line(sim.DevicePath());
    // Asks for the curve at zoom 1100. LEN 0x18 would make a reply of 4 + 24 + 1 = 29 bytes, but
    // the count of 16 values needs 8 + 32 + 1 = 41, so a reader has to go by the count.
    const Bytes reply = line.Transact(HexBytes("5A A5 00 04 08 09 04 4C FF"), 41);
    ASSERT_EQ(reply.size(), 41u) << HexText(reply);
    EXPECT_EQ(HexText(Bytes(reply.begin(), reply.begin() + 8)), "5A A5 00 18 08 09 00 10");
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_GE(Field16(reply, 8 + 2 * i), -350) << "value " << i;
        EXPECT_LE(Field16(reply, 8 + 2 * i), 400) << "value " << i;
    }
    EXPECT_EQ(reply[40], 0xFF);
}

TEST(CamSimFramed, UserDataWriteChangesTheReadBackAndNothingElse)
{
    CamSimProcess sim;
    SimLine line(sim.DevicePath());
    // Taken before the write and compared after it, to show that the user block is stored apart
    // from the parameters.
    const Bytes params = line.Transact(HexBytes("5A A5 00 02 08 0C FF"), 20);
    const char* const block = "12 C0 01 03 00 04 0E 00 FB 05 01 00 07 0B 02 05";
    Bytes write = HexBytes("5A A5 00 12 08 0D");
    const Bytes blockBytes = HexBytes(block);
    write.insert(write.end(), blockBytes.begin(), blockBytes.end());
    write.push_back(0xFF);
    ASSERT_EQ(line.Transact(write, 8).size(), 8u);

    const Bytes readBack = line.Transact(HexBytes("5A A5 00 02 08 0E FF"), 23);
    ASSERT_EQ(readBack.size(), 23u);
    // Skips the 6-byte head and the closing FF, leaving the 16 bytes that were written.
    EXPECT_EQ(HexText(Bytes(readBack.begin() + 6, readBack.begin() + 22)), block);
    EXPECT_EQ(HexText(line.Transact(HexBytes("5A A5 00 02 08 0C FF"), 20)), HexText(params));
}

TEST(CamSimFramed, OffsetWriteChangesReadBackAndTheParameterOffsetByte)
{
    CamSimProcess sim;
    SimLine line(sim.DevicePath());
    ASSERT_EQ(line.Transact(HexBytes("5A A5 00 04 08 04 05 FD FF"), 8).size(), 8u);
    // Nine bytes although LEN 3 accounts for eight: the low byte of the word comes after the
    // declared length.
    EXPECT_EQ(HexText(line.Transact(HexBytes("5A A5 00 02 08 03 FF"), 9)), "5A A5 00 03 08 03 05 FD FF");
    const Bytes params = line.Transact(HexBytes("5A A5 00 02 08 0C FF"), 20);
    ASSERT_EQ(params.size(), 20u);
    // Six bytes of head plus byte 6 of the block, where the low byte of the offset word shows up.
    EXPECT_EQ(params[6 + 6], 0xFD);
}

// The counterpart to KnownCamera: with no --offset-word given, the F6 in kParams must come back
// unchanged.
TEST(CamSimFramed, ParameterBlockGivenAloneKeepsItsOffsetByte)
{
    CamSimProcess sim({"--params", kParams});
    SimLine line(sim.DevicePath());
    const Bytes params = line.Transact(HexBytes("5A A5 00 02 08 0C FF"), 20);
    EXPECT_EQ(HexText(params), "5A A5 00 0F 08 0C " + std::string(kParams) + " FF");
}

TEST(CamSimFramed, RequestWithWrongLenOrUnknownCodeIsNotAnswered)
{
    CamSimProcess sim;
    SimLine line(sim.DevicePath());
    line.Send(HexBytes("5A A5 00 03 08 0C 00 FF"));
    line.Send(HexBytes("5A A5 00 02 08 05 FF"));
    // Both log lines are awaited before the line is checked for silence, so the quiet period
    // starts after both requests have been handled.
    EXPECT_TRUE(sim.WaitForLog("read-device-config with LEN 0x03 instead of 0x02, no answer", 5000)) << sim.LogText();
    EXPECT_TRUE(sim.WaitForLog("unknown code 0x05, no answer", 5000)) << sim.LogText();
    EXPECT_TRUE(line.ReceiveFor(200).empty());
}

TEST(CamSimFramed, RequestSplitOverTwoWritesAndAfterStrayBytesIsAnswered)
{
    CamSimProcess sim;
    SimLine line(sim.DevicePath());
    line.Send(HexBytes("11 22 5A A5 00"));
    // Serves as a pause, so that the two halves of the frame reach camsim as separate reads;
    // nothing is expected back yet.
    line.ReceiveFor(100);
    line.Send(HexBytes("02 08 07 FF"));
    // The default limits: 1000, 0, 300 and -300.
    EXPECT_EQ(HexText(line.Receive(15)), "5A A5 00 0A 08 07 03 E8 00 00 01 2C FE D4 FF");
    EXPECT_TRUE(sim.WaitForLog("unknown 11 22", 5000)) << sim.LogText();
}

}  // namespace
