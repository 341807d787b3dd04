/*
 * Feeds chosen bytes to a CTrafficDecoder, cut and timed as a test wants, and checks the rows that
 * come out: their protocol, name, fields, problem text, bytes and stamp. Line holds the decoder
 * under test; its writes and reads go through one call to Feed, and Rows flushes the decoder and
 * hands over what it has put out. Two tables drive the single-frame checks, one of well-formed
 * frames and one of faulty ones. The plain tests cover what depends on several pieces or on
 * earlier traffic, such as splits, quiet gaps, replies named by their request and the boot
 * download. The decoder carries state from one piece to the next, so pieces are fed in time order
 * and a fresh Line starts each case.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decode/TrafficDecoder.h"
#include "decode/TrafficFormat.h"
#include "decode/TrafficRows.h"
#include "support/CaseName.h"
#include "support/Hex.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr auto kSent = LineDirection::Sent;
constexpr auto kReceived = LineDirection::Received;

Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A framed reply 5A A5 00 len body FF.
Bytes Reply(uint8_t len, Bytes body)
{
    // The length is taken as given and not worked out from the body, so a caller can build a reply
    // whose length byte disagrees with what it carries.
    Bytes f = {0x5A, 0xA5, 0x00, len};
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(0xFF);
    return f;
}

// A curve reply whose length byte stays 0x18 whatever the count: 4 leading body bytes and ten
// 16-bit values make 24. With a count of 2 the other eight values are padding the decoder has to
// leave out of the list; with 12 the last two values lie past the declared length and still have
// to be read.
Bytes CurveReply(size_t count)
{
    Bytes body = {0x08, 0x09, 0x00, uint8_t(count)};
    // Each value is 0x0100 + i, high byte first, so the list reads 256, 257, 258 and so on, and a
    // swapped or shifted byte shows at once in the fields text.
    for (size_t i = 0; i < std::max<size_t>(count, 10); ++i) {
        body.push_back(0x01);
        body.push_back(uint8_t(i));
    }
    return Reply(0x18, body);
}

// Feeds a decoder with stamps a test chooses (µs since an opening at 0).
class Line {
public:
    // Opening at stamp 0 makes a row's sinceOpenUs equal to the time the test passed in. It also
    // puts out an opening row, which tests reading Output() directly have to count.
    Line() { m_decoder.Opened("/dev/pts/9", {}, Stamp(0)); }

    // Both clocks move together: the first value is the time tests reckon with, the second the
    // same time on a fixed base of 1.7e15 µs.
    static LineStamp Stamp(int64_t us) { return {us, 1'700'000'000'000'000 + us}; }

    // A write given whole: it begins here and its announced length is the length of the piece. A
    // write cut in pieces goes through Piece instead, with the full length on the first piece.
    void Write(const Bytes& b, int64_t us) { Piece(kSent, b, us, true, b.size()); }
    // A piece of a write already begun, or of the received stream.
    void Piece(LineDirection d, const Bytes& b, int64_t us, bool begins = false, size_t writeLength = 0)
    {
        // The decoder gets a pointer into the caller's vector, which is often a temporary that
        // lives only until the end of the calling statement.
        m_decoder.Feed({d, b.data(), b.size(), Stamp(us), begins, writeLength});
    }
    void Receive(const Bytes& b, int64_t us) { Piece(kReceived, b, us); }

    // Every row so far, the opening row left out.
    std::vector<TrafficFrame> Rows()
    {
        // Bytes still held back, such as a frame cut short or the tail of a raw run, become rows
        // only by this flush. It also ends whatever was pending, so a frame cannot be continued
        // across a call to Rows.
        m_decoder.FlushAll();
        auto& out = m_decoder.Output();
        std::vector<TrafficFrame> rows;
        for (auto& f : out)
            if (f.name != "端口打开")
                rows.push_back(f);
        // The output is the decoder's own list, taken by reference. Clearing it makes a second
        // call return only the rows made since the first.
        out.clear();
        return rows;
    }

    // Public so that tests can drive the calls Line does not wrap: FlushQuiet, SetOutput, Closed
    // and a second Opened.
    CTrafficDecoder m_decoder;
};

// The rows as text, one line each, for the message of a failed check.
std::string Describe(const std::vector<TrafficFrame>& rows)
{
    std::string text;
    for (const TrafficFrame& f : rows)
        text += TrafficLine(f) + "\n";
    return text;
}

// One well-formed frame and the row it must give. The expected fields show how values are read: in
// SetMotorPositionSigned the bytes FF FF 01 2C are two signed 16-bit numbers, high byte first,
// giving zoom=-1 and focus=300.
struct KindCase {
    const char* name;
    LineDirection direction;
    Bytes bytes;
    TrafficProtocol protocol;
    const char* frameName;
    const char* fields;  // a part of the fields text
};

// clang-format off
const KindCase kKinds[] = {
    // The framed command set, requests.
    {"ReadDeviceConfig", kSent, Hex("5A A5 00 02 08 0C FF"), TrafficProtocol::Framed, "读取机芯参数", ""},
    {"ReadUserConfig", kSent, Hex("5A A5 00 02 08 0E FF"), TrafficProtocol::Framed, "读取用户配置", ""},
    {"ReadMotorLimits", kSent, Hex("5A A5 00 02 08 07 FF"), TrafficProtocol::Framed, "读取马达极限值", ""},
    {"SetMotorPositionSigned", kSent, Hex("5A A5 00 06 08 01 FF FF 01 2C FF"), TrafficProtocol::Framed,
     "设置马达位置", "zoom=-1 focus=300"},
    {"ReadFocusCurve", kSent, Hex("5A A5 00 04 08 09 01 F4 FF"), TrafficProtocol::Framed, "读取Focus曲线", "zoom=500"},
    {"ReadFocusValue", kSent, Hex("5A A5 00 02 08 02 FF"), TrafficProtocol::Framed, "读取聚焦值", ""},
    {"WriteCurveOffsetBothBytes", kSent, Hex("5A A5 00 04 08 04 03 FE FF"), TrafficProtocol::Framed, "写曲线偏移量",
     "偏移字=0x03FE 远端=3 近端=-2"},
    {"ReadCurveOffset", kSent, Hex("5A A5 00 02 08 03 FF"), TrafficProtocol::Framed, "读取曲线偏移量", ""},
    {"CalibrateCurvePoint", kSent, Hex("5A A5 00 04 08 00 03 E8 FF"), TrafficProtocol::Framed, "曲线校准", "zoom=1000"},
    {"WriteUserConfig", kSent, Hex("5A A5 00 12 08 0D 25 80 01 03 02 05 0E 01 FD 04 00 01 00 0B 02 03 FF"),
     TrafficProtocol::Framed, "写用户配置",
     "波特率=9600 校验位=偶校验 曲线序号=3 帧率=30 机芯地址码=5 机芯模式=14 曲线有效性=有效 曲线偏移量1=4 "
     "曲线偏移量2=-3 手动对焦=0 手动白平衡=1 保留字=0 标志=0x0B 日夜切换模式=夜晚 亮度=3"},
    // Replies.
    {"DeviceConfigReply", kReceived, Hex("5A A5 00 0F 08 0C 25 80 01 02 01 00 FE 02 01 00 10 00 00 FF"),
     TrafficProtocol::Framed, "机芯参数应答",
     "波特率=9600 校验位=偶校验 帧率=30 曲线有效性=有效 曲线偏移量=-2 IRCUT模式=自动 对焦模式=手动 曲线条数/长度=16"},
    {"UserConfigReply", kReceived, Hex("5A A5 00 12 08 0E 25 80 00 01 00 01 0E 01 00 00 00 00 00 03 00 05 FF"),
     TrafficProtocol::Framed, "用户配置应答", "波特率=9600 校验位=无 曲线序号=1 帧率=25 机芯地址码=1"},
    {"LimitsReply", kReceived, Hex("5A A5 00 0A 08 07 0F A0 00 00 07 D0 FF 38 FF"), TrafficProtocol::Framed,
     "马达极限值应答", "zoom上限=4000 zoom下限=0 focus上限=2000 focus下限=-200"},
    {"MotorReplyStatus", kReceived, Hex("5A A5 00 03 08 01 00 FF"), TrafficProtocol::Framed, "设置马达应答",
     "状态=0x00"},
    {"OffsetReplyCarriesLowBytePastLen", kReceived, Hex("5A A5 00 03 08 03 03 FE FF"), TrafficProtocol::Framed,
     "曲线偏移量应答", "远端=3 近端=-2"},
    {"OffsetWriteReplyStatus", kReceived, Hex("5A A5 00 03 08 04 01 FF"), TrafficProtocol::Framed,
     "写曲线偏移量应答", "状态=0x01"},
    {"CurveReplyShort", kReceived, CurveReply(2), TrafficProtocol::Framed, "Focus曲线应答", "条数=2 值=256,257"},
    {"CurveReplyValuesPastLen", kReceived, CurveReply(12), TrafficProtocol::Framed, "Focus曲线应答",
     "条数=12 值=256,257,258,259,260,261,262,263,264,265,266,267"},
    {"LensStatusReply", kReceived,
     Hex("5A A5 00 16 08 00 01 F4 00 64 00 01 E2 40 00 00 00 00 00 00 00 00 00 00 00 00 FF"),
     TrafficProtocol::Framed, "镜头状态应答", "focus=100 聚焦值=123456"},
    {"UserWriteReply", kReceived, Hex("5A A5 00 03 08 0D 00 FF"), TrafficProtocol::Framed, "写用户配置应答", ""},
    // Sensor registers, both forms.
    {"IspWrite16", kSent, Hex("5A A5 00 06 00 00 30 30 08 80 FF"), TrafficProtocol::SensorRegister,
     "ISP写寄存器(16位)", "传感器=OV 10633 地址=0x3008 值=0x80"},
    {"IspRead16", kSent, Hex("5A A5 00 05 00 01 30 30 10 FF"), TrafficProtocol::SensorRegister, "ISP读寄存器(16位)",
     "地址=0x3010"},
    {"IspWrite8", kSent, Hex("5A A5 00 06 00 00 32 1F 05 00 FF"), TrafficProtocol::SensorRegister,
     "ISP写寄存器(8位)", "传感器=PO3100K 地址=0x1F 值=0x05"},
    {"IspRead8", kSent, Hex("5A A5 00 05 00 01 32 1F 00 FF"), TrafficProtocol::SensorRegister, "ISP读寄存器(8位)",
     "地址=0x1F"},
    // Pelco-D with the camera's preset functions, and the freeze frame.
    {"PelcoZoomTele", kSent, Hex("FF 01 00 20 00 00 21"), TrafficProtocol::PelcoD, "变倍 望远", "地址=1"},
    {"PelcoFocusNear", kSent, Hex("FF 01 01 00 00 00 02"), TrafficProtocol::PelcoD, "聚焦 近", ""},
    {"PelcoStop", kSent, Hex("FF 01 00 00 00 00 01"), TrafficProtocol::PelcoD, "停止", ""},
    {"PelcoTiltUpChecksumWraps", kSent, Hex("FF FF 00 08 00 FF 06"), TrafficProtocol::PelcoD, "上",
     "地址=255 垂直速度=0xFF"},
    {"PelcoPanLeft", kSent, Hex("FF 01 00 04 FF 00 04"), TrafficProtocol::PelcoD, "左", "水平速度=0xFF"},
    {"PelcoCallPresetMenu", kSent, Hex("FF 01 00 07 00 35 3D"), TrafficProtocol::PelcoD, "调用预置位",
     "预置位=53 功能=进入菜单/设置"},
    {"PelcoCameraSerial", kSent, Hex("FF 01 00 07 00 41 49"), TrafficProtocol::PelcoD, "调用预置位",
     "功能=机芯串口 19200 偶校验"},
    {"PelcoSetPreset", kSent, Hex("FF 01 00 03 00 01 05"), TrafficProtocol::PelcoD, "设置预置位", "预置位=1"},
    {"PelcoClearPreset", kSent, Hex("FF 01 00 05 00 02 08"), TrafficProtocol::PelcoD, "清除预置位", "预置位=2"},
    {"FreezeToggle0", kSent, Hex("FF 01 40 00 00 00 41"), TrafficProtocol::CustomFreeze, "图像冻结/复位", "切换=0"},
    {"FreezeToggle1", kSent, Hex("FF 01 60 00 00 00 61"), TrafficProtocol::CustomFreeze, "图像冻结/复位", "切换=1"},
    // VISCA commands and replies.
    {"ViscaZoomTele", kSent, Hex("81 01 04 07 02 FF"), TrafficProtocol::Visca, "变倍 望远", "摄像机=1"},
    {"ViscaFocusStop", kSent, Hex("81 01 04 08 00 FF"), TrafficProtocol::Visca, "聚焦 停止", ""},
    {"ViscaIrCutNight", kSent, Hex("81 01 04 01 02 FF"), TrafficProtocol::Visca, "红外滤光片 开(夜晚)", ""},
    {"ViscaMirrorOff", kSent, Hex("81 01 04 61 03 FF"), TrafficProtocol::Visca, "左右翻转 关", ""},
    {"ViscaAck", kReceived, Hex("90 41 FF"), TrafficProtocol::Visca, "ACK", "套接字=1"},
    {"ViscaCompletion", kReceived, Hex("90 51 FF"), TrafficProtocol::Visca, "完成", ""},
    {"ViscaSyntaxError", kReceived, Hex("90 60 02 FF"), TrafficProtocol::Visca, "错误: 语法错误", ""},
    // Hitachi register strings.
    {"HitachiWrite", kSent, Ascii(":WFCBB99"), TrafficProtocol::Hitachi, "写寄存器",
     "寄存器=0xFCBB 值=0x99 含义=变倍 望远"},
    {"HitachiRead", kSent, Ascii(":RFFE700"), TrafficProtocol::Hitachi, "读寄存器", "寄存器=0xFFE7"},
    {"HitachiReadAnswer", kReceived, Ascii(":RFFE780"), TrafficProtocol::Hitachi, "读寄存器应答", "值=0x80"},
    // The boot loader's baud detection byte; anything else is raw, in hex and text.
    {"AutoBaudByte", kSent, Hex("40"), TrafficProtocol::BootLoader, "波特率自适应", ""},
    {"TerminalText", kSent, Hex("41 42 00"), TrafficProtocol::Raw, "原始数据", "文本=\"AB.\""},
};
// clang-format on

class FrameKinds : public testing::TestWithParam<KindCase> {};

TEST_P(FrameKinds, OneRowNamedWithItsFields)
{
    const KindCase& c = GetParam();
    Line line;
    // The direction is part of the input: the same kind of bytes can be a request when sent and an
    // answer when received, as the two Hitachi read rows of the table show.
    if (c.direction == kSent)
        line.Write(c.bytes, 10);
    else
        line.Receive(c.bytes, 10);
    const auto rows = line.Rows();
    ASSERT_EQ(rows.size(), 1u) << Describe(rows);
    const TrafficFrame& f = rows[0];
    EXPECT_EQ(f.protocol, c.protocol) << Describe(rows);
    EXPECT_EQ(f.name, c.frameName);
    // Looks for a part of the text, so a case may name just the fields it is about; the others go
    // unchecked.
    EXPECT_NE(TrafficFields(f).find(c.fields), std::string::npos) << TrafficFields(f);
    EXPECT_EQ(f.problem, "") << Describe(rows);
    // The row must own all the bytes, even those past the declared length.
    // OffsetReplyCarriesLowBytePastLen declares 3, which would end the frame at 3 + 5 = 8 bytes,
    // yet the row has to hold 9.
    EXPECT_EQ(f.bytes, c.bytes);
    EXPECT_EQ(f.direction, c.direction);
}

// CaseName gives the suffix of each test's name; gtest needs these to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Decoder, FrameKinds, testing::ValuesIn(kKinds), CaseName());

// Every split of a reply over two reads gives the one frame, stamped with its first byte.
TEST(Decoder, FrameSplitOverTwoReadsAtEveryPoint)
{
    // The length byte 0x0F counts the 15 bytes between itself and the closing FF, so the whole
    // frame is 4 + 15 + 1 = 20 bytes.
    const Bytes reply = Hex("5A A5 00 0F 08 0C 25 80 01 02 01 00 FE 02 01 00 10 00 00 FF");
    // Cuts run from 1 to 19, which leaves at least one byte on either side.
    for (size_t cut = 1; cut < reply.size(); ++cut) {
        Line line;
        line.Receive(Bytes(reply.begin(), reply.begin() + long(cut)), 1000);
        // The second read comes 2000 µs after the first. That gap has to stay below
        // CTrafficDecoder::kQuietUs, or the first part would be closed as a partial frame and two
        // rows would come out.
        line.Receive(Bytes(reply.begin() + long(cut), reply.end()), 3000);
        const auto rows = line.Rows();
        ASSERT_EQ(rows.size(), 1u) << "cut " << cut << "\n" << Describe(rows);
        EXPECT_EQ(rows[0].name, "机芯参数应答") << "cut " << cut;
        EXPECT_EQ(rows[0].bytes, reply);
        EXPECT_EQ(rows[0].sinceOpenUs, 1000);
    }
}

// Four frames of three protocols with nothing between them: each must end exactly where the next
// begins, as one byte too many or too few would spoil the one after it.
TEST(Decoder, FramesJoinedInOneReadAreTakenApart)
{
    Line line;
    Bytes joined = Hex("90 41 FF 90 51 FF 5A A5 00 03 08 01 00 FF");
    const Bytes hitachi = Ascii(":RFFE700");
    joined.insert(joined.end(), hitachi.begin(), hitachi.end());
    line.Receive(joined, 10);
    const auto rows = line.Rows();
    ASSERT_EQ(rows.size(), 4u) << Describe(rows);
    EXPECT_EQ(rows[0].name, "ACK");
    EXPECT_EQ(rows[1].name, "完成");
    EXPECT_EQ(rows[2].name, "设置马达应答");
    // The same text sent by the host would be named as a read request; here the received direction
    // makes it the answer.
    EXPECT_EQ(rows[3].name, "读寄存器应答");
}

// A frame with one thing wrong: it must still be recognised and named, with the fault told in the
// problem text, of which `problem` is a part.
struct FaultCase {
    const char* name;
    LineDirection direction;
    Bytes bytes;
    const char* frameName;
    const char* problem;
};

// The expected texts follow from the bytes. The Pelco sum is 01 + 00 + 20 + 00 + 00 = 0x21 where
// the frame carries 0x22. The reply cut short has 8 bytes, while its length 0x0F calls for 15 + 5
// = 20.
const FaultCase kFaults[] = {
    {"PelcoWrongChecksum", kSent, Hex("FF 01 00 20 00 00 22"), "变倍 望远", "校验和 0x22 应为 0x21"},
    // camsim's --wrong-length: the parameter reply declares one byte more than it carries.
    {"FramedReplyLenTooLarge", kReceived, Hex("5A A5 00 10 08 0C 25 80 01 02 01 00 FE 02 01 00 10 00 00 FF"),
     "机芯参数应答", "LEN 0x10 应为 0x0F"},
    {"FramedReplyLenTooSmall", kReceived, Hex("5A A5 00 02 08 01 00 FF"), "设置马达应答", "LEN 0x02 应为 0x03"},
    {"FramedRequestWrongEndByte", kSent, Hex("5A A5 00 02 08 0C 00"), "读取机芯参数", "结束字节 0x00 应为 0xFF"},
    {"FramedReplyCutShort", kReceived, Hex("5A A5 00 0F 08 0C 25 80"), "机芯参数应答", "不完整: 8 字节, 应为 20"},
    {"FocusReplyWithItsRequestCode", kReceived,
     Hex("5A A5 00 16 08 02 00 00 00 64 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00 FF"), "聚焦值应答",
     "应答代码应为 0x00"},
    {"BootAnswerWrongLastByte", kReceived, Hex("BF 6C 00 01"), "波特率自适应应答", "末字节 0x01 应为 0x00"},
};

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, FlaggedAndStillDecoded)
{
    const FaultCase& c = GetParam();
    Line line;
    // The boot answer is looked for only after the baud detection byte has been sent, so this case
    // writes 40 first. The case is picked by its name: renaming it in the table means renaming it
    // here too.
    if (c.name == std::string("BootAnswerWrongLastByte"))
        line.Write(Hex("40"), 1);
    if (c.direction == kSent)
        line.Write(c.bytes, 10);
    else
        line.Receive(c.bytes, 10);
    auto rows = line.Rows();
    // Drops the row of that preparing write, so that the checks below find the case's own row at
    // index 0.
    if (!rows.empty() && rows[0].name == "波特率自适应")
        rows.erase(rows.begin());
    ASSERT_EQ(rows.size(), 1u) << Describe(rows);
    EXPECT_EQ(rows[0].name, c.frameName);
    EXPECT_NE(rows[0].problem.find(c.problem), std::string::npos) << rows[0].problem;
    EXPECT_EQ(rows[0].bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Decoder, Faults, testing::ValuesIn(kFaults), CaseName());

// Taken at its word, length 0x10 would make the reply 16 + 5 = 21 bytes and swallow the 90 that
// opens the ACK. The row must stop at the FF that is its 20th byte, leaving 90 41 FF whole.
TEST(Decoder, WrongLenReplyDoesNotSwallowTheNextFrame)
{
    Line line;
    line.Receive(Hex("5A A5 00 10 08 0C 25 80 01 02 01 00 FE 02 01 00 10 00 00 FF 90 41 FF"), 10);
    const auto rows = line.Rows();
    ASSERT_EQ(rows.size(), 2u) << Describe(rows);
    EXPECT_EQ(rows[0].bytes.size(), 20u);
    EXPECT_EQ(rows[1].name, "ACK");
}

// A wrong sum in the middle of received bytes is no frame: FF is common in data.
TEST(Decoder, PelcoWithWrongChecksumMidStreamStaysRaw)
{
    // The same seven bytes are a flagged frame in PelcoWrongChecksum, where they start a write.
    // Here they are received after a stray 11, and all eight bytes must end up in one raw row.
    Line line;
    line.Receive(Hex("11 FF 01 00 20 00 00 22"), 10);
    const auto rows = line.Rows();
    ASSERT_EQ(rows.size(), 1u) << Describe(rows);
    EXPECT_EQ(rows[0].protocol, TrafficProtocol::Raw);
}

// Raw bytes have to be put out before the frame that follows them, or the rows would be out of
// order. The lone 5A between 22 and 33 looks like the start of a framed reply, but no A5 follows,
// so it joins its neighbours in one raw row.
TEST(Decoder, GarbageBetweenFramesBecomesRawRows)
{
    Line line;
    Bytes stream = Hex("00 11 5A A5 00 03 08 01 00 FF 22 5A 33");
    const Bytes hitachi = Ascii(":RFFE700");
    stream.insert(stream.end(), hitachi.begin(), hitachi.end());
    line.Receive(stream, 10);
    const auto rows = line.Rows();
    ASSERT_EQ(rows.size(), 4u) << Describe(rows);
    EXPECT_EQ(rows[0].protocol, TrafficProtocol::Raw);
    EXPECT_EQ(rows[0].bytes, Hex("00 11"));
    EXPECT_EQ(rows[1].name, "设置马达应答");
    EXPECT_EQ(rows[2].protocol, TrafficProtocol::Raw);
    EXPECT_EQ(rows[2].bytes, Hex("22 5A 33"));
    EXPECT_EQ(rows[3].name, "读寄存器应答");
}

TEST(Decoder, RawBytesComeInBoundedRowsAndEachWriteStartsOne)
{
    Line line;
    // Three rows come of this only while kRawRowBytes is from 50 to 74: two full rows must leave
    // something over, and the third must hold it. A change of the constant outside that range
    // calls for another length here.
    line.Receive(Bytes(150, 0x31), 10);
    // Both writes are raw, go the same way and lie 10 µs apart, yet they must not be merged: the
    // start of a write closes the raw row before it.
    line.Write(Ascii("AB"), 20);
    line.Write(Ascii("CD"), 30);
    const auto rows = line.Rows();
    ASSERT_EQ(rows.size(), 5u) << Describe(rows);
    EXPECT_EQ(rows[0].bytes.size(), CTrafficDecoder::kRawRowBytes);
    EXPECT_EQ(rows[1].bytes.size(), CTrafficDecoder::kRawRowBytes);
    EXPECT_EQ(rows[2].bytes.size(), 150 - 2 * CTrafficDecoder::kRawRowBytes);
    EXPECT_EQ(rows[3].bytes, Ascii("AB"));
    EXPECT_EQ(rows[4].bytes, Ascii("CD"));
}

// A run of raw bytes in pieces of every size around a row's: each row at the time of the
// piece its first byte came in, as frames and packed alike.
TEST(Decoder, RawRowsKeepTheTimeOfTheirFirstByte)
{
    const size_t kPieces[] = {10, 100, 1, 200, 63, 64, 65, 4096, 2, 128, 129};
    for (const bool packed : {false, true}) {
        Line line;
        CTrafficRows rows;
        // Set after Line has opened the port, so the opening row went to the decoder's own list,
        // where Rows drops it. From here on rows go to the packed store.
        if (packed)
            line.m_decoder.SetOutput(&rows);
        // Entry i is the time of the piece that brought byte i: bytes 0 to 9 have 1000, bytes 10
        // to 109 have 1010 and byte 110 has 1020.
        std::vector<int64_t> pieceUs;  // by byte
        int64_t us = 1000;
        for (const size_t n : kPieces) {
            line.Receive(Bytes(n, 0x31), us);
            pieceUs.insert(pieceUs.end(), n, us);
            us += 10;
        }
        line.m_decoder.FlushAll();
        // One of the two sources is empty in either round: the packed store when it was not set as
        // output, the decoder's list when it was. Joining them lets the same checks serve both.
        std::vector<TrafficFrame> got = line.Rows();
        for (size_t r = 0; r < rows.Size(); ++r)
            got.push_back(rows.At(r));
        // The row count is the byte total divided by the row size, rounded up, so just the last
        // row may be short.
        ASSERT_EQ(got.size(), (pieceUs.size() + CTrafficDecoder::kRawRowBytes - 1) / CTrafficDecoder::kRawRowBytes);
        for (size_t r = 0; r < got.size(); ++r) {
            // Rows before this one are full, so its first byte is r * kRawRowBytes into the
            // stream, whichever piece that falls in.
            const size_t first = r * CTrafficDecoder::kRawRowBytes;
            EXPECT_EQ(got[r].bytes.size(), std::min(CTrafficDecoder::kRawRowBytes, pieceUs.size() - first));
            EXPECT_EQ(got[r].sinceOpenUs, pieceUs[first]) << "row " << r << (packed ? ", packed" : "");
        }
    }
}

// A frame that stops short is ended by the line's quiet time, not held until more bytes come.
TEST(Decoder, QuietTimeEndsAPartialFrame)
{
    Line line;
    line.Receive(Hex("5A A5 00 0F 08 0C 25"), 1000);
    // The quiet time runs from the last byte, at 1000, and its end is included: one microsecond
    // before it nothing may happen, and exactly at it the partial frame must come out.
    line.m_decoder.FlushQuiet(Line::Stamp(1000 + CTrafficDecoder::kQuietUs - 1));
    EXPECT_TRUE(line.m_decoder.Output().size() == 1) << "only the opening row before the quiet time";
    line.m_decoder.FlushQuiet(Line::Stamp(1000 + CTrafficDecoder::kQuietUs));
    ASSERT_EQ(line.m_decoder.Output().size(), 2u);
    EXPECT_NE(line.m_decoder.Output()[1].problem.find("不完整"), std::string::npos);
    // And a read after a quiet gap starts afresh.
    line.Receive(Hex("5A A5"), 200'000);
    // Put together the two reads would be a complete motor reply. They are 200 ms apart and
    // FlushQuiet is not called between them, so Feed itself has to notice the gap and give up the
    // first part.
    line.Receive(Hex("00 03 08 01 00 FF"), 400'000);
    const auto rows = line.Rows();
    // The flagged partial frame is still in the output, as nothing has cleared it, so the two raw
    // rows come after it.
    ASSERT_EQ(rows.size(), 3u) << Describe(rows);
    EXPECT_EQ(rows[1].protocol, TrafficProtocol::Raw);
    EXPECT_EQ(rows[2].protocol, TrafficProtocol::Raw);
}

// A register read is answered by a bare byte with no framing, which only the request before it can
// explain. One request accounts for one byte: 42 is the value, and 43 falls back to raw.
TEST(Decoder, SensorReadAnswerIsTheNextByte)
{
    Line line;
    line.Write(Hex("5A A5 00 05 00 01 30 30 10 FF"), 10);
    line.Receive(Hex("42 43"), 20);
    const auto rows = line.Rows();
    ASSERT_EQ(rows.size(), 3u) << Describe(rows);
    EXPECT_EQ(rows[1].name, "ISP寄存器值");
    EXPECT_EQ(rows[1].fields, "值=0x42");
    EXPECT_EQ(rows[2].protocol, TrafficProtocol::Raw);
}

// The two replies are the same byte for byte, so the name can come only from the last request:
// code 00 makes it a curve calibration answer, code 02 a focus value answer. With no request
// before it, such a reply gets the general name seen in LensStatusReply.
TEST(Decoder, LensReplyNamedByItsRequest)
{
    Line line;
    line.Write(Hex("5A A5 00 04 08 00 03 E8 FF"), 10);
    line.Receive(Hex("5A A5 00 16 08 00 03 E8 00 64 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00 FF"), 20);
    line.Write(Hex("5A A5 00 02 08 02 FF"), 30);
    line.Receive(Hex("5A A5 00 16 08 00 03 E8 00 64 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00 FF"), 40);
    const auto rows = line.Rows();
    ASSERT_EQ(rows.size(), 4u) << Describe(rows);
    EXPECT_EQ(rows[1].name, "曲线校准应答");
    EXPECT_EQ(rows[3].name, "聚焦值应答");
}

// The boot stream after the baud detection: one row per block with its size, whatever
// pieces the driver took it in, until the port closes.
TEST(Decoder, DownloadStreamIsOneRowPerBlock)
{
    Line line;
    line.Write(Hex("40"), 10);
    // The 11 is line noise before the answer, and the answer BF 6C 00 00 is split over two reads.
    // It must still be found, as it is what turns the writes that follow into download blocks.
    line.Receive(Hex("11 BF 6C"), 20);
    line.Receive(Hex("00 00"), 25);
    // Filled with 5A, the first byte of a framed command, so a decoder still looking for frames in
    // the stream would be tempted by every byte.
    const Bytes block(4096, 0x5A);
    line.Write(block, 100);
    // The first piece announces the full 4096 bytes; the second does not begin a write, so its
    // 3096 bytes belong to the same block and add no row.
    line.Piece(kSent, Bytes(block.begin(), block.begin() + 1000), 200, true, 4096);
    line.Piece(kSent, Bytes(block.begin() + 1000, block.end()), 300);
    line.Write(Bytes(100, 0xFF), 400);
    // A write of no bytes still counts as a block, with its own number and size 0.
    line.Write({}, 500);
    line.m_decoder.Closed(Line::Stamp(600));
    const auto rows = line.Rows();
    // Eight rows: the baud byte, the stray 11, the answer, four blocks and the closing of the
    // port.
    ASSERT_EQ(rows.size(), 8u) << Describe(rows);
    EXPECT_EQ(rows[0].name, "波特率自适应");
    EXPECT_EQ(rows[1].protocol, TrafficProtocol::Raw);
    EXPECT_EQ(rows[2].name, "波特率自适应应答");
    EXPECT_EQ(rows[2].problem, "");
    const size_t sizes[] = {4096, 4096, 100, 0};
    for (size_t i = 0; i < 4; ++i) {
        const TrafficFrame& b = rows[3 + i];
        EXPECT_EQ(b.protocol, TrafficProtocol::Download);
        EXPECT_EQ(b.byteCount, sizes[i]);
        // A block's row keeps the size and not the content.
        EXPECT_TRUE(b.bytes.empty());
        EXPECT_EQ(b.fields, "序号=" + std::to_string(i + 1) + " 大小=" + std::to_string(sizes[i]) + "字节");
    }
    EXPECT_EQ(rows[4].sinceOpenUs, 200) << "a block is stamped with its first byte";
    EXPECT_EQ(rows[7].name, "端口关闭");
    // After the close, bytes are decoded again.
    line.m_decoder.Opened("/dev/pts/9", {}, Line::Stamp(700));
    line.Write(Hex("FF 01 00 20 00 00 21"), 800);
    const auto after = line.Rows();
    ASSERT_EQ(after.size(), 1u) << Describe(after);
    EXPECT_EQ(after[0].name, "变倍 望远");
    // Time is counted from the latest opening: 800 - 700 = 100.
    EXPECT_EQ(after[0].sinceOpenUs, 100);
}

// Any bytes in any pieces: no failure, and every byte lands in exactly one row, in order.
TEST(Decoder, EveryByteLandsInOneRowWhateverTheInput)
{
    // The fixed seed gives the same input on every run, so a round number in a failure message can
    // be reproduced.
    std::mt19937 random(42);
    const Bytes seeds[] = {Hex("5A A5 00 0F 08 0C"), Hex("FF 01 00 20 00 00 21"), Hex("90 41 FF"),
                           Ascii(":RFFE7"),          Hex("81 01 04 07"),          Hex("40"),
                           Hex("BF 6C 00 00")};
    for (int round = 0; round < 200; ++round) {
        Line line;
        Bytes streams[2];
        int64_t us = 0;
        for (int piece = 0; piece < 40; ++piece) {
            Bytes b;
            const size_t n = random() % 24;
            // About one byte in three is the first byte of a seed, which makes false starts of
            // frames far more common than even chance would.
            for (size_t i = 0; i < n; ++i)
                b.push_back(random() % 3 ? uint8_t(random()) : seeds[random() % std::size(seeds)][0]);
            if (random() % 2) {
                const Bytes& s = seeds[random() % std::size(seeds)];
                b.insert(b.end(), s.begin(), s.end());
            }
            const auto d = random() % 2 ? kSent : kReceived;
            // Gaps run from 0 to just under 150 ms, so time may stand still between pieces but
            // never goes back.
            us += random() % 150'000;
            line.Piece(d, b, us, d == kSent, b.size());
            // The direction serves as the index, which relies on Sent being 0 and Received 1; the
            // checks at the end of the round count on the same order.
            streams[int(d)].insert(streams[int(d)].end(), b.begin(), b.end());
        }
        Bytes seen[2];
        for (const TrafficFrame& f : line.Rows()) {
            // A random run can enter the boot download, whose rows carry just a count. Zeros stand
            // in for those bytes, which is why the sent side is compared by length and the
            // received side byte for byte.
            if (f.protocol == TrafficProtocol::Download)
                seen[0].insert(seen[0].end(), f.byteCount, 0);
            else
                seen[int(f.direction)].insert(seen[int(f.direction)].end(), f.bytes.begin(), f.bytes.end());
        }
        EXPECT_EQ(seen[1], streams[1]) << "round " << round;
        EXPECT_EQ(seen[0].size(), streams[0].size()) << "round " << round;
    }
}

}  // namespace
