/*
 * Picks the freeze and unfreeze frames out of the byte stream and sets the model's frozen state to
 * match. Recognise does all the checking, so Handle needs to look only at the command byte.
 */
#include "CustomFreeze.h"

#include "../CameraModel.h"
#include "../Hex.h"
#include "../SimLog.h"
#include "PelcoD.h"

namespace camsim {

namespace {

constexpr uint8_t kFreeze = 0x40;
constexpr uint8_t kRun = 0x60;
constexpr size_t kFrameLength = 7;

}  // namespace

CCustomFreeze::CCustomFreeze(CCameraModel& model, CSimLog& log) : m_model(model), m_log(log) {}

Match CCustomFreeze::Recognise(std::span<const uint8_t> bytes, SimClock::duration) const
{
    // Tests the bytes that have arrived so far, so a foreign frame is refused at its first wrong
    // byte: FF 01 08 fails at the third without waiting for seven.
    for (size_t i = 0; i < bytes.size() && i < kFrameLength - 1; ++i) {
        const uint8_t b = bytes[i];
        const bool fits = i == 0 ? b == 0xFF : i == 1 ? b == 0x01 : i == 2 ? (b == kFreeze || b == kRun) : b == 0x00;
        if (!fits)
            return {};
    }
    if (bytes.size() < kFrameLength)
        return {MatchKind::NeedMore};
    if (PelcoSum(bytes) != bytes[6])
        return {};  // Pelco-D reports the bad checksum
    return {MatchKind::Frame, kFrameLength};
}

After CCustomFreeze::Handle(std::span<const uint8_t> frame, TimePoint)
{
    // Recognise lets only 40 and 60 through, so anything other than 40 here is 60.
    const bool freeze = frame[2] == kFreeze;
    m_log.Line("custom [" + HexBytes(frame) + "] " + (freeze ? "freeze" : "unfreeze"));
    m_model.SetFrozen(freeze);
    return After::Continue;
}

}  // namespace camsim
