/*
 * Carries register reads and writes for two image sensor forms from the camera's frame to the
 * model. Recognise leaves framing to MatchFrame, and Handle works on the body that FrameBody cuts
 * out. Operation, body length and sensor byte must all fit before a register is touched; otherwise
 * the frame is logged and left unanswered.
 */
#include "SensorRegisters.h"

#include "../CameraModel.h"
#include "../Hex.h"
#include "../ReplyQueue.h"
#include "../SimLog.h"
#include "Frame.h"

#include <string>

namespace camsim {

namespace {

constexpr uint8_t kRegisterSet = 0x00;
constexpr uint8_t kWrite = 0x00;
constexpr uint8_t kRead = 0x01;
constexpr uint8_t kSensor16 = 0x30;  // OV 10633 form
constexpr uint8_t kSensor8 = 0x32;   // PO3100K form
constexpr size_t kWriteLen = 6;
constexpr size_t kReadLen = 5;

}  // namespace

CSensorRegisters::CSensorRegisters(CCameraModel& model, CReplyQueue& replies, CSimLog& log)
    : m_model(model), m_replies(replies), m_log(log)
{
}

Match CSensorRegisters::Recognise(std::span<const uint8_t> bytes, SimClock::duration) const
{
    return MatchFrame(bytes, kRegisterSet);
}

After CSensorRegisters::Handle(std::span<const uint8_t> frame, TimePoint now)
{
    const auto body = FrameBody(frame);
    const std::string prefix = "isp [" + HexBytes(frame) + "] ";
    const uint8_t operation = body[1];
    // A body too short for a sensor byte gets 0, which is neither sensor form and so ends in the
    // unsupported branch.
    const uint8_t sensor = body.size() > 2 ? body[2] : 0;
    // Both sensor forms use the same lengths. The 8-bit form needs one byte less, so its last body
    // byte is not looked at.
    const bool write = operation == kWrite && body.size() == kWriteLen;
    const bool read = operation == kRead && body.size() == kReadLen;
    if ((!write && !read) || (sensor != kSensor16 && sensor != kSensor8)) {
        m_log.Line(prefix + "unsupported register command, no answer");
        return After::Continue;
    }
    if (sensor == kSensor16) {
        // The address comes high byte first: 0x30 then 0x0C gives 0x300C.
        const auto address = uint16_t(body[3] << 8 | body[4]);
        if (write) {
            m_model.SetSensorRegister16(address, body[5]);
            m_log.Line(prefix + Format("write16 sensor 30 reg 0x%04X value 0x%02X", address, body[5]));
            return After::Continue;
        }
        const uint8_t value = m_model.SensorRegister16(address);
        m_log.Line(prefix + Format("read16 sensor 30 reg 0x%04X value 0x%02X", address, value));
        m_replies.Send({value}, now);
        return After::Continue;
    }
    const uint8_t address = body[3];
    if (write) {
        m_model.SetSensorRegister8(address, body[4]);
        m_log.Line(prefix + Format("write8 sensor 32 reg 0x%02X value 0x%02X", address, body[4]));
        return After::Continue;
    }
    const uint8_t value = m_model.SensorRegister8(address);
    m_log.Line(prefix + Format("read8 sensor 32 reg 0x%02X value 0x%02X", address, value));
    m_replies.Send({value}, now);
    return After::Continue;
}

}  // namespace camsim
