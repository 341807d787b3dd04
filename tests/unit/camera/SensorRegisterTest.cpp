/*
 * Checks how the handle writes and reads sensor registers in the 8-bit and 16-bit address forms,
 * byte for byte and wait for wait. The tables give a call and the frame it must put on the line;
 * for reads, a scripted camera answers and the first byte after the request becomes the value. The
 * remaining tests follow the polling through silence, an early answer, a lost line and a closed
 * port. Scripts and pump hooks are set before the call, because a read returns only when its wait
 * has ended.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CameraLine.h"
#include "serial/RuntimeException.h"
#include "support/CaseName.h"

namespace {

// The frame holds the truncated arguments: address 0x123456 goes out as 34 56 and value 0x1FF as
// FF.
struct WriteCase {
    const char* name;
    std::function<void(CMorvenMsgHandle&)> run;
    Bytes frame;
};

// clang-format off
const WriteCase kWriteCases[] = {
    {"Form16Address3008Value80", [](auto& h) { h.IspWrite16(0x3008, 0x80); },
     {0x5A, 0xA5, 0x00, 0x06, 0x00, 0x00, 0x30, 0x30, 0x08, 0x80, 0xFF}},
    {"Form16SendsLow16BitsAndLowValueByte", [](auto& h) { h.IspWrite16(0x123456, 0x1FF); },
     {0x5A, 0xA5, 0x00, 0x06, 0x00, 0x00, 0x30, 0x34, 0x56, 0xFF, 0xFF}},
    {"Form8Address1FValue05", [](auto& h) { h.IspWrite8(0x1F, 0x05); },
     {0x5A, 0xA5, 0x00, 0x06, 0x00, 0x00, 0x32, 0x1F, 0x05, 0x00, 0xFF}},
    {"Form8AddressAboveFFSendsLowByte", [](auto& h) { h.IspWrite8(0x31F, 0x105); },
     {0x5A, 0xA5, 0x00, 0x06, 0x00, 0x00, 0x32, 0x1F, 0x05, 0x00, 0xFF}},
};
// clang-format on

class RegisterWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(RegisterWrite, FrameThenFiftyMilliseconds)
{
    const WriteCase& c = GetParam();
    CameraLine line;
    c.run(line.m_handle);
    EXPECT_EQ(line.Wire(), c.frame);
    // A write waits once and does not poll, so no answer is looked for.
    EXPECT_EQ(line.m_pumpCalls, std::vector<unsigned>{50});
}

INSTANTIATE_TEST_SUITE_P(Cases, RegisterWrite, testing::ValuesIn(kWriteCases), CaseName());

// The form16 flag picks IspRead16 or IspRead8. A result of 0 goes with value -1, the caller's own
// value left untouched.
struct ReadCase {
    const char* name;
    bool form16;
    int address;
    Bytes frame;
    std::vector<Exchange> camera;
    int result;
    int value;
};

const Bytes kRead3010 = {0x5A, 0xA5, 0x00, 0x05, 0x00, 0x01, 0x30, 0x30, 0x10, 0xFF};
// The 8-bit form sends the low address byte followed by 00, so 0x1F and 0x21F share this request.
const Bytes kRead1F = {0x5A, 0xA5, 0x00, 0x05, 0x00, 0x01, 0x32, 0x1F, 0x00, 0xFF};

const ReadCase kReadCases[] = {
    {"Form16BareByte", true, 0x3010, kRead3010, {{10, {{0x42}}}}, 1, 0x42},
    {"Form8BareByte", false, 0x1F, kRead1F, {{10, {{0x9C}}}}, 1, 0x9C},
    {"Form8AddressAboveFFSendsLowByte", false, 0x21F, kRead1F, {{10, {{0x07}}}}, 1, 0x07},
    {"FirstByteTakenEvenFromAFramedAnswer", true, 0x3010, kRead3010, {{10, {{0x5A, 0xA5, 0x00, 0x03}}}}, 1, 0x5A},
    {"NoAnswerGivesNoValue", true, 0x3010, kRead3010, {}, 0, -1},
};

class RegisterRead : public testing::TestWithParam<ReadCase> {};

TEST_P(RegisterRead, TakesTheFirstByteAfterTheRequest)
{
    const ReadCase& c = GetParam();
    CameraLine line;
    // Left over from before the request: must not be taken for the answer.
    line.SendNow({0xEE});
    line.Script(c.camera);
    // A received byte lies in 0 to 255, so -1 can only mean that nothing was stored.
    int value = -1;
    const int result = c.form16 ? line.m_handle.IspRead16(c.address, value) : line.m_handle.IspRead8(c.address, value);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(line.Wire(), c.frame);
    EXPECT_TRUE(line.m_prompter.m_messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RegisterRead, testing::ValuesIn(kReadCases), CaseName());

TEST(RegisterReadTimeline, SilentSensorPollsFiveHundredTimes)
{
    CameraLine line;
    int value = 0;
    EXPECT_EQ(line.m_handle.IspRead8(0x10, value), 0);
    std::vector<unsigned> expected{50};
    expected.insert(expected.end(), 500, 10);
    EXPECT_EQ(line.m_pumpCalls, expected);
}

TEST(RegisterReadTimeline, StopsPollingAtTheFirstByte)
{
    CameraLine line;
    line.Script({{10, {{0x01}}}});
    int value = 0;
    EXPECT_EQ(line.m_handle.IspRead16(0x3000, value), 1);
    // The byte is delivered during the first wait and seen at the first poll.
    EXPECT_EQ(line.m_pumpCalls, (std::vector<unsigned>{50, 10}));
}

// A sensor that can no longer answer is not waited for: the read ends within a few polls.
TEST(RegisterReadTimeline, LostLineEndsTheReadAtOnce)
{
    CameraLine line(/*realTime=*/true);
    line.m_onPump = [&line](size_t call) {
        // Hangs up in the middle of the polling, once the request is out and the first wait is
        // over.
        if (call == 5)
            line.m_pty.CloseMaster();
    };
    int value = -1;
    EXPECT_EQ(line.m_handle.IspRead8(0x10, value), 0);
    EXPECT_EQ(value, -1);
    // Leaves some polls for the loss to be noticed, yet stays far below the 501 waits of a full
    // course.
    EXPECT_LT(line.m_pumpCalls.size(), 5u + 50) << "the read waited on after the loss";
    EXPECT_FALSE(line.m_handle.LineLoss().empty());
}

TEST(RegisterWriteFailure, ClosedPortRaises)
{
    CameraLine line;
    line.m_port.Close();
    EXPECT_THROW(line.m_handle.IspWrite16(0x3008, 0x80), CRuntimeException);
    int value = 0;
    EXPECT_THROW(line.m_handle.IspRead8(0x10, value), CRuntimeException);
    // The request is written before the first wait, so a failing write leaves by exception with no
    // time spent.
    EXPECT_TRUE(line.m_pumpCalls.empty());
}

}  // namespace
