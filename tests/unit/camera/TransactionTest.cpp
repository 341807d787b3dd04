/*
 * Runs the request and reply transactions of CMorvenMsgHandle against a scripted camera and checks
 * the bytes sent, the values decoded and the failure text returned. A table row combines an
 * Operation, which calls the handle and turns its outputs into text, with the replies the camera
 * gives; one test body runs them all. The tests after the table count polls and look at late,
 * partial and stray data, at a closed or lost line and at a stop request. The script goes in
 * before the operation starts, since the whole exchange takes place inside that one call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "CameraLine.h"
#include "platform/MessagePump.h"
#include "serial/RuntimeException.h"
#include "support/CaseName.h"

namespace {

// Requests share one layout: 5A A5, a two-byte length, the payload, and FF at the end. The length
// counts the payload without that FF, here 2 for 08 0C.
const Bytes kParamsRequest = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x0C, 0xFF};
// Gives the decoded text of the parameter rows: 25 80 is 9600, FD read as a signed byte is -3, and
// 01 2C is 300.
const Bytes kParamsBlock = {0x25, 0x80, 0x01, 0x02, 0x01, 0x00, 0xFD, 0x02, 0x00, 0x01, 0x2C, 0x07, 0x00};
// The length 0F is 15, the two code bytes plus the 13 of the block. The replies here have no
// closing FF.
const Bytes kParamsReply = Concat({{0x5A, 0xA5, 0x00, 0x0F, 0x08, 0x0C}, kParamsBlock});

// Serves in both directions, as the content of a read reply and as the payload of a write, so both
// must agree on the byte order.
const Bytes kUserBlock = {0x4B, 0x00, 0x01, 0x03, 0x02, 0x05, 0x0E, 0x01,
                          0xF6, 0x0C, 0x00, 0x01, 0x00, 0x0B, 0x02, 0x04};

// Takes zoom and focus already split into high and low bytes, so the expected request does not
// depend on a conversion of its own. Positions 100 and 200 are 00 64 00 C8, and -1 is FF FF.
Bytes Motor(uint8_t zh, uint8_t zl, uint8_t fh, uint8_t fl)
{
    return {0x5A, 0xA5, 0x00, 0x06, 0x08, 0x01, zh, zl, fh, fl, 0xFF};
}
// The last byte does not decide about success: other tests answer with 01 or FF in its place and
// the move still counts as done.
const Bytes kMotorAck = {0x5A, 0xA5, 0x00, 0x03, 0x08, 0x01, 0x00};

// 01 F4 is 500, the zoom that ReadCurve() asks for.
const Bytes kFocusCurveRequest = {0x5A, 0xA5, 0x00, 0x04, 0x08, 0x09, 0x01, 0xF4, 0xFF};
// The announced count and the number of values really sent are separate, so that a reply can
// promise more than it delivers. The length stays at 18 hex, or 24, in all cases: two code bytes,
// two count bytes and ten values, even when sixteen follow.
Bytes FocusCurveReply(int count, int values)
{
    Bytes b = {0x5A, 0xA5, 0x00, 0x18, 0x08, 0x09, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    for (int i = 1; i <= values; ++i) {
        // Values start at 1001 (03 E9), so none is zero and a value taken from an unfilled buffer
        // stands out.
        const int v = 1000 + i;
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
    return b;
}
// Takes the half-open range from up to, but not including, to; to must not exceed the size. A
// curve reply cut at 28 has its 8 leading bytes and ten values, which leaves six values for the
// range 28 to 40.
Bytes Slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

const Bytes kFocusValueRequest = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x02, 0xFF};
// The value sits in bytes 10 to 13: 00 01 E2 40 is 123456. The code is a parameter because the
// reply is accepted with 00, while 02 is refused.
Bytes FocusValueReply(uint8_t code)
{
    Bytes b = {0x5A, 0xA5, 0x00, 0x16, 0x08, code, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xE2, 0x40};
    // Fills up to the announced size, 4 bytes before the payload plus 16 hex, or 22.
    b.resize(26, 0x00);
    return b;
}

// The answer names the zoom calibrated (1234 unless told) before its focus, -500.
Bytes CalibrationReply(uint8_t code, int zoom = 1234)
{
    // Zoom is sent high byte first: 1234 is 04 D2. FE 0C is -500 as a signed 16-bit number.
    Bytes b = {0x5A, 0xA5, 0x00, 0x16, 0x08, code, static_cast<uint8_t>(zoom >> 8), static_cast<uint8_t>(zoom),
               0xFE, 0x0C};
    b.resize(26, 0x00);
    return b;
}

// Puts the count before the values, so one string comparison covers both and an empty result reads
// "0:".
std::string Values(const int16_t* values, int count)
{
    std::ostringstream out;
    out << count << ":";
    for (int i = 0; i < count; ++i)
        out << " " << values[i];
    return out.str();
}

// Must follow the same numbering as FocusCurveReply: for a count of 2 it gives "2: 1001 1002".
std::string ExpectedCurve(int count)
{
    std::ostringstream out;
    out << count << ":";
    for (int i = 1; i <= count; ++i)
        out << " " << 1000 + i;
    return out.str();
}

// Runs one operation; `decoded` receives its outputs as text.
using Operation = std::function<TransactionResult(CMorvenMsgHandle&, std::string& decoded)>;

// The request field holds everything written during the run, so an operation that sends two
// requests lists them joined and scripts one exchange for each. The decoded text is checked on
// failure too, which shows that the outputs kept their starting values.
struct TransactionCase {
    const char* name;
    Operation run;
    Bytes request;
    std::vector<Exchange> camera;
    int result;  // 1 ok, 0 failed
    std::string decoded;
    std::vector<std::string> messages;  // the failure text, when it has one
};

// An empty failure text gives an empty list, so a silent failure and a success look alike here;
// the result field tells them apart.
std::vector<std::string> Messages(const TransactionResult& result)
{
    if (result.failure.empty())
        return {};
    return {result.failure};
}

Operation ReadParams()
{
    return [](CMorvenMsgHandle& h, std::string& d) {
        DeviceConfigRecord r;
        // A starting value that no reply in the table sends; "baud 1" in the decoded text proves
        // that a failed read left the record alone.
        r.baudRate = 1;
        TransactionResult result = h.ReadDeviceConfig(r);
        d = "baud " + std::to_string(r.baudRate) + " offset " + std::to_string(r.curveOffset) + " length " +
            std::to_string(r.curveLength);
        return result;
    };
}

Operation ReadUser()
{
    return [](CMorvenMsgHandle& h, std::string& d) {
        UserConfigBlock b;
        TransactionResult result = h.ReadUserConfig(b);
        const auto bytes = b.ToBytes();
        // Compares all sixteen bytes at once. After a failed read the block still has its initial
        // content, which differs from kUserBlock and gives "other".
        d = Bytes(bytes.begin(), bytes.end()) == kUserBlock ? "block" : "other";
        return result;
    };
}

Operation ReadLimits()
{
    return [](CMorvenMsgHandle& h, std::string& d) {
        TransactionResult result = h.ReadMotorLimits();
        // The limits are stored in the handle and not returned, so they are read from its members,
        // together with the flag that says whether they may be used.
        d = std::to_string(h.m_zoomMax) + " " + std::to_string(h.m_zoomMin) + " " + std::to_string(h.m_focusMax) + " " +
            std::to_string(h.m_focusMin) + " valid " + std::to_string(h.m_limitsValid);
        return result;
    };
}

Operation ReadCurve()
{
    return [](CMorvenMsgHandle& h, std::string& d) {
        // Room for sixteen values, the most the handle delivers: a reply that announces 20 still
        // comes back as sixteen.
        int16_t values[16] = {};
        int count = -1;
        TransactionResult result = h.ReadFocusCurve(500, values, count);
        // A count still at -1 is shown as 0, so that Values() prints "0:"; a failed row therefore
        // does not tell whether count was cleared or left alone.
        d = Values(values, count < 0 ? 0 : count);
        return result;
    };
}

Operation ReadFocus()
{
    return [](CMorvenMsgHandle& h, std::string& d) {
        int32_t value = -1;
        // Moves the motor to zoom 100 and focus 200 first, then asks for the value. The query goes
        // out even if the move fails, so the result can be ok and still carry the failure text of
        // the move.
        TransactionResult result = h.ReadFocusValue(100, 200, value);
        d = std::to_string(value);
        return result;
    };
}

Operation ReadOffset()
{
    return [](CMorvenMsgHandle& h, std::string& d) {
        // Not zero, so an untouched output can be told from a decoded one; the failing row expects
        // 99.
        int16_t offset = 99;
        TransactionResult result = h.ReadCurveOffset(offset);
        d = std::to_string(offset);
        return result;
    };
}

Operation Calibrate()
{
    return [](CMorvenMsgHandle& h, std::string& d) {
        int16_t focus = 99;
        // The zoom must match the default of CalibrationReply, because an answer that names
        // another zoom is not accepted.
        TransactionResult result = h.CalibrateCurvePoint(1234, focus);
        d = std::to_string(focus);
        return result;
    };
}

Operation Simple(std::function<TransactionResult(CMorvenMsgHandle&)> f)
{
    // The function is captured by copy, since the parameter is gone by the time the operation
    // runs. The decoded text stays empty.
    return [f](CMorvenMsgHandle& h, std::string&) { return f(h); };
}

// The first argument is the length of the request to be answered, FF included: 7 for a plain read,
// 11 for a motor move. Chunks let a reply arrive in parts, and an empty list keeps the camera
// silent.
Exchange At(size_t requestLength, std::vector<Bytes> chunks, int gapPumps = 5)
{
    return {requestLength, std::move(chunks), gapPumps};
}

// Compared character by character with the text the handle returns, so a change of wording there
// has to be made here as well.
const std::string kParamsFailed = "读取机芯参数配置失败!";
const std::string kCurveFailed = "读取Focus曲线失败!";

// clang-format off
const TransactionCase kTransactionCases[] = {
    {.name = "ParamsDecodedBigEndian", .run = ReadParams(), .request = kParamsRequest,
     .camera = {At(7, {kParamsReply})}, .result = 1, .decoded = "baud 9600 offset -3 length 300", .messages = {}},
    {.name = "ParamsStrayBytesBeforeReplySkipped", .run = ReadParams(), .request = kParamsRequest,
     .camera = {At(7, {Concat({{0x11, 0x5A, 0x22, 0xA5}, kParamsReply})})}, .result = 1,
     .decoded = "baud 9600 offset -3 length 300", .messages = {}},
    // A candidate that is not the reply is passed over, also when the reply lies right behind it.
    {.name = "ParamsStrayHeaderBeforeReplyPassedOver", .run = ReadParams(), .request = kParamsRequest,
     .camera = {At(7, {Concat({{0x5A, 0xA5}, kParamsReply})})}, .result = 1,
     .decoded = "baud 9600 offset -3 length 300", .messages = {}},
    {.name = "ParamsAfterAnotherRequestsLateReply", .run = ReadParams(), .request = kParamsRequest,
     .camera = {At(7, {kMotorAck, kParamsReply})}, .result = 1, .decoded = "baud 9600 offset -3 length 300",
     .messages = {}},
    {.name = "ParamsReplyWithLen10Fails", .run = ReadParams(), .request = kParamsRequest,
     .camera = {At(7, {Concat({{0x5A, 0xA5, 0x00, 0x10, 0x08, 0x0C}, kParamsBlock})})}, .result = 0,
     .decoded = "baud 1 offset 0 length 0", .messages = {kParamsFailed}},
    {.name = "ParamsReplyWithOtherCodeFails", .run = ReadParams(), .request = kParamsRequest,
     .camera = {At(7, {Concat({{0x5A, 0xA5, 0x00, 0x0F, 0x08, 0x0E}, kParamsBlock})})}, .result = 0,
     .decoded = "baud 1 offset 0 length 0", .messages = {kParamsFailed}},
    {.name = "ParamsHeaderOnlyFailsOnMissingBytes", .run = ReadParams(), .request = kParamsRequest,
     .camera = {At(7, {Slice(kParamsReply, 0, 6)})}, .result = 0, .decoded = "baud 1 offset 0 length 0",
     .messages = {kParamsFailed}},
    {.name = "UserBlockDecoded", .run = ReadUser(), .request = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x0E, 0xFF},
     .camera = {At(7, {Concat({{0x5A, 0xA5, 0x00, 0x12, 0x08, 0x0E}, kUserBlock})})}, .result = 1, .decoded = "block",
     .messages = {}},
    {.name = "UserBlockShortReplyFails", .run = ReadUser(), .request = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x0E, 0xFF},
     .camera = {At(7, {Concat({{0x5A, 0xA5, 0x00, 0x12, 0x08, 0x0E}, Slice(kUserBlock, 0, 15)})})}, .result = 0,
     .decoded = "other", .messages = {"读取用户配置失败!"}},
    // The answer is not examined: there is no outcome to give but the bytes sent.
    {.name = "WriteUserConfigExaminesNoAcknowledgement",
     .run = Simple([](CMorvenMsgHandle& h) {
         h.WriteUserConfig(UserConfigBlock::FromBytes(kUserBlock.data()));
         // A default result is not ok and has no failure text, which is why this row expects 0 and
         // no message. It says nothing about the write.
         return TransactionResult{};
     }),
     .request = Concat({{0x5A, 0xA5, 0x00, 0x12, 0x08, 0x0D}, kUserBlock, {0xFF}}),
     .camera = {At(23, {{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x0D, 0x00}})}, .result = 0, .decoded = "", .messages = {}},
    {.name = "MotorLimitsSigned", .run = ReadLimits(), .request = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x07, 0xFF},
     .camera = {At(7, {{0x5A, 0xA5, 0x00, 0x0A, 0x08, 0x07, 0x7F, 0xFF, 0xFF, 0xFF, 0x04, 0xB0, 0xFF, 0xFB}})},
     .result = 1, .decoded = "32767 -1 1200 -5 valid 1", .messages = {}},
    {.name = "MotorLimitsWrongLengthLeavesThemInvalid", .run = ReadLimits(),
     .request = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x07, 0xFF},
     .camera = {At(7, {{0x5A, 0xA5, 0x00, 0x0B, 0x08, 0x07, 0x7F, 0xFF, 0xFF, 0xFF, 0x04, 0xB0, 0xFF, 0xFB}})},
     .result = 0, .decoded = "0 0 0 0 valid 0", .messages = {"读取马达位置极限值失败!"}},
    {.name = "MotorNegativeZoomSentAsLow16Bits",
     .run = Simple([](CMorvenMsgHandle& h) { return h.SetMotorPosition(-1, 300); }),
     .request = Motor(0xFF, 0xFF, 0x01, 0x2C), .camera = {At(11, {{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x01, 0x01}})},
     .result = 1, .decoded = "", .messages = {}},
    {.name = "MotorWrongCodeFailsWithPositions",
     .run = Simple([](CMorvenMsgHandle& h) { return h.SetMotorPosition(-1, 300); }),
     .request = Motor(0xFF, 0xFF, 0x01, 0x2C), .camera = {At(11, {{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x04, 0x00}})},
     .result = 0, .decoded = "", .messages = {"设置马达失败! zoom = -1. focus = 300"}},
    {.name = "FocusCurveTenValues", .run = ReadCurve(), .request = kFocusCurveRequest,
     .camera = {At(9, {FocusCurveReply(10, 10)})}, .result = 1, .decoded = ExpectedCurve(10), .messages = {}},
    {.name = "FocusCurveCountZeroSucceedsEmpty", .run = ReadCurve(), .request = kFocusCurveRequest,
     .camera = {At(9, {FocusCurveReply(0, 10)})}, .result = 1, .decoded = ExpectedCurve(0), .messages = {}},
    {.name = "FocusCurveCount20GivesSixteen", .run = ReadCurve(), .request = kFocusCurveRequest,
     .camera = {At(9, {FocusCurveReply(20, 20)})}, .result = 1, .decoded = ExpectedCurve(16), .messages = {}},
    {.name = "FocusCurveLateValuesElevenToSixteenRead", .run = ReadCurve(), .request = kFocusCurveRequest,
     .camera = {At(9, {Slice(FocusCurveReply(16, 16), 0, 28), Slice(FocusCurveReply(16, 16), 28, 40)})}, .result = 1,
     .decoded = ExpectedCurve(16), .messages = {}},
    {.name = "FocusCurveMissingValuesFail", .run = ReadCurve(), .request = kFocusCurveRequest,
     .camera = {At(9, {FocusCurveReply(16, 10)})}, .result = 0, .decoded = ExpectedCurve(0),
     .messages = {kCurveFailed}},
    {.name = "FocusCurveWrongLengthFails", .run = ReadCurve(), .request = kFocusCurveRequest,
     .camera = {At(9, {Concat({{0x5A, 0xA5, 0x00, 0x17}, Slice(FocusCurveReply(10, 10), 4, 28)})})}, .result = 0,
     .decoded = ExpectedCurve(0), .messages = {kCurveFailed}},
    {.name = "FocusValueAnsweredWithCode00", .run = ReadFocus(),
     .request = Concat({Motor(0x00, 0x64, 0x00, 0xC8), kFocusValueRequest}),
     .camera = {At(11, {kMotorAck}), At(7, {FocusValueReply(0x00)})}, .result = 1, .decoded = "123456",
     .messages = {}},
    {.name = "FocusValueWithCode02RejectedSilently", .run = ReadFocus(),
     .request = Concat({Motor(0x00, 0x64, 0x00, 0xC8), kFocusValueRequest}),
     .camera = {At(11, {kMotorAck}), At(7, {FocusValueReply(0x02)})}, .result = 0, .decoded = "-1", .messages = {}},
    {.name = "FocusValueAskedEvenWhenMoveFails", .run = ReadFocus(),
     .request = Concat({Motor(0x00, 0x64, 0x00, 0xC8), kFocusValueRequest}),
     .camera = {At(11, {}), At(7, {FocusValueReply(0x00)})}, .result = 1, .decoded = "123456",
     .messages = {"设置马达失败! zoom = 100. focus = 200"}},
    {.name = "OffsetWriteStatus00Succeeds", .run = Simple([](CMorvenMsgHandle& h) { return h.WriteCurveOffset(-2); }),
     .request = {0x5A, 0xA5, 0x00, 0x04, 0x08, 0x04, 0xFF, 0xFE, 0xFF},
     .camera = {At(9, {{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x04, 0x00}})}, .result = 1, .decoded = "", .messages = {}},
    {.name = "OffsetWriteStatus01Fails",
     .run = Simple([](CMorvenMsgHandle& h) { return h.WriteCurveOffset(0x10305); }),
     .request = {0x5A, 0xA5, 0x00, 0x04, 0x08, 0x04, 0x03, 0x05, 0xFF},
     .camera = {At(9, {{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x04, 0x01}})}, .result = 0, .decoded = "",
     .messages = {"写曲线偏移量失败!"}},
    // A zeroed reply buffer would pass the status check: the byte must have arrived.
    {.name = "OffsetWriteMissingStatusFails",
     .run = Simple([](CMorvenMsgHandle& h) { return h.WriteCurveOffset(0); }),
     .request = {0x5A, 0xA5, 0x00, 0x04, 0x08, 0x04, 0x00, 0x00, 0xFF},
     .camera = {At(9, {{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x04}})}, .result = 0, .decoded = "",
     .messages = {"写曲线偏移量失败!"}},
    {.name = "OffsetReadWaitsForItsEighthByte", .run = ReadOffset(),
     .request = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x03, 0xFF},
     .camera = {At(7, {{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x03, 0x12}, {0x34}})}, .result = 1, .decoded = "4660",
     .messages = {}},
    {.name = "OffsetReadNegative", .run = ReadOffset(), .request = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x03, 0xFF},
     .camera = {At(7, {{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x03, 0xF6, 0x0C}})}, .result = 1, .decoded = "-2548",
     .messages = {}},
    {.name = "OffsetReadWithoutLowByteFails", .run = ReadOffset(),
     .request = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x03, 0xFF},
     .camera = {At(7, {{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x03, 0x12}})}, .result = 0, .decoded = "99",
     .messages = {"读取曲线偏移量失败!"}},
    {.name = "CalibrationPointDecoded", .run = Calibrate(),
     .request = {0x5A, 0xA5, 0x00, 0x04, 0x08, 0x00, 0x04, 0xD2, 0xFF}, .camera = {At(9, {CalibrationReply(0x00)})},
     .result = 1, .decoded = "-500", .messages = {}},
    {.name = "CalibrationAnswerForAnotherZoomIsNotThisPoints", .run = Calibrate(),
     .request = {0x5A, 0xA5, 0x00, 0x04, 0x08, 0x00, 0x04, 0xD2, 0xFF},
     .camera = {At(9, {CalibrationReply(0x00, 1000)})}, .result = 0, .decoded = "99",
     .messages = {"曲线校准失败! zoom = 1234"}},
    {.name = "CalibrationWrongCodeFailsWithZoom", .run = Calibrate(),
     .request = {0x5A, 0xA5, 0x00, 0x04, 0x08, 0x00, 0x04, 0xD2, 0xFF}, .camera = {At(9, {CalibrationReply(0x01)})},
     .result = 0, .decoded = "99", .messages = {"曲线校准失败! zoom = 1234"}},
};
// clang-format on

}  // namespace

class Transaction : public testing::TestWithParam<TransactionCase> {};

TEST_P(Transaction, AgainstScriptedCamera)
{
    const TransactionCase& c = GetParam();
    CameraLine line;
    line.Script(c.camera);
    std::string decoded;
    const TransactionResult result = c.run(line.m_handle, decoded);
    EXPECT_EQ(result.ok ? 1 : 0, c.result);
    EXPECT_EQ(line.Wire(), c.request);
    EXPECT_EQ(decoded, c.decoded);
    // The failure text is returned to the caller, who decides whether to show it; the check below
    // makes sure that the handle did not.
    EXPECT_EQ(Messages(result), c.messages);
    EXPECT_TRUE(line.m_prompter.m_messages.empty()) << "a transaction showed a message itself";
}

INSTANTIATE_TEST_SUITE_P(Cases, Transaction, testing::ValuesIn(kTransactionCases), CaseName());

TEST(TransactionLine, SilentCameraGivesUpAfterFiveHundredPolls)
{
    CameraLine line(/*realTime=*/true);
    DeviceConfigRecord record;
    // Marks the record, so that the check after the failure can see it was not overwritten.
    record.baudRate = 1;
    const TransactionResult result = line.m_handle.ReadDeviceConfig(record);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(record.baudRate, 1);
    EXPECT_EQ(result.failure, kParamsFailed);
    // The 50 ms wait after the request comes first, then the 500 polls of 10 ms.
    std::vector<unsigned> expected{50};
    expected.insert(expected.end(), 500, 10);
    EXPECT_EQ(line.m_pumpCalls, expected);
}

