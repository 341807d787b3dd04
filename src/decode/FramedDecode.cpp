// The camera's own frame, 5A A5 00 LEN body FF: the framed command set and the sensor
// register commands. Replies are cut where their end byte lies: by LEN, by the length the
// command's reply must have when LEN is wrong, and past LEN for the two replies that carry
// more than they declare.
#include <algorithm>
#include <array>
#include <optional>

#include "camera/FramedCommands.h"
#include "decode/FieldText.h"
#include "decode/ProtocolMatchers.h"

namespace decode {
namespace {

using framed::kCommandSet;
using framed::kEnd;
using framed::kSync0;
using framed::kSync1;
constexpr uint8_t kSensorSet = 0x00;
// Values the focus curve reply's LEN holds, and the most the decoder shows (the console
// reads at most 16).
constexpr size_t kCurveValuesInLen = (framed::kReadFocusCurve.replyLen - 4) / 2;
constexpr size_t kMaxCurveValues = 120;
// A 0x00 reply after a request that expects none: the code answers two commands.
constexpr const char* kLensStatusReplyName = "镜头状态应答";

using Decoder = void (*)(std::span<const uint8_t> f, FieldList& fields);

// Null for an unknown code, which AddFrameRate then prints as a number.
const char* FrameRate(unsigned code)
{
    switch (code) {
    case 0: return "25";
    case 1: return "15";
    case 2: return "30";
    case 3: return "10";
    default: return nullptr;
    }
}

void AddFrameRate(FieldList& fields, unsigned code)
{
    const char* rate = FrameRate(code);
    fields.Add("帧率", rate ? std::string(rate) : Format("代码%u", code));
}

void DeviceConfig(std::span<const uint8_t> f, FieldList& fields)
{
    // Numbered differently from the day/night mode in UserBlock: 0 is night here but automatic
    // there, so the two tables cannot be shared.
    static constexpr const char* kIrcut[] = {"夜晚", "白天", "自动"};
    fields.Add("波特率", U16(f, 6));
    fields.Add("校验位", f[8] == 1 ? "偶校验" : "无");
    AddFrameRate(fields, f[9]);
    fields.Add("曲线有效性", f[10] == 1 ? "有效" : "无效");
    // The cast makes the byte signed, so 0xFE shows as -2.
    fields.Add("曲线偏移量", int8_t(f[12]));
    fields.Add("IRCUT模式", f[13] < 3 ? std::string(kIrcut[f[13]]) : Format("%u", f[13]));
    fields.Add("对焦模式", f[14] ? "手动" : "自动");
    fields.Add("曲线条数/长度", U16(f, 15));
    fields.AddHex("状态", f[17], 2);
}

// The 16 bytes of the user data block from frame byte 6 on.
void UserBlock(std::span<const uint8_t> f, FieldList& fields)
{
    static constexpr const char* kDayNight[] = {"自动", "白天", "夜晚"};
    fields.Add("波特率", U16(f, 6));
    fields.Add("校验位", f[8] == 1 ? "偶校验" : f[8] == 0 ? "无" : Format("%u", f[8]));
    fields.Add("曲线序号", f[9]);
    AddFrameRate(fields, f[10]);
    fields.Add("机芯地址码", f[11]);
    fields.Add("机芯模式", f[12]);
    fields.Add("曲线有效性", f[13] == 1 ? "有效" : "无效");
    fields.Add("曲线偏移量1", int8_t(f[15]));
    fields.Add("曲线偏移量2", int8_t(f[14]));
    fields.Add("手动对焦", f[16]);
    fields.Add("手动白平衡", f[17]);
    fields.Add("保留字", f[18]);
    fields.AddHex("标志", f[19], 2);
    fields.Add("日夜切换模式", f[20] < 3 ? std::string(kDayNight[f[20]]) : Format("%u", f[20]));
    fields.Add("亮度", f[21]);
}

// Shows the same two bytes once as a word and once as two signed numbers: 02 FE is 0x02FE, then 2
// and -2. In the read reply the second byte is the one past LEN that ExtraBytes accounts for.
void OffsetWord(std::span<const uint8_t> f, FieldList& fields)
{
    fields.AddHex("偏移字", U16(f, 6), 4);
    fields.Add("远端", int8_t(f[6]));
    fields.Add("近端", int8_t(f[7]));
}

void ZoomArgument(std::span<const uint8_t> f, FieldList& fields) { fields.Add("zoom", S16(f, 6)); }

void MotorPosition(std::span<const uint8_t> f, FieldList& fields)
{
    fields.Add("zoom", S16(f, 6));
    fields.Add("focus", S16(f, 8));
}

void Status(std::span<const uint8_t> f, FieldList& fields) { fields.AddHex("状态", f[6], 2); }

void Limits(std::span<const uint8_t> f, FieldList& fields)
{
    fields.Add("zoom上限", S16(f, 6));
    fields.Add("zoom下限", S16(f, 8));
    fields.Add("focus上限", S16(f, 10));
    fields.Add("focus下限", S16(f, 12));
}

// The offsets are those the console uses: focus at byte 8 as in CalibrateCurvePoint, the measure
// at 10 to 13 as in ReadFocusValue.
void LensStatus(std::span<const uint8_t> f, FieldList& fields)
{
    fields.Add("focus", S16(f, 8));
    fields.Add("聚焦值", S32(f, 10));
}

void FocusCurve(std::span<const uint8_t> f, FieldList& fields)
{
    const unsigned count = U16(f, 6);
    fields.Add("条数", count);
    std::string values;
    // The second byte of a value must lie inside the frame too, so a count larger than the data
    // ends the list early. A 33-byte frame holds twelve values; the thirteenth would need byte 33.
    for (size_t i = 0; i < count && 9 + 2 * i < f.size(); ++i) {
        if (i)
            values += ',';
        values += std::to_string(S16(f, 8 + 2 * i));
    }
    fields.Add("值", values);
}

// Fills the table slot of commands without arguments, so MatchFramed can call `decode` without a
// null test.
void Nothing(std::span<const uint8_t>, FieldList&) {}

// The fields of each command's request and reply; every command of the table has a row.
struct CommandFields {
    const framed::Command* command;
    Decoder request;
    Decoder reply;
};

constexpr CommandFields kFields[] = {
    {&framed::kCalibrateCurvePoint, ZoomArgument, LensStatus},
    {&framed::kSetMotorPosition, MotorPosition, Status},
    {&framed::kReadFocusValue, Nothing, LensStatus},
    {&framed::kReadCurveOffset, Nothing, OffsetWord},
    {&framed::kWriteCurveOffset, OffsetWord, Status},
    {&framed::kReadMotorLimits, Nothing, Limits},
    {&framed::kReadFocusCurve, ZoomArgument, FocusCurve},
    {&framed::kReadDeviceConfig, Nothing, DeviceConfig},
    {&framed::kWriteUserConfig, UserBlock, Status},
    {&framed::kReadUserConfig, Nothing, UserBlock},
};
static_assert(std::size(kFields) == framed::kCommands.size());

// How the decoder reads one frame of the command set.
struct FrameKind {
    const char* name;
    uint8_t len;
    Decoder decode;  // called only when the frame holds `len` body bytes
    std::string problem;
};

const CommandFields& FieldsOf(const framed::Command& command)
{
    return *std::find_if(std::begin(kFields), std::end(kFields),
                         [&command](const CommandFields& f) { return f.command == &command; });
}

std::optional<FrameKind> RequestKind(uint8_t code)
{
    const framed::Command* command = framed::FindCommand(code);
    if (!command)
        return std::nullopt;
    return FrameKind{command->name, command->requestLen, FieldsOf(*command).request, {}};
}

// A reply is named for the command that answers with its code; 0x00 answers two, told apart
// by the request before it. A reply carrying its request's code where the camera answers
// with another is named for that request, and the code is a problem.
std::optional<FrameKind> ReplyKind(uint8_t code, int lastRequest)
{
    const framed::Command* answered = nullptr;
    int answering = 0;
    for (const framed::Command* c : framed::kCommands) {
        if (c->replyCode != code)
            continue;
        ++answering;
        if (!answered || c->code == lastRequest)
            answered = c;
    }
    if (answered) {
        const bool named = answering == 1 || answered->code == lastRequest;
        return FrameKind{
            named ? answered->replyName : kLensStatusReplyName, answered->replyLen, FieldsOf(*answered).reply, {}};
    }
    const framed::Command* command = framed::FindCommand(code);
    if (!command)
        return std::nullopt;
    return FrameKind{command->replyName, command->replyLen, FieldsOf(*command).reply,
                     Format("应答代码应为 0x%02X", command->replyCode)};
}

// Bytes a reply carries between what LEN covers and its end byte; nullopt until the
// bytes that tell have arrived.
std::optional<size_t> ExtraBytes(std::span<const uint8_t> b, LineDirection direction, uint8_t code)
{
    if (direction != LineDirection::Received)
        return 0;
    if (code == framed::kReadCurveOffset.replyCode)
        return framed::kReadCurveOffset.replyExtra;
    if (code == framed::kReadFocusCurve.replyCode) {
        if (b.size() < 8)
            return std::nullopt;
        const size_t count = std::min<size_t>(U16(b, 6), kMaxCurveValues);
        return count > kCurveValuesInLen ? 2 * (count - kCurveValuesInLen) : 0;
    }
    return 0;
}

void SensorFrame(std::span<const uint8_t> f, LineDirection direction, TrafficFrame& out, FieldList& fields)
{
    out.protocol = TrafficProtocol::SensorRegister;
    if (f.size() < 7) {
        out.name = "ISP寄存器";
        return;
    }
    const bool write = f[5] == 0x00;
    const bool read = f[5] == 0x01;
    const uint8_t sensor = f[6];
    const bool wide = sensor == 0x30;
    // Only requests with a known operation and sensor byte have the layout decoded below; others
    // just show the two raw bytes.
    if (direction != LineDirection::Sent || (!write && !read) || (sensor != 0x30 && sensor != 0x32)) {
        out.name = "ISP寄存器";
        fields.AddHex("命令", f[5], 2);
        fields.AddHex("传感器", sensor, 2);
        return;
    }
    out.name = std::string(write ? "ISP写寄存器" : "ISP读寄存器") + (wide ? "(16位)" : "(8位)");
    fields.Add("传感器", wide ? "OV 10633" : "PO3100K");
    // Bytes up to and including the address, which is also the index of a write's value: 9 behind
    // a two-byte address, 8 behind a single byte.
    const size_t need = wide ? 9u : 8u;
    // A frame cut too short keeps its name and sensor but gets no address or value.
    if (f.size() < need + (write ? 1u : 0u))
        return;
    fields.AddHex("地址", wide ? U16(f, 7) : f[7], wide ? 4 : 2);
    if (write)
        fields.AddHex("值", f[need], 2);
    const size_t pad = need + (write ? 1u : 0u);  // the 8-bit form's zero byte
    // Requiring one more byte behind the pad keeps the end byte from being taken for it.
    if (!wide && pad + 1 < f.size() && f[pad] != 0x00)
        out.problem = "填充字节应为 00";
}

uint8_t ExpectedSensorLen(std::span<const uint8_t> b) { return b.size() > 5 && b[5] == 0x01 ? 0x05 : 0x06; }

}  // namespace

Match MatchFramed(std::span<const uint8_t> b, LineDirection direction, bool final, int lastRequest, TrafficFrame& out)
{
    static constexpr uint8_t kHeader[] = {kSync0, kSync1, 0x00};
    for (size_t i = 0; i < std::size(kHeader); ++i) {
        if (i >= b.size())
            return final ? NoMatch() : NeedMore();
        if (b[i] != kHeader[i])
            return NoMatch();
    }
    if (b.size() < 4)
        return final ? NoMatch() : NeedMore();
    const uint8_t len = b[3];
    if (len < 2)
        return NoMatch();
    if (b.size() < 6 && !final)
        return NeedMore();
    if (b.size() >= 5 && b[4] != kCommandSet && b[4] != kSensorSet)
        return NoMatch();

    // Which body lengths may end the frame: LEN, and what the command requires when LEN
    // differs from it; tried shortest first, each by its end byte.
    std::array<size_t, 2> candidates{len, len};
    std::optional<FrameKind> command;
    std::optional<size_t> extra = 0;
    size_t expectedLen = len;
    if (b.size() >= 6) {
        if (b[4] == kCommandSet) {
            command = direction == LineDirection::Sent ? RequestKind(b[5]) : ReplyKind(b[5], lastRequest);
            if (command)
                expectedLen = command->len;
            extra = ExtraBytes(b, direction, b[5]);
        } else if (direction == LineDirection::Sent) {
            expectedLen = ExpectedSensorLen(b);
        }
    }
    if (!extra && !final)
        return NeedMore();
    const size_t more = extra.value_or(0);
    candidates = {std::min<size_t>(len, expectedLen) + more, std::max<size_t>(len, expectedLen) + more};

    std::optional<size_t> body;
    bool endFound = false;
    for (const size_t c : candidates) {
        if (b.size() < 5 + c)
            break;
        if (b[4 + c] == kEnd) {
            body = c;
            endFound = true;
            break;
        }
    }
    if (!body) {
        const size_t declared = len + more;
        if (b.size() >= 5 + candidates[1])
            body = declared;  // no end byte where one belongs: cut by LEN
        else if (!final)
            return NeedMore();
    }

    const size_t total = body ? 5 + *body : b.size();
    const std::span<const uint8_t> f = b.first(total);
    FieldList fields;
    std::string problem;
    if (b.size() >= 5 && b[4] == kSensorSet) {
        SensorFrame(f, direction, out, fields);
    } else {
        out.protocol = TrafficProtocol::Framed;
        if (f.size() < 6)
            out.name = "机芯命令";
        else if (command)
            out.name = command->name;
        else
            out.name = Format(direction == LineDirection::Sent ? "未知命令 0x%02X" : "未知应答 0x%02X", f[5]);
        if (command && f.size() >= 4 + size_t(command->len) + more)
            command->decode(f, fields);
        if (command)
            problem = command->problem;
    }
    const auto note = [&problem](const std::string& what) {
        if (!problem.empty())
            problem += "; ";
        problem += what;
    };
    if (len != expectedLen)
        note(Format("LEN 0x%02X 应为 0x%02X", len, unsigned(expectedLen)));
    if (!body)
        note(Format("不完整: %zu 字节, 应为 %zu", b.size(), 5 + std::max<size_t>(len, expectedLen) + more));
    else if (!endFound)
        note(Format("结束字节 0x%02X 应为 0xFF", f[total - 1]));
    if (!out.problem.empty())
        note(out.problem);
    out.problem = std::move(problem);
    out.fields = fields.Take();
    return FrameOf(total);
}

}  // namespace decode
