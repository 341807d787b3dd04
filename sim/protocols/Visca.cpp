/*
 * Plays a VISCA camera: it cuts messages at their FF terminator, applies the supported commands to
 * the camera model and queues an answer. Recognise only looks at the address byte and the length,
 * so unsupported messages also reach Handle and get an error reply. In Handle the text `what`
 * serves two purposes: it is the log entry, and left empty it means that no command matched.
 */
#include "Visca.h"

#include "../CameraModel.h"
#include "../Hex.h"
#include "../ReplyQueue.h"
#include "../SimLog.h"

#include <string>

namespace camsim {

namespace {

constexpr uint8_t kTerminator = 0xFF;
constexpr size_t kMaxMessage = 16;

constexpr uint8_t kZoom = 0x07;
constexpr uint8_t kFocus = 0x08;
constexpr uint8_t kIrCut = 0x01;
constexpr uint8_t kAutoIrCut = 0x51;
constexpr uint8_t kMirror = 0x61;
constexpr uint8_t kFlip = 0x66;

constexpr uint8_t kStop = 0x00;
constexpr uint8_t kTeleOrFar = 0x02;   // also "on" for the switches
constexpr uint8_t kWideOrNear = 0x03;  // also "off"

}  // namespace

CVisca::CVisca(CCameraModel& model, CReplyQueue& replies, CSimLog& log) : m_model(model), m_replies(replies), m_log(log)
{
}

Match CVisca::Recognise(std::span<const uint8_t> bytes, SimClock::duration) const
{
    // Controller to camera: 81..87 addresses a camera, 88 is the broadcast.
    if (bytes.front() < 0x81 || bytes.front() > 0x88)
        return {};
    // The search starts after the address byte and the terminator counts as part of the frame: 81
    // 01 04 07 02 FF ends at index 5 and is six bytes long.
    for (size_t i = 1; i < bytes.size() && i < kMaxMessage; ++i)
        if (bytes[i] == kTerminator)
            return {MatchKind::Frame, i + 1};
    // Without a terminator in the first 16 bytes the input is refused, so a stray address byte
    // cannot keep the matcher waiting forever.
    return bytes.size() < kMaxMessage ? Match{MatchKind::NeedMore} : Match{};
}

After CVisca::Handle(std::span<const uint8_t> frame, TimePoint now)
{
    const std::string prefix = "visca [" + HexBytes(frame) + "] ";
    // The low three address bits move to the high half: 81 gives 90 and 82 gives A0. The broadcast
    // 88 has those bits clear and gives 80.
    const uint8_t reply = uint8_t(0x80 + ((frame[0] & 0x07) << 4));  // 90 answers camera 1
    std::string what;
    // Accepted commands share one shape: address, 01 04, command, one parameter, FF. A message of
    // any other length falls through to the syntax error.
    if (frame.size() == 6 && frame[1] == 0x01 && frame[2] == 0x04) {
        const uint8_t command = frame[3];
        const uint8_t p = frame[4];
        const bool plus = p == kTeleOrFar;
        const bool minus = p == kWideOrNear;
        // Stop is valid for the two motors only. A switch sent parameter 00 matches no branch and
        // is answered as an error.
        if (command == kZoom && (p == kStop || plus || minus)) {
            what = p == kStop ? "zoom stop" : plus ? "zoom tele" : "zoom wide";
            m_log.Line(prefix + what);
            m_model.DriveZoom(plus ? 1 : minus ? -1 : 0, now);
        } else if (command == kFocus && (p == kStop || plus || minus)) {
            what = p == kStop ? "focus stop" : plus ? "focus far" : "focus near";
            m_log.Line(prefix + what);
            m_model.DriveFocus(plus ? 1 : minus ? -1 : 0, now);
        } else if (command == kIrCut && (plus || minus)) {
            // The filter in front of the sensor is the day setting: on means night.
            what = plus ? "infrared cut filter on (night)" : "infrared cut filter off (day)";
            m_log.Line(prefix + what);
            // The setting is absolute, as for mirror and flip below, so repeating a command
            // changes nothing further.
            m_model.SetNight(plus);
        } else if (command == kAutoIrCut && (plus || minus)) {
            what = plus ? "automatic infrared cut filter on" : "automatic infrared cut filter off";
            m_log.Line(prefix + what);
            m_model.SetAutoDayNight(plus);
        } else if (command == kMirror && (plus || minus)) {
            what = plus ? "mirror on" : "mirror off";
            m_log.Line(prefix + what);
            m_model.SetMirror(plus);
        } else if (command == kFlip && (plus || minus)) {
            what = plus ? "flip on" : "flip off";
            m_log.Line(prefix + what);
            m_model.SetFlip(plus);
        }
    }
    // Every branch above sets the text, so it is empty exactly when nothing was carried out.
    if (what.empty()) {
        m_log.Line(prefix + "unsupported, syntax error");
        m_replies.Send({reply, 0x60, 0x02, kTerminator}, now);
        return After::Continue;
    }
    // Acknowledge (41) and completion (51) leave in a single send, without waiting for a motor to
    // finish.
    m_replies.Send({reply, 0x41, kTerminator, reply, 0x51, kTerminator}, now);
    return After::Continue;
}

}  // namespace camsim