TEST(TransactionLine, CalibrationAllowsFiveThousandPolls)
{
    CameraLine line;
    int16_t focus = 0;
    EXPECT_FALSE(line.m_handle.CalibrateCurvePoint(1, focus).ok);
    // The first wait plus ten times the polls of an ordinary transaction; a limit shared by both
    // would fail here.
    EXPECT_EQ(line.m_pumpCalls.size(), 1u + 5000u);
}

// A reply that arrives in parts ends the wait at the poll that completes it.
TEST(TransactionLine, StopsPollingOnceTheReplyIsWhole)
{
    CameraLine line;
    // The first part ends after the length field. Having a header and a length must not end the
    // wait; it goes on until all seven bytes are there.
    line.Script({At(11, {Slice(kMotorAck, 0, 4), Slice(kMotorAck, 4, 7)}, /*gapPumps=*/2)});
    EXPECT_TRUE(line.m_handle.SetMotorPosition(1, 2).ok);
    // The second poll completes the reply and is the last one, although 498 would remain.
    EXPECT_EQ(line.m_pumpCalls, (std::vector<unsigned>{50, 10, 10}));
}

// A reply cut short fails once the polls run out, and leaves nothing behind for the next.
TEST(TransactionLine, ShortReplyFailsAndLeavesTheRingEmpty)
{
    CameraLine line;
    // One stray byte, then four of the seven reply bytes, so the search finds a header whose
    // payload never comes.
    line.Script({At(11, {Concat({{0x11}, Slice(kMotorAck, 0, 4)})})});
    const TransactionResult result = line.m_handle.SetMotorPosition(1, 2);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(line.m_pumpCalls.size(), 1u + 500u);
    EXPECT_EQ(result.failure, "设置马达失败! zoom = 1. focus = 2");
    // Bytes left in the ring could otherwise be joined with the start of the next reply.
    EXPECT_TRUE(line.m_handle.RingEmpty());
}

