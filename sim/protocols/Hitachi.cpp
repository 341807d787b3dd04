/*
 * Plays the register string interface, in which every message is eight ASCII characters. Recognise
 * checks the characters as they come in, so Handle can decode address and value without further
 * tests. A write is logged with its meaning from Describe, then carried out by Apply, and gets no
 * answer. A read is answered from the model with a string of the same shape. Describe and Apply
 * test the same addresses and values separately, so a new one has to be added to both.
 */
#include "Hitachi.h"

#include "../CameraModel.h"
#include "../Hex.h"
#include "../ReplyQueue.h"
#include "../SimLog.h"

#include <cctype>

namespace camsim {

namespace {

// ':' and the direction letter, four address digits and two value digits: 1 + 1 + 4 + 2.
constexpr size_t kLength = 8;

constexpr uint16_t kLens = 0xFCBB;
constexpr uint16_t kAutoDayNight = 0xFCC8;
constexpr uint16_t kDayNight = 0xFFE6;
constexpr uint16_t kDayNightState = 0xFFE7;
constexpr uint16_t kImageControl = 0xFF30;
constexpr uint16_t kOrientation = 0xFF31;

constexpr uint8_t kDayNightStateDay = 0x00;
constexpr uint8_t kDayNightStateNight = 0x80;

// The unsigned parameter matters: the character functions are undefined for negative values, which
// a plain char above 0x7F could give.
bool IsHexDigit(uint8_t c) { return std::isxdigit(c) != 0; }

// Takes digits in either case and expects hex digits only, which Recognise has ensured. "9b" gives
// 9 * 16 + 11 = 155. The callers pass at most four digits, so the value cannot overflow.
uint32_t HexValue(std::span<const uint8_t> digits)
{
    uint32_t value = 0;
    for (const uint8_t c : digits)
        value = value * 16 + uint32_t(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
    return value;
}

}  // namespace

CHitachi::CHitachi(CCameraModel& model, CReplyQueue& replies, CSimLog& log)
    : m_model(model), m_replies(replies), m_log(log)
{
}

Match CHitachi::Recognise(std::span<const uint8_t> bytes, SimClock::duration) const
{
    // Every byte received so far is checked, so a wrong character rejects the input at once
    // instead of after eight bytes. ":WFC" asks for more, while ":X" is refused.
    for (size_t i = 0; i < bytes.size() && i < kLength; ++i) {
        const uint8_t c = bytes[i];
        const bool fits = i == 0 ? c == ':' : i == 1 ? (c == 'W' || c == 'R') : IsHexDigit(c);
        if (!fits)
            return {};
    }
    if (bytes.size() < kLength)
        return {MatchKind::NeedMore};
    return {MatchKind::Frame, kLength};
}

After CHitachi::Handle(std::span<const uint8_t> frame, TimePoint now)
{
    const std::string text(frame.begin(), frame.end());
    const auto address = uint16_t(HexValue(frame.subspan(2, 4)));
    const auto value = uint8_t(HexValue(frame.subspan(6, 2)));
    const std::string prefix = "hitachi [" + text + "] ";
    if (frame[1] == 'W') {
        const std::string meaning = Describe(address, value);
        // An address that Describe does not know gives an empty text, and the line then shows just
        // the address and value.
        m_log.Line(prefix + Format("write %04X=%02X", address, value) + (meaning.empty() ? "" : " " + meaning));
        Apply(address, value, now);
        return After::Continue;
    }
    uint8_t answer = m_model.HitachiRegister(address);
    // The day/night state follows the model, whichever protocol changed it last, and not a value
    // written to this register.
    if (address == kDayNightState)
        answer = m_model.IsNight() ? kDayNightStateNight : kDayNightStateDay;
    m_log.Line(prefix + Format("read %04X -> %02X", address, answer) +
               (address == kDayNightState ? (m_model.IsNight() ? " (night)" : " (day)") : ""));
    // The answer echoes the request's register and puts the register's value in place of its value.
    std::string reply = text.substr(0, 6) + HexByte(answer);
    // The first six characters are kept as received, including the case of the digits. In night
    // mode ":RFFE700" is answered with ":RFFE780".
    m_replies.Send(std::vector<uint8_t>(reply.begin(), reply.end()), now);
    return After::Continue;
}

std::string CHitachi::Describe(uint16_t address, uint8_t value)
{
    switch (address) {
    case kLens:
        switch (value) {
        case 0x99: return "zoom tele";
        case 0x9B: return "zoom wide";
        case 0xAA: return "focus far";
        case 0xA9: return "focus near";
        case 0xFE: return "lens stop";
        default: return "lens (unknown value)";
        }
    case kAutoDayNight:
        return value == 0x10   ? "automatic day/night on"
               : value == 0x00 ? "automatic day/night off"
                               : "automatic day/night (unknown value)";
    case kDayNight: return value == 0x80 ? "night" : value == 0xC0 ? "day" : "day/night (unknown value)";
    case kImageControl:
        return value == 0x00 ? "image reset" : value == 0x01 ? "orientation select" : "image control (unknown value)";
    case kOrientation:
        return value == 0x01 ? "mirror toggle" : value == 0x00 ? "flip toggle" : "orientation (unknown value)";
    default: return "";
    }
}

void CHitachi::Apply(uint16_t address, uint8_t value, TimePoint now)
{
    // The register takes every write, also one whose address or value has no effect below. Image
    // control 0x01, for instance, goes no further than this.
    m_model.SetHitachiRegister(address, value);
    if (address == kLens) {
        // Directions are 1 for tele or far, -1 for wide or near and 0 for stop, as in the other
        // protocols. The motor keeps its direction until another command changes it, so the
        // console must send the stop string.
        if (value == 0x99 || value == 0x9B)
            m_model.DriveZoom(value == 0x99 ? 1 : -1, now);
        else if (value == 0xAA || value == 0xA9)
            m_model.DriveFocus(value == 0xAA ? 1 : -1, now);
        else if (value == 0xFE) {
            // One stop string for both motors.
            m_model.DriveZoom(0, now);
            m_model.DriveFocus(0, now);
        }
    } else if (address == kAutoDayNight && (value == 0x10 || value == 0x00)) {
        m_model.SetAutoDayNight(value == 0x10);
    } else if (address == kDayNight && (value == 0x80 || value == 0xC0)) {
        // Values other than these two leave the mode alone; they are not taken as day.
        m_model.SetNight(value == 0x80);
    } else if (address == kImageControl && value == 0x00) {
        m_model.ResetImage();
    } else if (address == kOrientation && (value == 0x01 || value == 0x00)) {
        // Each string turns its orientation over: the console sends the same one to undo it.
        if (value == 0x01)
            m_model.SetMirror(!m_model.Mirror());
        else
            m_model.SetFlip(!m_model.Flip());
    }
}

}  // namespace camsim
