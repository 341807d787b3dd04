/*
 * Simulates a zoom camera's state: lens, parameter and user blocks, day/night mode, image
 * switches, menu, presets and registers. The lens needs no timer: Drive stores a start, a
 * direction and a time, and Axis::Position works out the place when asked, so callers pass the
 * current time in. Curve offset and day/night mode exist both as fields and as bytes of m_params,
 * and their setters keep the two in step. Changes are reported as log lines through State.
 */
#include "CameraModel.h"

#include "Hex.h"
#include "SimLog.h"

#include <algorithm>
#include <cmath>

namespace camsim {

namespace {

// Offsets into m_params. Baud rate and curve length take two bytes each, high byte first, so the
// byte after each of them is in use too.
constexpr size_t kParamBaud = 0;
constexpr size_t kParamParity = 2;
constexpr size_t kParamOffset = 6;
constexpr size_t kParamIrcut = 7;
constexpr size_t kParamFocusMode = 8;
constexpr size_t kParamCurveLength = 9;

constexpr double kZoomStepsPerSecond = 400;
constexpr double kFocusStepsPerSecond = 200;

// Indexed by ApplySerialSetting's baudIndex, which must be 0 to 4. Each rate fits the two bytes it
// is stored in.
constexpr int kSerialBauds[] = {4800, 9600, 19200, 38400, 57600};

const char* OnOff(bool on) { return on ? "on" : "off"; }

}  // namespace

// Computes the place from the time since the move began: from 100 at 400 steps per second, half a
// second in the plus direction gives 300. At a limit the result stays there, though the axis still
// counts as moving until it is stopped.
int CCameraModel::Axis::Position(TimePoint now) const
{
    if (direction == 0)
        return start;
    const double seconds = std::chrono::duration<double>(now - since).count();
    const double moved = start + direction * stepsPerSecond * seconds;
    return static_cast<int>(std::clamp(std::lround(moved), long(minimum), long(maximum)));
}

CCameraModel::CCameraModel(const SimOptions& options, CSimLog& log)
    : m_log(log),
      m_optics(options),
      m_limits(options.limits),
      m_curveCount(options.curveCount),
      m_sceneNight(options.sceneNight)
{
    // Counts both end positions: limits 0 and 1000 give 1001, stored as 0x03 0xE9. The clamp keeps
    // it within two bytes.
    const int curveLength = std::clamp(m_limits.zoomMax - m_limits.zoomMin + 1, 0, 0xFFFF);
    // 9600 baud, no parity, 25 frames, curve valid, day, automatic focus.
    m_params = {0x25, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    m_params[kParamCurveLength] = uint8_t(curveLength >> 8);
    m_params[kParamCurveLength + 1] = uint8_t(curveLength & 0xFF);
    // Replaces the whole block, the curve length just computed included.
    if (options.params)
        m_params = *options.params;
    // The block shows the near-end byte of the word; either may be given, the word wins.
    if (options.offsetWord)
        m_params[kParamOffset] = uint8_t(*options.offsetWord & 0xFF);
    // Without a given word the near byte alone makes the word, so the far byte is zero.
    m_offsetWord = options.offsetWord.value_or(m_params[kParamOffset]);
    // 9600 baud, curve 5, 30 frames, address 1, mode 720P30, curve valid, TV and HDMI, brightness 2.
    m_user = {0x25, 0x80, 0x00, 0x05, 0x02, 0x01, 0x0E, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02};
    if (options.user)
        m_user = *options.user;

    // Read from the final block, after the options, so that the fields agree with the byte: 2 is
    // automatic, 0 night, 1 day.
    m_autoDayNight = m_params[kParamIrcut] == 2;
    m_night = m_params[kParamIrcut] == 0;

    m_zoom = Axis{"zoom", "tele", "wide", m_limits.zoomMin, m_limits.zoomMax, kZoomStepsPerSecond};
    m_focus = Axis{"focus", "far", "near", m_limits.focusMin, m_limits.focusMax, kFocusStepsPerSecond};
    m_zoom.start = m_limits.zoomMin;
    m_focus.start = std::clamp(m_optics.TrueFocus(m_limits.zoomMin), m_limits.focusMin, m_limits.focusMax);

    // Recognisable contents: each 16-bit-form register holds its address's low byte, each
    // 8-bit-form register the complement of its address.
    for (size_t address = 0; address < m_sensor16.size(); ++address)
        m_sensor16[address] = uint8_t(address & 0xFF);
    for (size_t address = 0; address < m_sensor8.size(); ++address)
        m_sensor8[address] = uint8_t(0xFF - address);
}

void CCameraModel::State(const std::string& text) { m_log.Line("state " + text); }

void CCameraModel::WriteUserConfig(std::span<const uint8_t, 16> block)
{
    std::copy(block.begin(), block.end(), m_user.begin());
    State("user data " + HexBytes(m_user));
}

// Jumps at once rather than travelling, and ends any motion on both axes. Returns false when
// either target had to be clamped.
bool CCameraModel::MoveTo(int zoom, int focus, TimePoint now)
{
    const int z = std::clamp(zoom, m_limits.zoomMin, m_limits.zoomMax);
    const int f = std::clamp(focus, m_limits.focusMin, m_limits.focusMax);
    // The pairs hold pointers, so the loop changes the axes themselves, not copies.
    for (auto [axis, position] : {std::pair{&m_zoom, z}, std::pair{&m_focus, f}}) {
        axis->start = position;
        axis->direction = 0;
        axis->since = now;
    }
    const bool inside = z == zoom && f == focus;
    State(Format("lens zoom %d focus %d%s", z, f, inside ? "" : " (clamped to the limits)"));
    return inside;
}

void CCameraModel::Drive(Axis& axis, int direction, TimePoint now)
{
    // A repeated command neither restarts the motion nor logs it again.
    if (axis.direction == direction)
        return;
    // Must come first: Position still needs the old direction and start time. A focus move from 0
    // stopped after one second therefore rests at 200.
    axis.start = axis.Position(now);
    axis.since = now;
    axis.direction = direction;
    if (direction == 0)
        State(Format("%s stopped at %d", axis.name, axis.start));
    else
        State(Format("%s %s moving", axis.name, direction > 0 ? axis.plus : axis.minus));
}

void CCameraModel::DriveZoom(int direction, TimePoint now) { Drive(m_zoom, direction, now); }

void CCameraModel::DriveFocus(int direction, TimePoint now) { Drive(m_focus, direction, now); }

void CCameraModel::PanTilt(int pan, int tilt)
{
    // Only a change is reported. Both values are kept even while the menu is open, so a key held
    // there is still recognised as a repeat.
    if (pan == m_pan && tilt == m_tilt)
        return;
    m_pan = pan;
    m_tilt = tilt;
    // Tilt wins over pan when both are set; null means both are zero, a stop.
    const char* direction = tilt > 0 ? "up" : tilt < 0 ? "down" : pan < 0 ? "left" : pan > 0 ? "right" : nullptr;
    if (m_menuOpen) {
        // With the menu on screen the direction keys move its cursor.
        if (direction)
            State(Format("menu cursor %s", direction));
        return;
    }
    State(direction ? Format("pan-tilt %s (no pan-tilt head)", direction) : std::string("pan-tilt stopped"));
}

void CCameraModel::OnePushFocus(TimePoint now)
{
    const int zoom = Zoom(now);
    const int focus = std::clamp(m_optics.TrueFocus(zoom), m_limits.focusMin, m_limits.focusMax);
    // Stops the axis before its start is replaced. The other way round, Drive would add the
    // distance moved to the new focus.
    Drive(m_focus, 0, now);
    m_focus.start = focus;
    State(Format("one-push focus at %d (zoom %d)", focus, zoom));
}

// Clamps before calling MoveTo, which then has nothing left to clamp, and returns the focus
// actually used.
int CCameraModel::Calibrate(int zoom, TimePoint now)
{
    const int z = std::clamp(zoom, m_limits.zoomMin, m_limits.zoomMax);
    const int focus = std::clamp(m_optics.TrueFocus(z), m_limits.focusMin, m_limits.focusMax);
    MoveTo(z, focus, now);
    State(Format("calibrated zoom %d focus %d", z, focus));
    return focus;
}

int CCameraModel::FocusMeasure(TimePoint now) { return m_optics.Measure(Zoom(now), Focus(now)); }

std::vector<int> CCameraModel::FocusCurve(int zoom) const
{
    std::vector<int> values;
    for (int k = 0; k < m_curveCount; ++k)
        values.push_back(m_optics.CurveValue(k, zoom));
    return values;
}

// The low byte is the near offset and the high byte the far one, both signed: 0x05FB means near
// -5, far 5. Only the low byte is shown in the block.
void CCameraModel::SetOffsetWord(uint16_t word)
{
    m_offsetWord = word;
    m_params[kParamOffset] = uint8_t(word & 0xFF);
    State(Format("curve offset word 0x%04X (near %d far %d)", word, int(int8_t(word & 0xFF)), int(int8_t(word >> 8))));
}

void CCameraModel::UpdateDayNightByte() { m_params[kParamIrcut] = m_autoDayNight ? 2 : (m_night ? 0 : 1); }

void CCameraModel::SetNight(bool night)
{
    // Choosing day or night by hand also ends automatic mode.
    m_autoDayNight = false;
    m_night = night;
    UpdateDayNightByte();
    State(night ? "night" : "day");
}

void CCameraModel::SetAutoDayNight(bool on)
{
    if (!on)
        m_night = IsNight();  // leaving automatic mode keeps what the camera shows now
    // Changed only after IsNight has been asked above, while the old mode still holds.
    m_autoDayNight = on;
    UpdateDayNightByte();
    State(Format("day/night automatic %s (%s)", OnOff(on), IsNight() ? "night" : "day"));
}

void CCameraModel::SetMirror(bool on)
{
    m_mirror = on;
    State(Format("mirror %s", OnOff(on)));
}

void CCameraModel::SetFlip(bool on)
{
    m_flip = on;
    State(Format("flip %s", OnOff(on)));
}

void CCameraModel::SetFrozen(bool frozen)
{
    m_frozen = frozen;
    State(frozen ? "image frozen" : "image live");
}

void CCameraModel::ResetImage()
{
    m_mirror = false;
    m_flip = false;
    m_frozen = false;
    State("image reset (mirror off, flip off, live)");
}

void CCameraModel::SetPreset(int number, TimePoint now)
{
    // Stores where the lens is at this moment, even in motion, and replaces an earlier preset of
    // that number.
    m_presets[number] = {Zoom(now), Focus(now)};
    State(Format("preset %d stored zoom %d focus %d", number, m_presets[number].first, m_presets[number].second));
}

void CCameraModel::ClearPreset(int number)
{
    const bool existed = m_presets.erase(number) != 0;
    State(Format("preset %d cleared%s", number, existed ? "" : " (was not set)"));
}

void CCameraModel::CallPreset(int number, TimePoint now)
{
    const auto it = m_presets.find(number);
    if (it == m_presets.end()) {
        State(Format("preset %d not set, lens stays", number));
        return;
    }
    State(Format("preset %d recalled", number));
    MoveTo(it->second.first, it->second.second, now);
}

void CCameraModel::OpenMenu(bool open)
{
    m_menuOpen = open;
    State(open ? "menu open" : "menu closed");
}

void CCameraModel::MenuKey(const char* key)
{
    State(Format("menu key %s%s", key, m_menuOpen ? "" : " ignored (menu closed)"));
}

void CCameraModel::SetFocusManual(bool manual)
{
    m_params[kParamFocusMode] = manual ? 1 : 0;
    State(manual ? "focus mode manual" : "focus mode automatic");
}

void CCameraModel::AnnounceSerialSetting()
{
    m_serialAnnounced = true;
    State("serial setting announced");
}

bool CCameraModel::EvenParity() const { return m_params[kParamParity] != 0; }

// Needs AnnounceSerialSetting first, and one announcement serves one setting. Index 1 with parity
// 1 is logged as setting 63 when refused; when accepted it stores 9600 as 0x25 0x80 and parity 1.
void CCameraModel::ApplySerialSetting(int baudIndex, int parityIndex)
{
    if (!m_serialAnnounced) {
        State(Format("serial setting %d ignored (not announced by preset 75)", 60 + 2 * baudIndex + parityIndex));
        return;
    }
    m_serialAnnounced = false;
    const int baud = kSerialBauds[baudIndex];
    m_params[kParamBaud] = uint8_t(baud >> 8);
    m_params[kParamBaud + 1] = uint8_t(baud & 0xFF);
    m_params[kParamParity] = uint8_t(parityIndex);
    State(Format("serial %d %s", baud, parityIndex ? "even" : "none"));
}

uint8_t CCameraModel::HitachiRegister(uint16_t address) const
{
    // Looked up with find, so reading a register that was never written gives 0 and adds no entry.
    const auto it = m_hitachi.find(address);
    return it == m_hitachi.end() ? 0 : it->second;
}

}  // namespace camsim