// A far end one request late: the first point's answer comes after its wait ended, while the
// next point waits; it is passed over, and the next point gets its own.
TEST(TransactionLine, LateAnswerIsNeverTheNextPointsAnswer)
{
    CameraLine line;
    // Answers for zoom 0 and gets its own focus below, 00 2A or 42, so that it cannot be confused
    // with the -500 of the late answer.
    Bytes second = CalibrationReply(0x00, 0);
    second[8] = 0x00;
    second[9] = 0x2A;
    // The first request stays unanswered. The second gets the reply for zoom 1000 and right after
    // it the one for zoom 0.
    line.Script({At(9, {}), At(9, {CalibrationReply(0x00, 1000), second})});
    int16_t focus = 99;
    const TransactionResult late = line.m_handle.CalibrateCurvePoint(1000, focus);
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.failure, "曲线校准失败! zoom = 1000");
    // Both answers have the right header, length and code; the zoom they name is what separates
    // them.
    const TransactionResult next = line.m_handle.CalibrateCurvePoint(0, focus);
    EXPECT_TRUE(next.ok);
    EXPECT_EQ(next.failure, "");
    EXPECT_EQ(focus, 42);
}

TEST(TransactionLine, DataReceivedWhileIdleDoesNotDisturbTheNextTransaction)
{
    CameraLine line;
    // More than a ring of unread traffic, fake headers included.
    Bytes idle(5000, 0x33);
    // Plants a header every 97 bytes. The last index is 4947, so writing to i + 1 stays inside the
    // 5000 bytes.
    for (size_t i = 0; i < idle.size(); i += 97) {
        idle[i] = 0x5A;
        idle[i + 1] = 0xA5;
    }
    // Sent before the script is set, so it belongs to no request and has to be out of the way when
    // the reply is searched.
    line.SendNow(idle);
    line.Script({At(7, {kParamsReply})});
    DeviceConfigRecord record;
    EXPECT_TRUE(line.m_handle.ReadDeviceConfig(record).ok);
    // Compares the whole record in its byte form, fields without a check of their own included.
    EXPECT_EQ(record.ToBytes(), DeviceConfigRecord::FromBytes(kParamsBlock.data()).ToBytes());
}

