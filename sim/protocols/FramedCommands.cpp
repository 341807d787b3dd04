/*
 * Answers the camera's framed command set from the shared camera model. Handle looks the request's
 * code up in a table, checks its LEN and calls the matching handler, which logs the request, reads
 * or changes the model and queues one answer. The answers go through Reply, which applies the
 * configured misbehaviour, so a handler only supplies a declared length and a body. Requests with
 * an unknown code or an unexpected LEN are logged and left unanswered.
 */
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

// Reply lengths the console checks; two of them declare less than the reply carries.
constexpr uint8_t kStatusLen = 0x03;
constexpr uint8_t kDeviceConfigLen = 0x0F;
constexpr uint8_t kUserConfigLen = 0x12;
constexpr uint8_t kLimitsLen = 0x0A;
constexpr uint8_t kCurveLen = 0x18;
constexpr uint8_t kLensStatusLen = 0x16;
// LEN 0x18 is 24 bytes: two for 08 and the code, two for the count, which leaves 20 bytes or ten
// 16-bit values.
constexpr size_t kCurveValuesInLen = 10;

// High byte first, read as two's complement, so positions may be negative: FF FE gives -2 and 01
// 00 gives 256.
int Signed16(uint8_t high, uint8_t low) { return int16_t(uint16_t(high << 8 | low)); }

// Appends the low 16 bits, high byte first, and drops anything above them. -2 goes out as FF FE,
// which Signed16 would read back as -2.
void Put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(uint8_t((value >> 8) & 0xFF));
    out.push_back(uint8_t(value & 0xFF));
}

void Put32(std::vector<uint8_t>& out, int value)
{
    // Shifting the unsigned copy keeps the bit pattern of a negative value. 0x00012345 is appended
    // as 00 01 23 45.
    const auto v = uint32_t(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

}  // namespace

// The options are copied into members here, so changing the options object afterwards does not
// alter the replies.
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

// The stray bytes go in front of the frame and in the same send, so nothing else can be queued
// between them. With the wrong length option only the declared LEN grows by one; the body stays as
// it is. A status reply then says 04 but still carries three body bytes. `extra` is handed to the
// queue along with the time of the request.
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
    // This must follow the Put calls, which append. They leave the body at 10 bytes (2 + 2 + 2 +
    // 4), and it is filled up to 22, so here LEN matches what is sent.
    body.resize(kLensStatusLen, 0x00);
    Reply(kLensStatusLen, body, now, extra);
}

// One table row. The member pointer lets Handle call the handler without a switch, so a new
// command needs a code, a row and a handler.
struct CFramedCommands::Command {
    uint8_t code;
    uint8_t len;  // request LEN
    const char* name;
    void (CFramedCommands::*handle)(const Request&);
};

// The request LEN counts 08 and the code as well, so 0x02 means a command without data and 0x04
// one with a single 16-bit argument. The length given here must cover every body index its handler
// reads. Codes must stay unique, because the search stops at the first match.
const CFramedCommands::Command CFramedCommands::kCommands[] = {
    {kCalibrate, 0x04, "calibrate", &CFramedCommands::Calibrate},
    {kSetMotor, 0x06, "set-motor", &CFramedCommands::SetMotor},
    {kReadFocusValue, 0x02, "read-focus-value", &CFramedCommands::ReadFocusValue},
    {kReadCurveOffset, 0x02, "read-curve-offset", &CFramedCommands::ReadCurveOffset},
    {kWriteCurveOffset, 0x04, "write-curve-offset", &CFramedCommands::WriteCurveOffset},
    {kReadMotorLimits, 0x02, "read-motor-limits", &CFramedCommands::ReadMotorLimits},
    {kReadFocusCurve, 0x04, "read-focus-curve", &CFramedCommands::ReadFocusCurve},
    {kReadDeviceConfig, 0x02, "read-device-config", &CFramedCommands::ReadDeviceConfig},
    {kWriteUserConfig, 0x12, "write-user-config", &CFramedCommands::WriteUserConfig},
    {kReadUserConfig, 0x02, "read-user-config", &CFramedCommands::ReadUserConfig},
};

After CFramedCommands::Handle(std::span<const uint8_t> frame, TimePoint now)
{
    const auto body = FrameBody(frame);
    // body[0] is the 0x08 that Recognise matched, and body[1] exists because MatchFrame refuses a
    // LEN below two.
    const uint8_t code = body[1];
    const std::string prefix = "framed [" + HexBytes(frame) + "] ";
    const auto command =
        std::find_if(std::begin(kCommands), std::end(kCommands), [code](const Command& c) { return c.code == code; });
    if (command == std::end(kCommands)) {
        m_log.Line(prefix + Format("unknown code 0x%02X, no answer", code));
        return After::Continue;
    }
    // The length has to match exactly. This is the bounds check for the handlers, which index the
    // body without testing it again.
    if (body.size() != command->len) {
        m_log.Line(prefix + Format("%s with LEN 0x%02X instead of 0x%02X, no answer", command->name,
                                   unsigned(body.size()), command->len));
        return After::Continue;
    }
    (this->*command->handle)({.body = body, .code = code, .logName = prefix + command->name, .now = now});
    return After::Continue;
}

void CFramedCommands::ReadDeviceConfig(const Request& r)
{
    const auto block = m_model.DeviceConfig();
    m_log.Line(r.logName + " " + HexBytes(block));
    std::vector<uint8_t> reply = {kCommandSet, r.code};
    reply.insert(reply.end(), block.begin(), block.end());
    // The declared length is the fixed constant, not a count of the block the model returned.
    Reply(kDeviceConfigLen, reply, r.now);
}

