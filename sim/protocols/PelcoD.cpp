/*
 * Decodes seven-byte Pelco-D frames into lens, pan/tilt and preset actions on the camera model.
 * Recognise finds the frame boundary, and Handle checks the sum again, then splits extended
 * (preset) commands from motion. Motion turns the command bits into one direction per axis, while
 * CallPreset maps certain preset numbers to camera functions and passes the rest on as ordinary
 * presets. Nothing is sent back: the log and the model are the only outputs.
 */
#include "PelcoD.h"

#include "../CameraModel.h"
#include "../Hex.h"
#include "../SimLog.h"

#include <string>

namespace camsim {

namespace {

constexpr uint8_t kSync = 0xFF;
constexpr size_t kFrameLength = 7;

// Command 2 bits of a motion frame; focus near is bit 0 of command 1.
constexpr uint8_t kPanRight = 0x02;
constexpr uint8_t kPanLeft = 0x04;
constexpr uint8_t kTiltUp = 0x08;
constexpr uint8_t kTiltDown = 0x10;
constexpr uint8_t kZoomTele = 0x20;
constexpr uint8_t kZoomWide = 0x40;
constexpr uint8_t kFocusFar = 0x80;
constexpr uint8_t kFocusNear = 0x01;
constexpr uint8_t kExtended = 0x01;  // command 2 bit 0 marks the extended commands

constexpr uint8_t kSetPreset = 0x03;
constexpr uint8_t kClearPreset = 0x05;
constexpr uint8_t kCallPreset = 0x07;

// Opposite bits set together cancel out, so a contradictory frame stops the axis instead of
// favouring one side.
int Direction(bool plus, bool minus) { return plus == minus ? 0 : (plus ? 1 : -1); }

}  // namespace

// The sync byte and the checksum itself are left out, and the caller must supply at least six
// bytes. FF 01 00 20 00 00 gives 01 + 20 = 21 (hex).
uint8_t PelcoSum(std::span<const uint8_t> frame)
{
    uint8_t sum = 0;
    for (size_t i = 1; i <= 5; ++i)
        sum = uint8_t(sum + frame[i]);
    return sum;
}

CPelcoD::CPelcoD(CCameraModel& model, CSimLog& log) : m_model(model), m_log(log) {}

Match CPelcoD::Recognise(std::span<const uint8_t> bytes, SimClock::duration) const
{
    if (bytes.front() != kSync)
        return {};
    if (bytes.size() < kFrameLength)
        return {MatchKind::NeedMore};
    // The sum is tested first because FF is also a legal data byte: a frame with a correct sum is
    // accepted even if it contains one. With a wrong sum, FF 01 00 20 FF 01 00 is refused because
    // of the FF at index 4. A bad frame without an inner FF still counts as a frame, so that
    // Handle can log it and consume it whole.
    if (PelcoSum(bytes) != bytes[6]) {
        // A lost byte shifts the next frame's sync into this window: start again there.
        for (size_t i = 1; i < kFrameLength; ++i)
            if (bytes[i] == kSync)
                return {};
    }
    return {MatchKind::Frame, kFrameLength};
}

After CPelcoD::Handle(std::span<const uint8_t> frame, TimePoint now)
{
    std::string hex = "[";
    hex += HexBytes(frame);
    hex += ']';
    const uint8_t sum = PelcoSum(frame);
    // Recognise lets some frames with a wrong sum through, so this test keeps them from moving
    // anything.
    if (sum != frame[6]) {
        m_log.Line("pelco-d bad checksum " + hex + " expected " + HexByte(sum) + ", ignored");
        return After::Continue;
    }
    const std::string prefix = "pelco-d " + hex + Format(" addr %u ", frame[1]);
    const uint8_t command1 = frame[2];
    const uint8_t command2 = frame[3];
    // This must come before the motion decoding, since extended codes reuse the motion bits:
    // preset set, 0x03, would otherwise read as pan right.
    if (command2 & kExtended) {
        const int number = frame[5];
        // The preset number is data 2 alone, 0 to 255. Anything in command 1 or data 1 makes the
        // command unsupported.
        if (command1 != 0 || frame[4] != 0) {
            m_log.Line(prefix + "unsupported extended command");
        } else if (command2 == kSetPreset) {
            m_log.Line(prefix + Format("preset set %d", number));
            m_model.SetPreset(number, now);
        } else if (command2 == kClearPreset) {
            m_log.Line(prefix + Format("preset clear %d", number));
            m_model.ClearPreset(number);
        } else if (command2 == kCallPreset) {
            CallPreset(number, prefix, now);
        } else {
            m_log.Line(prefix + "unsupported extended command");
        }
        return After::Continue;
    }
    // Focus near is the one bit of command 1 taken here. Any other bit rejects the whole frame, so
    // its valid bits do not move an axis either.
    if ((command1 & ~kFocusNear) != 0) {
        m_log.Line(prefix + "unsupported command");
        return After::Continue;
    }
    Motion(command1, command2, frame[4], frame[5], prefix, now);
    return After::Continue;
}

void CPelcoD::Motion(uint8_t command1, uint8_t command2, uint8_t panSpeed, uint8_t tiltSpeed, const std::string& prefix,
                     TimePoint now)
{
    // Several axes may be driven by one frame: command 2 = 0x22 is zoom tele (0x20) with pan right
    // (0x02). The masks give non-zero integers, which become the two flags.
    const int zoom = Direction(command2 & kZoomTele, command2 & kZoomWide);
    const int focus = Direction(command2 & kFocusFar, command1 & kFocusNear);
    const int pan = Direction(command2 & kPanRight, command2 & kPanLeft);
    const int tilt = Direction(command2 & kTiltUp, command2 & kTiltDown);
    std::string what;
    const auto add = [&what](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
    if (zoom)
        add(zoom > 0 ? "zoom tele" : "zoom wide");
    if (focus)
        add(focus > 0 ? "focus far" : "focus near");
    if (pan)
        add(Format("pan %s speed %u", pan > 0 ? "right" : "left", panSpeed));
    if (tilt)
        add(Format("tilt %s speed %u", tilt > 0 ? "up" : "down", tiltSpeed));
    m_log.Line(prefix + (what.empty() ? std::string("stop") : what));
    // A Pelco-D frame states every axis: what it does not drive, stops.
    m_model.DriveZoom(zoom, now);
    m_model.DriveFocus(focus, now);
    // The speeds appear in the log only; the model is given directions.
    m_model.PanTilt(pan, tilt);
}

// The numbers tested here are functions and do not reach the model as preset calls. Each branch
// logs before it acts, and a null function name leaves out the bracketed text.
void CPelcoD::CallPreset(int number, const std::string& prefix, TimePoint now)
{
    const auto log = [&](const char* function) {
        m_log.Line(prefix + Format("preset call %d", number) + (function ? Format(" (%s)", function) : ""));
    };
    if (number == 50) {
        log("day mode");
        m_model.SetNight(false);
    } else if (number == 51) {
        log("night mode");
        m_model.SetNight(true);
    } else if (number == 52) {
        // The same preset switches automatic mode on and off.
        log("automatic day/night toggle");
        m_model.SetAutoDayNight(!m_model.AutoDayNight());
    } else if (number == 53) {
        // The log text and the action both depend on whether the menu is open, so the line must be
        // written before OpenMenu changes that state.
        log(m_model.MenuOpen() ? "menu key set" : "enter menu");
        if (m_model.MenuOpen())
            m_model.MenuKey("set");
        else
            m_model.OpenMenu(true);
    } else if (number == 54) {
        log("leave menu");
        m_model.OpenMenu(false);
    } else if (number == 55) {
        log("menu key menu");
        m_model.MenuKey("menu");
    } else if (number == 56) {
        log("menu key back");
        m_model.MenuKey("back");
    } else if (number >= 60 && number <= 69) {
        log("camera serial setting");
        // Ten numbers encode five settings with two choices each: 60 gives (0, 0), 64 gives (2, 0)
        // and 69 gives (4, 1).
        m_model.ApplySerialSetting((number - 60) / 2, (number - 60) % 2);
    } else if (number == 70) {
        log("focus mode automatic");
        m_model.SetFocusManual(false);
    } else if (number == 71) {
        log("focus mode manual");
        m_model.SetFocusManual(true);
    } else if (number == 72) {
        log("one-push focus");
        m_model.OnePushFocus(now);
    } else if (number == 75) {
        log("announce serial setting");
        m_model.AnnounceSerialSetting();
    } else {
        log(nullptr);
        // Every number without a function, such as 1 or 73, ends up here as an ordinary preset.
        m_model.CallPreset(number, now);
    }
}

}  // namespace camsim