TEST(TransactionLine, WriteFailureLeavesBeforeAnyWait)
{
    CameraLine line;
    line.m_port.Close();
    DeviceConfigRecord record;
    try {
        (void)line.m_handle.ReadDeviceConfig(record);
        // Reached only if the read returns normally, which would otherwise let the test pass
        // without an exception.
        FAIL() << "no exception";
    } catch (const CRuntimeException& e) {
        EXPECT_EQ(ExceptionText(e), "SerialPort is closed, write data fail");
    }
    // The request is written before the first wait, so the exception comes without any delay and
    // without a message box.
    EXPECT_TRUE(line.m_pumpCalls.empty());
    EXPECT_TRUE(line.m_prompter.m_messages.empty());
}

namespace {

struct LineLossCase {
    const char* name;
    bool calibration;  // CalibrateCurvePoint (5000 polls) rather than ReadDeviceConfig (500)
    bool closePort;    // a handler inside the wait closes the port; else the far end hangs up
};

// Declared in the unnamed namespace together with its case type, while the test body and the table
// follow outside it.
class LineLoss : public testing::TestWithParam<LineLossCase> {};

}  // namespace

// The wait ends within a few polls of the loss, not after its hundreds; the transaction fails
// with its own message, and the handle says why. A calibration point shows none: its run
// ends there and says that the line went.
TEST_P(LineLoss, EndsTheWaitAtOnceAndTheTransactionFails)
{
    const LineLossCase& c = GetParam();
    CameraLine line(/*realTime=*/true);
    // The first call is the wait after the request, so the loss falls into the polling.
    constexpr size_t kLossAtCall = 5;
    line.m_onPump = [&](size_t call) {
        if (call != kLossAtCall)
            return;
        if (c.closePort)
            line.m_port.Close();
        else
            line.m_pty.CloseMaster();
    };
    // Starts as a success, so the check for a failure below can pass only if the transaction
    // itself reported one.
    TransactionResult result = TransactionResult::Done();
    if (c.calibration) {
        int16_t focus = 0;
        result = line.m_handle.CalibrateCurvePoint(1, focus);
    } else {
        DeviceConfigRecord record;
        result = line.m_handle.ReadDeviceConfig(record);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, c.calibration ? std::string() : kParamsFailed);
    // Far below the 501 waits of a parameter read and the 5001 of a calibration point, with some
    // room for the loss to be noticed.
    EXPECT_LT(line.m_pumpCalls.size(), kLossAtCall + 50) << "the wait ran on after the loss";
    // A lost line and a requested stop both cut the wait short; the handle keeps them apart so
    // that the caller can give the right reason.
    EXPECT_FALSE(line.m_handle.WaitStopped());
    if (c.closePort) {
        // A port closed on this side has one fixed text. For a hang-up the test asks only that
        // some reason is given.
        EXPECT_EQ(line.m_handle.LineLoss(), CMorvenMsgHandle::kPortClosedText);
    } else {
        EXPECT_FALSE(line.m_handle.LineLoss().empty());
    }
}

