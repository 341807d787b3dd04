// The camera's framed command set (first body byte 0x08): blocks, motor limits and positions,
// focus curve and measure, curve offset and point calibration.
#pragma once

#include "../Options.h"
#include "../ProtocolModule.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace camsim {

class CCameraModel;
class CReplyQueue;
class CSimLog;

class CFramedCommands : public IProtocolModule {
public:
    CFramedCommands(CCameraModel& model, CReplyQueue& replies, CSimLog& log, const SimOptions& options);

    Match Recognise(std::span<const uint8_t> bytes, SimClock::duration idle) const override;
    After Handle(std::span<const uint8_t> frame, TimePoint now) override;

private:
    // A request whose code and LEN matched its command.
    struct Request {
        std::span<const uint8_t> body;  // 08, the code, the data
        uint8_t code = 0;
        std::string logName;  // the frame and the command's name, for its log line
        TimePoint now;
    };
    struct Command;
    static const Command kCommands[];

    void ReadDeviceConfig(const Request& r);
    void ReadUserConfig(const Request& r);
    void WriteUserConfig(const Request& r);
    void ReadMotorLimits(const Request& r);
    void SetMotor(const Request& r);
    void ReadFocusCurve(const Request& r);
    void ReadFocusValue(const Request& r);
    void ReadCurveOffset(const Request& r);
    void WriteCurveOffset(const Request& r);
    void Calibrate(const Request& r);

    // Sends 5A A5 00 len body FF with the framed misbehaviour options applied.
    void Reply(uint8_t len, const std::vector<uint8_t>& body, TimePoint now, Millis extra = Millis{0});
    void LensStatusReply(uint8_t code, int zoom, int focus, int measure, TimePoint now, Millis extra);

    CCameraModel& m_model;
    CReplyQueue& m_replies;
    CSimLog& m_log;
    std::vector<uint8_t> m_stray;
    bool m_wrongLength = false;
    uint8_t m_focusReplyCode = 0x00;
    uint8_t m_offsetWriteStatus = 0x00;
    Millis m_calibration{0};
};

}  // namespace camsim
