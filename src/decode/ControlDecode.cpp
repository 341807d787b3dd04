// The control protocols as the console sends them (Pelco-D with the camera's preset
// functions, the camera's freeze frame, VISCA, Hitachi register strings) and what comes back
// (VISCA acknowledgements, Hitachi read answers, the boot loader's baud answer).
#include <string>

#include "decode/FieldText.h"
#include "decode/ProtocolMatchers.h"

namespace decode {
namespace {

// FF opens a Pelco-D frame but closes a VISCA one, so its meaning depends on where it stands in
// the frame.
constexpr uint8_t kPelcoSync = 0xFF;
constexpr uint8_t kViscaEnd = 0xFF;
// A colon, the W or R letter, four register digits and two value digits; no terminator is looked
// for.
constexpr size_t kHitachiLength = 8;
constexpr size_t kAutoBaudLength = 4;

// What the camera does on a preset call (the page's camera functions).
std::string PresetFunction(unsigned n)
{
    static constexpr const char* kBauds[] = {"4800", "9600", "19200", "38400", "57600"};
    switch (n) {
    case 50: return "白天模式";
    case 51: return "夜晚模式";
    case 52: return "自动日夜切换";
    case 53: return "进入菜单/设置";
    case 54: return "退出菜单";
    case 55: return "菜单";
    case 56: return "返回";
    case 70: return "自动对焦";
    case 71: return "手动对焦模式";
    case 72: return "一键对焦";
    case 75: return "串口设置预告";
    default: break;
    }
    // Two presets per baud rate, the odd one with even parity: 65 gives index 2 and remainder 1,
    // so 19200 with even parity. The range check keeps the index within the five entries of
    // kBauds.
    if (n >= 60 && n <= 69)
        return Format("机芯串口 %s %s", kBauds[(n - 60) / 2], (n - 60) % 2 ? "偶校验" : "无校验");
    // Empty tells MatchPelco to leave the function field out.
    return {};
}

// Joins the names of the set bits with '+', in table order: c2 = 0x22 gives "变倍 望远+右". Preset
// commands must be sorted out beforehand, because their c2 values would read as pan bits here.
std::string PelcoMotion(uint8_t c1, uint8_t c2)
{
    struct Bit {
        uint8_t c1, c2;
        const char* name;
    };
    // clang-format off
    static constexpr Bit kBits[] = {
        {0x00, 0x20, "变倍 望远"}, {0x00, 0x40, "变倍 广角"}, {0x00, 0x80, "聚焦 远"}, {0x01, 0x00, "聚焦 近"},
        {0x02, 0x00, "光圈 开"},   {0x04, 0x00, "光圈 关"},   {0x00, 0x08, "上"},       {0x00, 0x10, "下"},
        {0x00, 0x04, "左"},        {0x00, 0x02, "右"},
    };
    // clang-format on
    std::string name;
    for (const Bit& bit : kBits) {
        // Each row has its bit in one of the two bytes and 0 in the other, so the zero side never
        // matches.
        if (!(c1 & bit.c1) && !(c2 & bit.c2))
            continue;
        if (!name.empty())
            name += '+';
        name += bit.name;
    }
    return name.empty() ? "停止" : name;
}

bool IsHexDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Takes digits that already passed IsHexDigit; there is no check here. At most four are passed, so
// the value cannot overflow.
unsigned HexValue(std::span<const uint8_t> digits)
{
    unsigned v = 0;
    // Setting bit 0x20 folds upper case to lower: 'B' (0x42) becomes 'b' (0x62), which gives 11.
    for (const uint8_t c : digits)
        v = v * 16 + unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return v;
}

// Returns nullptr when the pair has no known meaning, and MatchHitachi then adds no field for it.
const char* HitachiMeaning(unsigned reg, unsigned value)
{
    switch (reg) {
    case 0xFCBB:
        switch (value) {
        case 0x99: return "变倍 望远";
        case 0x9B: return "变倍 广角";
        case 0xAA: return "聚焦 远";
        case 0xA9: return "聚焦 近";
        case 0xFE: return "镜头停止";
        default: return nullptr;
        }
    case 0xFCC8: return value == 0x10 ? "自动日夜 开" : value == 0x00 ? "自动日夜 关" : nullptr;
    case 0xFFE6: return value == 0xC0 ? "白天" : value == 0x80 ? "夜晚" : nullptr;
    case 0xFF30: return value == 0x00 ? "图像复位" : value == 0x01 ? "选择方向" : nullptr;
    case 0xFF31: return value == 0x01 ? "镜像" : value == 0x00 ? "翻转" : nullptr;
    case 0xFFE7: return "日夜状态";
    default: return nullptr;
    }
}

// The span includes the header and the closing FF, so a six-byte command has its parameter at
// f[4]: 81 01 04 07 02 FF is "变倍 望远".
std::string ViscaCommand(std::span<const uint8_t> f)
{
    if (f.size() != 6 || f[1] != 0x01 || f[2] != 0x04)
        return "VISCA命令";
    const uint8_t p = f[4];
    const char* onOff = p == 0x02 ? "开" : p == 0x03 ? "关" : nullptr;
    switch (f[3]) {
    case 0x07: return p == 0x00 ? "变倍 停止" : p == 0x02 ? "变倍 望远" : p == 0x03 ? "变倍 广角" : "变倍";
    case 0x08: return p == 0x00 ? "聚焦 停止" : p == 0x02 ? "聚焦 远" : p == 0x03 ? "聚焦 近" : "聚焦";
    case 0x01: return onOff ? std::string("红外滤光片 ") + (p == 0x02 ? "开(夜晚)" : "关(白天)") : "红外滤光片";
    case 0x51: return std::string("自动红外滤光片") + (onOff ? std::string(" ") + onOff : "");
    case 0x61: return std::string("左右翻转") + (onOff ? std::string(" ") + onOff : "");
    case 0x66: return std::string("上下翻转") + (onOff ? std::string(" ") + onOff : "");
    default: return "VISCA命令";
    }
}

const char* ViscaError(uint8_t code)
{
    switch (code) {
    case 0x01: return "消息长度错误";
    case 0x02: return "语法错误";
    case 0x03: return "命令缓冲区满";
    case 0x04: return "命令已取消";
    case 0x05: return "无此套接字";
    case 0x41: return "命令无法执行";
    default: return "未知错误";
    }
}

}  // namespace

// Needs at least one byte in `b`, since b[0] is read before the size is tested.
Match MatchPelco(std::span<const uint8_t> b, bool atWriteStart, TrafficFrame& out)
{
    if (b[0] != kPelcoSync)
        return NoMatch();
    if (b.size() < kPelcoLength)
        return NeedMore();
    // The sum leaves out the sync byte and wraps at 256. FF 01 00 07 00 33 3B is right: 01 + 07 +
    // 33 = 3B, a call of preset 51.
    const uint8_t sum = uint8_t(b[1] + b[2] + b[3] + b[4] + b[5]);
    if (sum != b[6] && !atWriteStart)
        return NoMatch();
    const uint8_t c1 = b[2], c2 = b[3];
    FieldList fields;
    // The freeze frame has the Pelco-D layout and a valid sum, so it must be tested first;
    // PelcoMotion knows neither 0x40 nor 0x60 in c1 and would name it a stop.
    if (b[1] == 0x01 && (c1 == 0x40 || c1 == 0x60) && c2 == 0 && b[4] == 0 && b[5] == 0) {
        out.protocol = TrafficProtocol::CustomFreeze;
        out.name = "图像冻结/复位";
        fields.Add("切换", c1 == 0x60 ? 1 : 0);
    } else {
        out.protocol = TrafficProtocol::PelcoD;
        fields.Add("地址", b[1]);
        // Must come before the motion branch: 0x03 has the bit for right set and 0x07 those for
        // left and right.
        if (c1 == 0x00 && (c2 == 0x03 || c2 == 0x05 || c2 == 0x07)) {
            out.name = c2 == 0x07 ? "调用预置位" : c2 == 0x03 ? "设置预置位" : "清除预置位";
            fields.Add("预置位", b[5]);
            if (const std::string function = c2 == 0x07 ? PresetFunction(b[5]) : std::string(); !function.empty())
                fields.Add("功能", function);
        } else {
            out.name = PelcoMotion(c1, c2);
            // 0x06 covers the left and right bits, 0x18 below the up and down bits; a speed is
            // shown only when its axis moves.
            if (c2 & 0x06)
                fields.Add("水平速度", Format("0x%02X", b[4]));
            if (c2 & 0x18)
                fields.Add("垂直速度", Format("0x%02X", b[5]));
        }
    }
    fields.AddHex("校验", b[6], 2);
    // Only reached with a wrong sum at the start of a write; elsewhere such bytes were refused
    // above.
    if (sum != b[6])
        out.problem = Format("校验和 0x%02X 应为 0x%02X", b[6], sum);
    out.fields = fields.Take();
    return FrameOf(kPelcoLength);
}

Match MatchVisca(std::span<const uint8_t> b, LineDirection direction, TrafficFrame& out)
{
    const uint8_t head = b[0];
    const bool command = direction == LineDirection::Sent && head >= 0x81 && head <= 0x88;
    const bool reply = direction == LineDirection::Received && head >= 0x90 && head <= 0xF0 && (head & 0x0F) == 0;
    if (!command && !reply)
        return NoMatch();
    // 0 stands for "no terminator yet"; index 0 is the header, so it can never be a real end.
    size_t end = 0;
    for (size_t i = 1; i < b.size() && i < kViscaMax; ++i) {
        if (b[i] == kViscaEnd) {
            end = i;
            break;
        }
        if (b[i] >= 0x80)
            return NoMatch();  // only the header and the terminator have the top bit set
    }
    // With 16 bytes there and no FF among them the header is given up, so a stray one cannot hold
    // up the line.
    if (end == 0)
        return b.size() < kViscaMax ? NeedMore() : NoMatch();
    // An FF right after the header is no message. Past this point f has at least three bytes, so
    // f[1] is never the terminator. BeginsAt in HeadScan.cpp applies the same rule and must change
    // along with it.
    if (end < 2)
        return NoMatch();
    const std::span<const uint8_t> f = b.first(end + 1);
    out.protocol = TrafficProtocol::Visca;
    FieldList fields;
    if (command) {
        out.name = ViscaCommand(f);
        fields.Add("摄像机", head == 0x88 ? std::string("广播") : std::to_string(head & 0x07));
    } else {
        // The high nibble is the camera's address plus 8: 0x90 is camera 1, 0xF0 camera 7.
        fields.Add("摄像机", (head >> 4) - 8);
        const uint8_t kind = f[1] & 0xF0;
        // The high nibble of f[1] is the kind of reply, the low one the socket: 90 41 FF is an ACK
        // on socket 1.
        if (kind == 0x40 && f.size() == 3) {
            out.name = "ACK";
        } else if (kind == 0x50) {
            // Three bytes leave no room for data, so it is a plain completion; anything longer
            // carries an inquiry's answer.
            out.name = f.size() == 3 ? "完成" : "查询应答";
        } else if (kind == 0x60 && f.size() == 4) {
            out.name = std::string("错误: ") + ViscaError(f[2]);
        } else {
            out.name = "VISCA应答";
        }
        if (kind >= 0x40 && kind <= 0x60)
            fields.Add("套接字", f[1] & 0x0F);
    }
    out.fields = fields.Take();
    return FrameOf(f.size());
}

Match MatchHitachi(std::span<const uint8_t> b, LineDirection direction, TrafficFrame& out)
{
    // Checks whatever has arrived, so a wrong byte is refused at once instead of after waiting for
    // all eight.
    for (size_t i = 0; i < b.size() && i < kHitachiLength; ++i) {
        const uint8_t c = b[i];
        if (!(i == 0 ? c == ':' : i == 1 ? (c == 'W' || c == 'R') : IsHexDigit(c)))
            return NoMatch();
    }
    if (b.size() < kHitachiLength)
        return NeedMore();
    const bool write = b[1] == 'W';
    // ":WFCBB99" gives register 0xFCBB and value 0x99, which HitachiMeaning names "变倍 望远".
    const unsigned reg = HexValue(b.subspan(2, 4));
    const unsigned value = HexValue(b.subspan(6, 2));
    out.protocol = TrafficProtocol::Hitachi;
    out.name = write ? "写寄存器" : direction == LineDirection::Sent ? "读寄存器" : "读寄存器应答";
    FieldList fields;
    fields.AddHex("寄存器", reg, 4);
    // In a read request the last two digits are not a register's content, so no value is shown for
    // it.
    if (write || direction == LineDirection::Received)
        fields.AddHex("值", value, 2);
    if (const char* meaning = HitachiMeaning(reg, value))
        fields.Add("含义", meaning);
    out.fields = fields.Take();
    return FrameOf(kHitachiLength);
}

Match MatchAutoBaudAnswer(std::span<const uint8_t> b, bool final, TrafficFrame& out)
{
    if (b[0] != kAutoBaudSync)
        return NoMatch();
    // Fewer than four bytes become a frame only when no more will come; it is then flagged as
    // incomplete.
    if (b.size() < kAutoBaudLength && !final)
        return NeedMore();
    // Caps the frame at four bytes, leaving later ones to the next match; b[3] is read below only
    // when n is 4.
    const size_t n = std::min(b.size(), kAutoBaudLength);
    out.protocol = TrafficProtocol::BootLoader;
    out.name = "波特率自适应应答";
    if (n < kAutoBaudLength)
        out.problem = Format("不完整: %zu 字节, 应为 %zu", n, kAutoBaudLength);
    else if (b[3] != 0x00)
        out.problem = Format("末字节 0x%02X 应为 0x00", b[3]);
    return FrameOf(n);
}

}  // namespace decode
