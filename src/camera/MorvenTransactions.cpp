// The camera's own 5A A5 request/reply transactions.
#include <algorithm>
#include <cstdio>
#include <string>

#include "camera/MorvenMsgHandle.h"

namespace {

constexpr uint8_t kHead0 = 0x5A;
constexpr uint8_t kHead1 = 0xA5;
constexpr uint8_t kCommand = 0x08;
constexpr uint8_t kEnd = 0xFF;
constexpr int kPolls = 500;
// The camera calibrates before it answers.
constexpr int kCalibrationPolls = 5000;

constexpr int kFocusCurveWait = 28;
constexpr int kFocusCurveMaxValues = 16;

uint8_t High(int value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }
uint8_t Low(int value) { return static_cast<uint8_t>(value & 0xFF); }

// Reply length a focus curve needs for the count it announces; the declared length holds
// only ten values, the camera sends the rest behind it.
int FocusCurveLength(int count) { return std::max(kFocusCurveWait, 8 + 2 * std::min(count, kFocusCurveMaxValues)); }

std::string Format(const char* format, int a)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::string Format(const char* format, int a, int b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

bool CMorvenMsgHandle::Reply::Begins(std::initializer_list<uint8_t> prefix, int needed) const
{
    if (length < needed || length < static_cast<int>(prefix.size()))
        return false;
    return std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

int16_t CMorvenMsgHandle::Reply::Int16At(int offset) const
{
    return static_cast<int16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

CMorvenMsgHandle::Reply CMorvenMsgHandle::Transact(const uint8_t* request, size_t size, Prefix prefix, int waitLength,
                                                   int maxPolls)
{
    ResetRing();
    Send(request, size);
    Reply reply;
    reply.length = AwaitReply(
        kHead0, kHead1, maxPolls, reply.bytes.data(), [waitLength](int) { return waitLength; }, prefix);
    return reply;
}

int CMorvenMsgHandle::ReadDeviceConfig(DeviceConfigRecord& record)
{
    const uint8_t request[] = {kHead0, kHead1, 0x00, 0x02, kCommand, 0x0C, kEnd};
    const Prefix head = {kHead0, kHead1, 0x00, 0x0F, kCommand, 0x0C};
    const Reply reply = Transact(request, sizeof request, head, 19, kPolls);
    if (!reply.Begins(head, 19)) {
        ShowFailure("读取机芯参数配置失败!");
        return 0;
    }
    record = DeviceConfigRecord::FromBytes(reply.bytes.data() + 6);
    return 1;
}

int CMorvenMsgHandle::ReadUserConfig(UserConfigBlock& block)
{
    const uint8_t request[] = {kHead0, kHead1, 0x00, 0x02, kCommand, 0x0E, kEnd};
    const Prefix head = {kHead0, kHead1, 0x00, 0x12, kCommand, 0x0E};
    const Reply reply = Transact(request, sizeof request, head, 22, kPolls);
    if (!reply.Begins(head, 22)) {
        ShowFailure("读取用户配置失败!");
        return 0;
    }
    block = UserConfigBlock::FromBytes(reply.bytes.data() + 6);
    return 1;
}

int CMorvenMsgHandle::WriteUserConfig(const UserConfigBlock& block)
{
    uint8_t request[6 + UserConfigBlock::kSize + 1] = {kHead0, kHead1, 0x00, 0x12, kCommand, 0x0D};
    const auto bytes = block.ToBytes();
    std::copy(bytes.begin(), bytes.end(), request + 6);
    request[sizeof request - 1] = kEnd;
    // The acknowledgement is awaited only to let the camera finish; it is not examined.
    Transact(request, sizeof request, {}, 7, kPolls);
    return 0;
}

int CMorvenMsgHandle::ReadMotorLimits()
{
    const uint8_t request[] = {kHead0, kHead1, 0x00, 0x02, kCommand, 0x07, kEnd};
    const Prefix head = {kHead0, kHead1, 0x00, 0x0A, kCommand, 0x07};
    const Reply reply = Transact(request, sizeof request, head, 14, kPolls);
    if (!reply.Begins(head, 14)) {
        ShowFailure("读取马达位置极限值失败!");
        return 0;
    }
    m_zoomMax = reply.Int16At(6);
    m_zoomMin = reply.Int16At(8);
    m_focusMax = reply.Int16At(10);
    m_focusMin = reply.Int16At(12);
    m_limitsValid = 1;
    return 1;
}

int CMorvenMsgHandle::SetMotorPosition(int zoom, int focus)
{
    const uint8_t request[] = {kHead0, kHead1, 0x00, 0x06, kCommand, 0x01, High(zoom), Low(zoom), High(focus), Low(focus), kEnd};
    const Prefix head = {kHead0, kHead1, 0x00, 0x03, kCommand, 0x01};
    const Reply reply = Transact(request, sizeof request, head, 7, kPolls);
    if (!reply.Begins(head, 7)) {
        ShowFailure(Format("设置马达失败! zoom = %d. focus = %d", zoom, focus));
        return 0;
    }
    return 1;
}

int CMorvenMsgHandle::ReadFocusCurve(int zoom, int16_t* values, int& count)
{
    const uint8_t request[] = {kHead0, kHead1, 0x00, 0x04, kCommand, 0x09, High(zoom), Low(zoom), kEnd};
    const Prefix head = {kHead0, kHead1, 0x00, 0x18, kCommand, 0x09};
    ResetRing();
    Send(request, sizeof request);
    Reply reply;
    reply.length = AwaitReply(
        kHead0, kHead1, kPolls, reply.bytes.data(),
        [this](int stored) {
            uint8_t announced[2];
            if (stored < 8 || m_ring.Peek(6, 2, announced) < 2)
                return kFocusCurveWait;
            return FocusCurveLength((announced[0] << 8) | announced[1]);
        },
        head);
    const int announced = (reply.bytes[6] << 8) | reply.bytes[7];
    if (!reply.Begins(head, FocusCurveLength(announced))) {
        ShowFailure(kFocusCurveFailedText);
        return 0;
    }
    count = std::min(announced, kFocusCurveMaxValues);
    for (int i = 0; i < count; ++i)
        values[i] = reply.Int16At(8 + 2 * i);
    return 1;
}

int CMorvenMsgHandle::ReadFocusValue(int zoom, int focus, int32_t& value)
{
    // The move's own failure message is enough; the measure is asked for regardless.
    SetMotorPosition(zoom, focus);
    const uint8_t request[] = {kHead0, kHead1, 0x00, 0x02, kCommand, 0x02, kEnd};
    // The camera answers this request with code 0x00.
    const Prefix head = {kHead0, kHead1, 0x00, 0x16, kCommand, 0x00};
    const Reply reply = Transact(request, sizeof request, head, 26, kPolls);
    if (!reply.Begins(head, 26))
        return 0;
    value = static_cast<int32_t>((uint32_t{reply.bytes[10]} << 24) | (uint32_t{reply.bytes[11]} << 16) |
                                 (uint32_t{reply.bytes[12]} << 8) | uint32_t{reply.bytes[13]});
    return 1;
}

int CMorvenMsgHandle::WriteCurveOffset(int offset)
{
    const uint8_t request[] = {kHead0, kHead1, 0x00, 0x04, kCommand, 0x04, High(offset), Low(offset), kEnd};
    // The status byte is the camera's verdict, not a sign of another reply: not part of the search.
    const Prefix head = {kHead0, kHead1, 0x00, 0x03, kCommand, 0x04};
    const Reply reply = Transact(request, sizeof request, head, 7, kPolls);
    if (!reply.Begins(head, 7) || reply.bytes[6] != 0x00) {
        ShowFailure("写曲线偏移量失败!");
        return 0;
    }
    return 1;
}

int CMorvenMsgHandle::ReadCurveOffset(int16_t& offset)
{
    const uint8_t request[] = {kHead0, kHead1, 0x00, 0x02, kCommand, 0x03, kEnd};
    // The offset's low byte lies one past the declared length: wait for it too.
    const Prefix head = {kHead0, kHead1, 0x00, 0x03, kCommand, 0x03};
    const Reply reply = Transact(request, sizeof request, head, 8, kPolls);
    if (!reply.Begins(head, 8)) {
        ShowFailure("读取曲线偏移量失败!");
        return 0;
    }
    offset = reply.Int16At(6);
    return 1;
}

int CMorvenMsgHandle::CalibrateCurvePoint(int zoom, int16_t& focus)
{
    const uint8_t request[] = {kHead0, kHead1, 0x00, 0x04, kCommand, 0x00, High(zoom), Low(zoom), kEnd};
    // The answer begins with the zoom it calibrated: one naming another zoom is an earlier
    // point's late answer (or a position the camera could not reach), never this point's value.
    const Prefix head = {kHead0, kHead1, 0x00, 0x16, kCommand, 0x00, High(zoom), Low(zoom)};
    const Reply reply = Transact(request, sizeof request, head, 26, kCalibrationPolls);
    if (!reply.Begins(head, 26)) {
        // A point whose wait the lost line cut did not fail: the run it belongs to ends there
        // and says so in the words of a lost line.
        if (m_lineLoss.empty())
            ShowFailure(Format("曲线校准失败! zoom = %d", zoom));
        return 0;
    }
    focus = reply.Int16At(8);
    return 1;
}