const LineLossCase kLineLossCases[] = {
    {"FarEndHangsUpDuringARead", false, false},
    {"FarEndHangsUpDuringACalibrationPoint", true, false},
    {"PortClosedInsideTheWait", false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, LineLoss, testing::ValuesIn(kLineLossCases), CaseName());

// A stop asked inside the wait ends it as a lost line does: at once and without a message.
TEST(TransactionLine, StopRequestEndsTheWaitAtOnce)
{
    CameraLine line(/*realTime=*/true);
    line.m_onPump = [](size_t call) {
        // Asked from inside a pump call, as it would be by a handler that runs while the
        // transaction waits.
        if (call == 5)
            platform::RequestStop();
    };
    int16_t focus = 0;
    const TransactionResult result = line.m_handle.CalibrateCurvePoint(1, focus);
    // The request is made through the platform and not through the handle, so it is cleared here
    // to keep it from reaching the transaction below.
    platform::ClearStopRequest();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, "");
    EXPECT_TRUE(line.m_handle.WaitStopped());
    // A stop is not a loss: the line still works, and the second half of this test uses it again.
    EXPECT_TRUE(line.m_handle.LineLoss().empty());
    EXPECT_LT(line.m_pumpCalls.size(), 10u) << "the wait ran on after the stop";

    // The next transaction waits as usual again.
    line.Script({{11, {{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x01, 0xFF}}}});
    EXPECT_TRUE(line.m_handle.SetMotorPosition(1, 2).ok);
    // The flag describes the latest wait. It was still set after the request had been cleared, and
    // the new transaction is what resets it.
    EXPECT_FALSE(line.m_handle.WaitStopped());
}

TEST(TransactionLine, AWaitThatRanItsCourseReportsNoLoss)
{
    CameraLine line;
    line.Script({At(7, {kParamsReply})});
    DeviceConfigRecord record;
    ASSERT_TRUE(line.m_handle.ReadDeviceConfig(record).ok);
    // An empty text is how a caller learns that the line held, so a successful wait must not leave
    // a reason behind.
    EXPECT_EQ(line.m_handle.LineLoss(), "");
}
