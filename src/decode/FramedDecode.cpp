// The camera's own frame, 5A A5 00 LEN body FF: the framed command set and the sensor
// register commands. Replies are cut where their end byte lies: by LEN, by the length the
// command's reply must have when LEN is wrong, and past LEN for the two replies that carry
// more than they declare.
#include <algorithm>
#include <array>
#include <optional>

#include "decode/FieldText.h"
#include "decode/ProtocolMatchers.h"

namespace decode {
namespace {

constexpr uint8_t kSync0 = 0x5A;
constexpr uint8_t kSync1 = 0xA5;
constexpr uint8_t kEnd = 0xFF;
constexpr uint8_t kCommandSet = 0x08;
constexpr uint8_t kSensorSet = 0x00;
// Values past what the focus curve reply's LEN holds: the console reads at most 16.
constexpr size_t kCurveValuesInLen = 10;
// Bounds how far an announced count can stretch a frame: at most 2 * (120 - 10) = 220 bytes past
// LEN.
constexpr size_t kMaxCurveValues = 120;

using Decoder = void (*)(std::span<const uint8_t> f, FieldList& fields);

struct FramedCommand {
    uint8_t code;
    // Counts what LEN counts, command set and code included: 0x04 leaves two argument bytes.
    uint8_t len;
    const char* name;
    Decoder decode;  // called only when the frame holds `len` body bytes
    // When set, the note is attached to each frame with this code, whatever its contents.
    const char* problem = nullptr;
};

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

constexpr FramedCommand kRequests[] = {
    {0x00, 0x04, "曲线校准", ZoomArgument},
    {0x01, 0x06, "设置马达位置", MotorPosition},
    {0x02, 0x02, "读取聚焦值", Nothing},
    {0x03, 0x02, "读取曲线偏移量", Nothing},
    {0x04, 0x04, "写曲线偏移量", OffsetWord},
    {0x07, 0x02, "读取马达极限值", Nothing},
    {0x09, 0x04, "读取Focus曲线", ZoomArgument},
    {0x0C, 0x02, "读取机芯参数", Nothing},
    {0x0D, 0x12, "写用户配置", UserBlock},
    {0x0E, 0x02, "读取用户配置", Nothing},
};

// Kept apart from the requests because the same code has another length and layout in a reply:
// 0x0E is 0x02 long when asked and 0x12 when answered.
constexpr FramedCommand kReplies[] = {
    {0x00, 0x16, "镜头状态应答", LensStatus},
    {0x01, 0x03, "设置马达应答", Status},
    {0x02, 0x16, "聚焦值应答", LensStatus, "应答代码应为 0x00"},
    {0x03, 0x03, "曲线偏移量应答", OffsetWord},
    {0x04, 0x03, "写曲线偏移量应答", Status},
    {0x07, 0x0A, "马达极限值应答", Limits},
    {0x09, 0x18, "Focus曲线应答", FocusCurve},
    {0x0C, 0x0F, "机芯参数应答", DeviceConfig},
    {0x0D, 0x03, "写用户配置应答", Status},
    {0x0E, 0x12, "用户配置应答", UserBlock},
};

// Null for a code the table does not list; the frame is then cut by its own LEN and named by
// number.
const FramedCommand* FindCommand(std::span<const FramedCommand> table, uint8_t code)
{
    const auto it = std::find_if(table.begin(), table.end(), [code](const FramedCommand& s) { return s.code == code; });
    return it == table.end() ? nullptr : &*it;
}

// Bytes a reply carries between what LEN covers and its end byte; nullopt until the
// bytes that tell have arrived.
std::optional<size_t> ExtraBytes(std::span<const uint8_t> b, LineDirection direction, uint8_t code)
{
    if (direction != LineDirection::Received)
        return 0;
    if (code == 0x03)
        return 1;  // the offset's low byte follows the one LEN counts
    // LEN covers ten values. A count of 12 therefore means 2 * (12 - 10) = 4 more bytes, while ten
    // or fewer add none. The count ends at byte 7, hence the wait for eight bytes.
    if (code == 0x09) {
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

// A read is one byte shorter than a write because it carries no value; these are the lengths
// IspRead16 and IspWrite16 send.
uint8_t ExpectedSensorLen(std::span<const uint8_t> b)
{
    return b.size() > 5 && b[5] == 0x01 ? 0x05 : 0x06;
}

}  // namespace

// Checks the header, works out which lengths are plausible, looks for the end byte at those
// places, then decodes and collects notes on what deviates. Without `final`, missing bytes lead to
// NeedMore; with it, a started frame is reported as incomplete. `lastRequest` only serves to name
// the 0x00 reply, which answers two different requests.
Match MatchFramed(std::span<const uint8_t> b, LineDirection direction, bool final, int lastRequest,
                  TrafficFrame& out)
{
    static constexpr uint8_t kHeader[] = {kSync0, kSync1, 0x00};
    // Compared byte by byte so that a wrong byte refuses at once while a header that is merely
    // short can wait.
    for (size_t i = 0; i < std::size(kHeader); ++i) {
        if (i >= b.size())
            return final ? NoMatch() : NeedMore();
        if (b[i] != kHeader[i])
            return NoMatch();
    }
    if (b.size() < 4)
        return final ? NoMatch() : NeedMore();
    const uint8_t len = b[3];
    // LEN includes the command set and code bytes, so less than 2 cannot be a frame.
    if (len < 2)
        return NoMatch();
    if (b.size() < 6 && !final)
        return NeedMore();
    if (b.size() >= 5 && b[4] != kCommandSet && b[4] != kSensorSet)
        return NoMatch();

    // Which body lengths may end the frame: LEN, and what the command requires when LEN
    // differs from it; tried shortest first, each by its end byte.
    std::array<size_t, 2> candidates{len, len};
    const FramedCommand* command = nullptr;
    std::optional<size_t> extra = 0;
    // Starts as the declared length, so an unknown command draws no complaint about its LEN.
    size_t expectedLen = len;
    if (b.size() >= 6) {
        if (b[4] == kCommandSet) {
            command = FindCommand(direction == LineDirection::Sent ? std::span(kRequests) : std::span(kReplies), b[5]);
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
    // If a device parameter reply declares 0x12 instead of 0x0F, bodies of 15 and 18 bytes are
    // tried, with end bytes expected at 19 and 22.
    candidates = {std::min<size_t>(len, expectedLen) + more, std::max<size_t>(len, expectedLen) + more};

    std::optional<size_t> body;
    bool endFound = false;
    for (const size_t c : candidates) {
        // The candidates ascend, so when one does not fit the next cannot either.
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
        // Settled only once the longer candidate has arrived in full, as its end byte might still
        // come. The declared length is no longer than that candidate, so the cut stays within `b`.
        if (b.size() >= 5 + candidates[1])
            body = declared;  // no end byte where one belongs: cut by LEN
        else if (!final)
            return NeedMore();
    }

    // Without a body length, which happens only when `final` is set, the frame takes all remaining
    // bytes.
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
        else if (command && direction == LineDirection::Received && command->code == 0x00)
            out.name = lastRequest == 0x00 ? "曲线校准应答" : lastRequest == 0x02 ? "聚焦值应答" : command->name;
        else if (command)
            out.name = command->name;
        else
            out.name = Format(direction == LineDirection::Sent ? "未知命令 0x%02X" : "未知应答 0x%02X", f[5]);
        // Four leading bytes, the command's own length and the extra ones must be present, because
        // the decoders index without checks. The end byte is not needed for this.
        if (command && f.size() >= 4 + size_t(command->len) + more)
            command->decode(f, fields);
        if (command && command->problem)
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
    // SensorFrame leaves its remark in out.problem; it has to be merged before the assignment
    // below replaces it.
    if (!out.problem.empty())
        note(out.problem);
    out.problem = std::move(problem);
    out.fields = fields.Take();
    return FrameOf(total);
}

}  // namespace decode
