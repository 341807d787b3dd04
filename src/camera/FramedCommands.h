// The camera's own framed command set, 5A A5 00 LEN 08 code ... FF: one row a command, read
// by the transactions (and through them by morvenctl) and by the traffic decoder. camsim
// keeps a table of its own, so that one fault cannot hide in both.
#pragma once

#include <array>
#include <cstdint>

namespace framed {

inline constexpr uint8_t kSync0 = 0x5A;
inline constexpr uint8_t kSync1 = 0xA5;
inline constexpr uint8_t kCommandSet = 0x08;
inline constexpr uint8_t kEnd = 0xFF;

struct Command {
    uint8_t code;
    // LEN counts the set byte, the code and the data, not the header or the end byte.
    uint8_t requestLen;
    // The code the camera answers with: the focus value's answer carries another one.
    uint8_t replyCode;
    uint8_t replyLen;
    // Reply bytes past what LEN covers, before the end byte (the offset's low byte).
    uint8_t replyExtra;
    // As the traffic monitor names the request and its reply.
    const char* name;
    const char* replyName;
    // The console's message when the reply does not come as it must, a printf format for
    // the commands that name their positions; nullptr for the two that say nothing.
    const char* failure;

    // Header, body and extra bytes: how much of a reply its transaction waits for.
    constexpr int ReplyBytes() const { return 4 + replyLen + replyExtra; }
};

// clang-format off
inline constexpr Command kCalibrateCurvePoint{
    0x00, 0x04, 0x00, 0x16, 0, "曲线校准", "曲线校准应答", "曲线校准失败! zoom = %d"};
inline constexpr Command kSetMotorPosition{
    0x01, 0x06, 0x01, 0x03, 0, "设置马达位置", "设置马达应答", "设置马达失败! zoom = %d. focus = %d"};
// Its failure is the move's: the measure itself fails silently.
inline constexpr Command kReadFocusValue{0x02, 0x02, 0x00, 0x16, 0, "读取聚焦值", "聚焦值应答", nullptr};
inline constexpr Command kReadCurveOffset{
    0x03, 0x02, 0x03, 0x03, 1, "读取曲线偏移量", "曲线偏移量应答", "读取曲线偏移量失败!"};
inline constexpr Command kWriteCurveOffset{
    0x04, 0x04, 0x04, 0x03, 0, "写曲线偏移量", "写曲线偏移量应答", "写曲线偏移量失败!"};
inline constexpr Command kReadMotorLimits{
    0x07, 0x02, 0x07, 0x0A, 0, "读取马达极限值", "马达极限值应答", "读取马达位置极限值失败!"};
// LEN holds ten values; the camera sends the rest of the count it announces behind them.
inline constexpr Command kReadFocusCurve{
    0x09, 0x04, 0x09, 0x18, 0, "读取Focus曲线", "Focus曲线应答", "读取Focus曲线失败!"};
inline constexpr Command kReadDeviceConfig{
    0x0C, 0x02, 0x0C, 0x0F, 0, "读取机芯参数", "机芯参数应答", "读取机芯参数配置失败!"};
// The acknowledgement is not examined.
inline constexpr Command kWriteUserConfig{0x0D, 0x12, 0x0D, 0x03, 0, "写用户配置", "写用户配置应答", nullptr};
inline constexpr Command kReadUserConfig{
    0x0E, 0x02, 0x0E, 0x12, 0, "读取用户配置", "用户配置应答", "读取用户配置失败!"};

inline constexpr std::array<const Command*, 10> kCommands = {
    &kCalibrateCurvePoint, &kSetMotorPosition, &kReadFocusValue, &kReadCurveOffset, &kWriteCurveOffset,
    &kReadMotorLimits,     &kReadFocusCurve,   &kReadDeviceConfig, &kWriteUserConfig, &kReadUserConfig,
};
// clang-format on

// The command whose request carries `code`; nullptr for a code the camera does not know.
constexpr const Command* FindCommand(uint8_t code)
{
    for (const Command* c : kCommands)
        if (c->code == code)
            return c;
    return nullptr;
}

}  // namespace framed
