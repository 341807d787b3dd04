#include "FramedCommands.h"

#include "../CameraModel.h"
#include "../Hex.h"
#include "../ReplyQueue.h"
#include "../SimLog.h"
#include "Frame.h"

#include <algorithm>

namespace camsim {

namespace {

constexpr uint8_t kCommandSet = 0x08;

enum Code : uint8_t {
    kCalibrate = 0x00,
    kSetMotor = 0x01,
    kReadFocusValue = 0x02,
    kReadCurveOffset = 0x03,
    kWriteCurveOffset = 0x04,
    kReadMotorLimits = 0x07,
    kReadFocusCurve = 0x09,
    kReadDeviceConfig = 0x0C,
    kWriteUserConfig = 0x0D,
    kReadUserConfig = 0x0E,
};

struct CommandInfo {
    uint8_t code;
    uint8_t len;  // request LEN
    const char* name;
};

constexpr CommandInfo kCommands[] = {
    {kCalibrate, 0x04, "calibrate"},
    {kSetMotor, 0x06, "set-motor"},
    {kReadFocusValue, 0x02, "read-focus-value"},
    {kReadCurveOffset, 0x02, "read-curve-offset"},
    {kWriteCurveOffset, 0x04, "write-curve-offset"},
    {kReadMotorLimits, 0x02, "read-motor-limits"},
    {kReadFocusCurve, 0x04, "read-focus-curve"},
    {kReadDeviceConfig, 0x02, "read-device-config"},
    {kWriteUserConfig, 0x12, "write-user-config"},
    {kReadUserConfig, 0x02, "read-user-config"},
};

// Reply lengths the console checks; two of them declare less than the reply carries.
constexpr uint8_t kStatusLen = 0x03;
constexpr uint8_t kDeviceConfigLen = 0x0F;
constexpr uint8_t kUserConfigLen = 0x12;
constexpr uint8_t kLimitsLen = 0x0A;
constexpr uint8_t kCurveLen = 0x18;
constexpr uint8_t kLensStatusLen = 0x16;
constexpr size_t kCurveValuesInLen = 10;

int Signed16(uint8_t high, uint8_t low)
{
    return int16_t(uint16_t(high << 8 | low));
}

void Put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(uint8_t((value >> 8) & 0xFF));
    out.push_back(uint8_t(value & 0xFF));
}

void Put32(std::vector<uint8_t>& out, int value)
{
    const auto v = uint32_t(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

}  // namespace

CFramedCommands::CFramedCommands(CCameraModel& model, CReplyQueue& replies, CSimLog& log, const SimOptions& options)
    : m_model(model),
      m_replies(replies),
      m_log(log),
      m_stray(options.stray),
      m_wrongLength(options.wrongLength),
      m_focusReplyCode(options.focusReplyCode),
      m_offsetWriteStatus(options.offsetWriteStatus),
      m_calibration(options.calibMs)
{
}

Match CFramedCommands::Recognise(std::span<const uint8_t> bytes, SimClock::duration) const
{
    return MatchFrame(bytes, kCommandSet);
}

void CFramedCommands::Reply(uint8_t len, const std::vector<uint8_t>& body, TimePoint now, Millis extra)
{
    std::vector<uint8_t> bytes = m_stray;
    const auto frame = BuildFrame(m_wrongLength ? uint8_t(len + 1) : len, body);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    m_replies.Send(std::move(bytes), now, extra);
}

void CFramedCommands::LensStatusReply(uint8_t code, int zoom, int focus, int measure, TimePoint now, Millis extra)
{
    // 08 code, zoom, focus, focus measure, then twelve bytes this camera leaves zero.
    std::vector<uint8_t> body = {kCommandSet, code};
    Put16(body, zoom);
    Put16(body, focus);
    Put32(body, measure);
    body.resize(kLensStatusLen, 0x00);
    Reply(kLensStatusLen, body, now, extra);
}

After CFramedCommands::Handle(std::span<const uint8_t> frame, TimePoint now)
{
    const auto body = FrameBody(frame);
    const uint8_t code = body[1];
    const std::string prefix = "framed [" + HexBytes(frame) + "] ";
    const auto info = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [code](const CommandInfo& c) { return c.code == code; });
    if (info == std::end(kCommands)) {
        m_log.Line(prefix + Format("unknown code 0x%02X, no answer", code));
        return After::Continue;
    }
    if (body.size() != info->len) {
        m_log.Line(prefix + Format("%s with LEN 0x%02X instead of 0x%02X, no answer", info->name,
                                   unsigned(body.size()), info->len));
        return After::Continue;
    }
    const std::string name = prefix + info->name;

    switch (code) {
    case kReadDeviceConfig: {
        const auto block = m_model.DeviceConfig();
        m_log.Line(name + " " + HexBytes(block));
        std::vector<uint8_t> reply = {kCommandSet, code};
        reply.insert(reply.end(), block.begin(), block.end());
        Reply(kDeviceConfigLen, reply, now);
        break;
    }
    case kReadUserConfig: {
        const auto block = m_model.UserConfig();
        m_log.Line(name + " " + HexBytes(block));
        std::vector<uint8_t> reply = {kCommandSet, code};
        reply.insert(reply.end(), block.begin(), block.end());
        Reply(kUserConfigLen, reply, now);
        break;
    }
    case kWriteUserConfig: {
        const auto block = body.subspan<2, 16>();
        m_log.Line(name + " " + HexBytes(block));
        m_model.WriteUserConfig(block);
        Reply(kStatusLen, {kCommandSet, code, 0x00}, now);
        break;
    }
    case kReadMotorLimits: {
        const MotorLimits& l = m_model.Limits();
        m_log.Line(name + Format(" zoom max %d min %d focus max %d min %d", l.zoomMax, l.zoomMin, l.focusMax,
                                 l.focusMin));
        std::vector<uint8_t> reply = {kCommandSet, code};
        for (const int value : {l.zoomMax, l.zoomMin, l.focusMax, l.focusMin})
            Put16(reply, value);
        Reply(kLimitsLen, reply, now);
        break;
    }
    case kSetMotor: {
        const int zoom = Signed16(body[2], body[3]);
        const int focus = Signed16(body[4], body[5]);
        m_log.Line(name + Format(" zoom %d focus %d", zoom, focus));
        const bool inside = m_model.MoveTo(zoom, focus, now);
        Reply(kStatusLen, {kCommandSet, code, uint8_t(inside ? 0x00 : 0x01)}, now);
        break;
    }
    case kReadFocusCurve: {
        const int zoom = Signed16(body[2], body[3]);
        const auto values = m_model.FocusCurve(zoom);
        std::string list;
        for (const int v : values)
            list += Format(" %d", v);
        m_log.Line(name + Format(" zoom %d count %zu values%s", zoom, values.size(), list.c_str()));
        // The count says how many values follow; short curves are padded to what LEN declares.
        std::vector<uint8_t> reply = {kCommandSet, code};
        Put16(reply, int(values.size()));
        for (size_t i = 0; i < std::max(values.size(), kCurveValuesInLen); ++i)
            Put16(reply, i < values.size() ? values[i] : 0);
        Reply(kCurveLen, reply, now);
        break;
    }
    case kReadFocusValue: {
        const int zoom = m_model.Zoom(now);
        const int focus = m_model.Focus(now);
        const int measure = m_model.FocusMeasure(now);
        m_log.Line(name + Format(" zoom %d focus %d value %d", zoom, focus, measure));
        LensStatusReply(m_focusReplyCode, zoom, focus, measure, now, Millis{0});
        break;
    }
    case kReadCurveOffset: {
        const uint16_t word = m_model.OffsetWord();
        m_log.Line(name + Format(" word 0x%04X", word));
        // LEN covers the high byte only, but the low byte follows it.
        Reply(kStatusLen, {kCommandSet, code, uint8_t(word >> 8), uint8_t(word & 0xFF)}, now);
        break;
    }
    case kWriteCurveOffset: {
        const auto word = uint16_t(body[2] << 8 | body[3]);
        m_log.Line(name + Format(" word 0x%04X status 0x%02X", word, m_offsetWriteStatus));
        if (m_offsetWriteStatus == 0x00)
            m_model.SetOffsetWord(word);
        Reply(kStatusLen, {kCommandSet, code, m_offsetWriteStatus}, now);
        break;
    }
    case kCalibrate: {
        const int zoom = Signed16(body[2], body[3]);
        m_log.Line(name + Format(" zoom %d (answer in %lld ms)", zoom, static_cast<long long>(m_calibration.count())));
        const int focus = m_model.Calibrate(zoom, now);
        LensStatusReply(kCalibrate, m_model.Zoom(now), focus, m_model.FocusMeasure(now), now, m_calibration);
        break;
    }
    }
    return After::Continue;
}

}  // namespace camsim
