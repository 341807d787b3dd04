// The camera's own 5A A5 request/reply transactions.
#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "camera/FramedCommands.h"
#include "camera/MorvenMsgHandle.h"

using namespace framed;

namespace {

constexpr int kPolls = 500;
// The camera calibrates before it answers.
constexpr int kCalibrationPolls = 5000;

constexpr int kFocusCurveWait = kReadFocusCurve.ReplyBytes();
constexpr int kFocusCurveMaxValues = 16;

// High and Low split an argument into the big-endian pair the frames carry. Bits above the low 16
// are dropped, and a negative value travels as two's complement: -2 becomes FF FE, which Int16At
// turns back into -2.
uint8_t High(int value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }
uint8_t Low(int value) { return static_cast<uint8_t>(value & 0xFF); }

// Reply length a focus curve needs for the count it announces; the declared length holds
// only ten values, the camera sends the rest behind it.
int FocusCurveLength(int count) { return std::max(kFocusCurveWait, 8 + 2 * std::min(count, kFocusCurveMaxValues)); }

// A request: header, LEN, set and code, then the command's data and the end byte.
std::vector<uint8_t> Request(const Command& c, std::span<const uint8_t> data)
{
    std::vector<uint8_t> request = {kSync0, kSync1, 0x00, c.requestLen, kCommandSet, c.code};
    request.insert(request.end(), data.begin(), data.end());
    request.push_back(kEnd);
    return request;
}

std::vector<uint8_t> Request(const Command& c, std::initializer_list<uint8_t> data = {})
{
    return Request(c, std::span(data.begin(), data.size()));
}

// The reply head the transactions look for: header, the declared length, set and code.
std::array<uint8_t, 6> ReplyHead(const Command& c)
{
    return {kSync0, kSync1, 0x00, c.replyLen, kCommandSet, c.replyCode};
}

std::string Format(const char* format, int a)
{
    // snprintf cuts longer text to 127 characters plus the terminator.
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

bool CMorvenMsgHandle::Reply::Begins(std::span<const uint8_t> prefix, int needed) const
{
    if (length < needed || length < static_cast<int>(prefix.size()))
        return false;
    return std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// The offset is not checked; callers get here only after Begins has accepted a sufficient length.
// The cast restores the sign: FF FE is 65534 as an int and -2 as int16_t.
int16_t CMorvenMsgHandle::Reply::Int16At(int offset) const
{
    return static_cast<int16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

CMorvenMsgHandle::Reply CMorvenMsgHandle::Transact(const Command& command, std::span<const uint8_t> request,
                                                   Prefix prefix, int maxPolls)
{
    ResetRing();
    Send(request.data(), request.size());
    Reply reply;
    const int waitLength = command.ReplyBytes();
    reply.length = AwaitReply(
        kSync0, kSync1, maxPolls, reply.bytes.data(), [waitLength](int) { return waitLength; }, prefix);
    return reply;
}

std::optional<CMorvenMsgHandle::Reply> CMorvenMsgHandle::Ask(const Command& command,
                                                             std::initializer_list<uint8_t> data)
{
    const auto head = ReplyHead(command);
    Reply reply = Transact(command, Request(command, data), head, kPolls);
    if (!reply.Begins(head, command.ReplyBytes()))
        return std::nullopt;
    return reply;
}

TransactionResult CMorvenMsgHandle::ReadDeviceConfig(DeviceConfigRecord& record)
{
    const auto reply = Ask(kReadDeviceConfig);
    if (!reply)
        return Failure(kReadDeviceConfig.failure);
    record = DeviceConfigRecord::FromBytes(reply->bytes.data() + 6);
    return TransactionResult::Done();
}

TransactionResult CMorvenMsgHandle::ReadUserConfig(UserConfigBlock& block)
{
    const auto reply = Ask(kReadUserConfig);
    if (!reply)
        return Failure(kReadUserConfig.failure);
    block = UserConfigBlock::FromBytes(reply->bytes.data() + 6);
    return TransactionResult::Done();
}

void CMorvenMsgHandle::WriteUserConfig(const UserConfigBlock& block)
{
    const Command& c = kWriteUserConfig;
    const auto request = Request(c, block.ToBytes());
    // The acknowledgement is awaited only to let the camera finish; it is not examined.
    Transact(c, request, {}, kPolls);
}

TransactionResult CMorvenMsgHandle::ReadMotorLimits()
{
    const auto reply = Ask(kReadMotorLimits);
    if (!reply)
        return Failure(kReadMotorLimits.failure);
    m_zoomMax = reply->Int16At(6);
    m_zoomMin = reply->Int16At(8);
    m_focusMax = reply->Int16At(10);
    m_focusMin = reply->Int16At(12);
    m_limitsValid = 1;
    return TransactionResult::Done();
}

TransactionResult CMorvenMsgHandle::SetMotorPosition(int zoom, int focus)
{
    if (!Ask(kSetMotorPosition, {High(zoom), Low(zoom), High(focus), Low(focus)}))
        return Failure(Format(kSetMotorPosition.failure, zoom, focus));
    return TransactionResult::Done();
}

TransactionResult CMorvenMsgHandle::ReadFocusCurve(int zoom, int16_t* values, int& count)
{
    const Command& c = kReadFocusCurve;
    const auto request = Request(c, {High(zoom), Low(zoom)});
    const auto head = ReplyHead(c);
    ResetRing();
    Send(request.data(), request.size());
    Reply reply;
    reply.length = AwaitReply(
        kSync0, kSync1, kPolls, reply.bytes.data(),
        [this](int stored) {
            uint8_t announced[2];
            if (stored < 8 || m_ring.Peek(6, 2, announced) < 2)
                return kFocusCurveWait;
            return FocusCurveLength((announced[0] << 8) | announced[1]);
        },
        head);
    const int announced = (reply.bytes[6] << 8) | reply.bytes[7];
    if (!reply.Begins(head, FocusCurveLength(announced)))
        return Failure(c.failure);
    count = std::min(announced, kFocusCurveMaxValues);
    for (int i = 0; i < count; ++i)
        values[i] = reply.Int16At(8 + 2 * i);
    return TransactionResult::Done();
}

TransactionResult CMorvenMsgHandle::ReadFocusValue(int zoom, int focus, int32_t& value)
{
    // The move's own failure text is enough; the measure is asked for regardless.
    TransactionResult result = SetMotorPosition(zoom, focus);
    const auto reply = Ask(kReadFocusValue);
    result.ok = reply.has_value();
    if (result.ok)
        value = static_cast<int32_t>((uint32_t{reply->bytes[10]} << 24) | (uint32_t{reply->bytes[11]} << 16) |
                                     (uint32_t{reply->bytes[12]} << 8) | uint32_t{reply->bytes[13]});
    return result;
}

TransactionResult CMorvenMsgHandle::WriteCurveOffset(int offset)
{
    // The status byte is the camera's verdict, not a sign of another reply: not part of the search.
    const auto reply = Ask(kWriteCurveOffset, {High(offset), Low(offset)});
    if (!reply || reply->bytes[6] != 0x00)
        return Failure(kWriteCurveOffset.failure);
    return TransactionResult::Done();
}

TransactionResult CMorvenMsgHandle::ReadCurveOffset(int16_t& offset)
{
    const auto reply = Ask(kReadCurveOffset);
    if (!reply)
        return Failure(kReadCurveOffset.failure);
    offset = reply->Int16At(6);
    return TransactionResult::Done();
}

TransactionResult CMorvenMsgHandle::CalibrateCurvePoint(int zoom, int16_t& focus)
{
    const Command& c = kCalibrateCurvePoint;
    const auto request = Request(c, {High(zoom), Low(zoom)});
    // The answer begins with the zoom it calibrated: one naming another zoom is an earlier
    // point's late answer (or a position the camera could not reach), never this point's value.
    const uint8_t head[] = {kSync0, kSync1, 0x00, c.replyLen, kCommandSet, c.replyCode, High(zoom), Low(zoom)};
    const Reply reply = Transact(c, request, head, kCalibrationPolls);
    if (!reply.Begins(head, c.ReplyBytes())) {
        // A point whose wait the lost line cut did not fail: the run it belongs to ends there
        // and says so in the words of a lost line.
        return Failure(m_lineLoss.empty() ? Format(c.failure, zoom) : std::string());
    }
    focus = reply.Int16At(8);
    return TransactionResult::Done();
}