void CFramedCommands::ReadUserConfig(const Request& r)
{
    const auto block = m_model.UserConfig();
    m_log.Line(r.logName + " " + HexBytes(block));
    std::vector<uint8_t> reply = {kCommandSet, r.code};
    reply.insert(reply.end(), block.begin(), block.end());
    Reply(kUserConfigLen, reply, r.now);
}

void CFramedCommands::WriteUserConfig(const Request& r)
{
    // The table demands LEN 0x12, that is 18 bytes, so after 08 and the code exactly 16 remain for
    // the block.
    const auto block = r.body.subspan<2, 16>();
    m_log.Line(r.logName + " " + HexBytes(block));
    m_model.WriteUserConfig(block);
    // The status is zero in every case; the model's write reports nothing back to this handler.
    Reply(kStatusLen, {kCommandSet, r.code, 0x00}, r.now);
}

void CFramedCommands::ReadMotorLimits(const Request& r)
{
    const MotorLimits& l = m_model.Limits();
    m_log.Line(r.logName +
               Format(" zoom max %d min %d focus max %d min %d", l.zoomMax, l.zoomMin, l.focusMax, l.focusMin));
    std::vector<uint8_t> reply = {kCommandSet, r.code};
    // The order is part of the reply: maximum before minimum, zoom before focus. Four 16-bit
    // values after 08 and the code make the ten bytes of kLimitsLen.
    for (const int value : {l.zoomMax, l.zoomMin, l.focusMax, l.focusMin})
        Put16(reply, value);
    Reply(kLimitsLen, reply, r.now);
}

void CFramedCommands::SetMotor(const Request& r)
{
    const int zoom = Signed16(r.body[2], r.body[3]);
    const int focus = Signed16(r.body[4], r.body[5]);
    m_log.Line(r.logName + Format(" zoom %d focus %d", zoom, focus));
    // The model decides whether the target is acceptable, and its answer becomes the status byte:
    // 00 for true, 01 for false. The reply is queued at once and does not wait for the motors to
    // arrive.
    const bool inside = m_model.MoveTo(zoom, focus, r.now);
    Reply(kStatusLen, {kCommandSet, r.code, uint8_t(inside ? 0x00 : 0x01)}, r.now);
}

void CFramedCommands::ReadFocusCurve(const Request& r)
{
    const int zoom = Signed16(r.body[2], r.body[3]);
    const auto values = m_model.FocusCurve(zoom);
    std::string list;
    for (const int v : values)
        list += Format(" %d", v);
    m_log.Line(r.logName + Format(" zoom %d count %zu values%s", zoom, values.size(), list.c_str()));
    // The count says how many values follow; short curves are padded to what LEN declares.
    std::vector<uint8_t> reply = {kCommandSet, r.code};
    Put16(reply, int(values.size()));
    // With three values the count says 3 and seven zeros follow. With more than ten, all of them
    // are sent while LEN stays at 0x18.
    for (size_t i = 0; i < std::max(values.size(), kCurveValuesInLen); ++i)
        Put16(reply, i < values.size() ? values[i] : 0);
    Reply(kCurveLen, reply, r.now);
}

void CFramedCommands::ReadFocusValue(const Request& r)
{
    // All three readings use the request's time, so the reply describes one moment even while a
    // motor is moving. The reply code comes from the options and need not repeat the request's
    // code.
    const int zoom = m_model.Zoom(r.now);
    const int focus = m_model.Focus(r.now);
    const int measure = m_model.FocusMeasure(r.now);
    m_log.Line(r.logName + Format(" zoom %d focus %d value %d", zoom, focus, measure));
    LensStatusReply(m_focusReplyCode, zoom, focus, measure, r.now, Millis{0});
}

void CFramedCommands::ReadCurveOffset(const Request& r)
{
    // A word of 0x1234 is sent as body 08 03 12 34 under LEN 03.
    const uint16_t word = m_model.OffsetWord();
    m_log.Line(r.logName + Format(" word 0x%04X", word));
    // LEN covers the high byte only, but the low byte follows it.
    Reply(kStatusLen, {kCommandSet, r.code, uint8_t(word >> 8), uint8_t(word & 0xFF)}, r.now);
}

void CFramedCommands::WriteCurveOffset(const Request& r)
{
    const auto word = uint16_t(r.body[2] << 8 | r.body[3]);
    m_log.Line(r.logName + Format(" word 0x%04X status 0x%02X", word, m_offsetWriteStatus));
    // A configured status other than zero plays a refused write: the console is told so and the
    // model keeps its old word.
    if (m_offsetWriteStatus == 0x00)
        m_model.SetOffsetWord(word);
    Reply(kStatusLen, {kCommandSet, r.code, m_offsetWriteStatus}, r.now);
}

void CFramedCommands::Calibrate(const Request& r)
{
    const int zoom = Signed16(r.body[2], r.body[3]);
    m_log.Line(r.logName + Format(" zoom %d (answer in %lld ms)", zoom, static_cast<long long>(m_calibration.count())));
    // This stays a statement of its own because argument evaluation order is not fixed in C++; the
    // zoom and measure below must be read after the model has calibrated. The model changes
    // immediately and the values are taken at the request's time. Only the answer is held back, by
    // m_calibration.
    const int focus = m_model.Calibrate(zoom, r.now);
    LensStatusReply(kCalibrate, m_model.Zoom(r.now), focus, m_model.FocusMeasure(r.now), r.now, m_calibration);
}

}  // namespace camsim
