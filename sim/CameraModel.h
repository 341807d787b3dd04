// The state of the simulated camera module, shared by every protocol it speaks: its blocks,
// lens motors, curves and offset, image and day/night state, presets, menu and sensor registers.
#pragma once

#include "Clock.h"
#include "Optics.h"
#include "Options.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace camsim {

class CSimLog;

class CCameraModel {
public:
    CCameraModel(const SimOptions& options, CSimLog& log);

    // Data blocks
    std::array<uint8_t, 13> DeviceConfig() const { return m_params; }
    std::array<uint8_t, 16> UserConfig() const { return m_user; }
    void WriteUserConfig(std::span<const uint8_t, 16> block);
    const MotorLimits& Limits() const { return m_limits; }

    // Lens. Directions: +1 tele / far, -1 wide / near, 0 stop.
    int Zoom(TimePoint now) const { return m_zoom.Position(now); }
    int Focus(TimePoint now) const { return m_focus.Position(now); }
    // Returns false when a position lay outside the limits and was clamped.
    bool MoveTo(int zoom, int focus, TimePoint now);
    void DriveZoom(int direction, TimePoint now);
    void DriveFocus(int direction, TimePoint now);
    void PanTilt(int pan, int tilt);  // pan +1 right, tilt +1 up
    void OnePushFocus(TimePoint now);
    int Calibrate(int zoom, TimePoint now);  // moves there and returns the sharp focus position
    int FocusMeasure(TimePoint now);
    std::vector<int> FocusCurve(int zoom) const;

    uint16_t OffsetWord() const { return m_offsetWord; }
    void SetOffsetWord(uint16_t word);

    // Day/night: explicit day or night switches the automatic mode off.
    void SetNight(bool night);
    void SetAutoDayNight(bool on);
    bool AutoDayNight() const { return m_autoDayNight; }
    bool IsNight() const { return m_autoDayNight ? m_sceneNight : m_night; }

    // Image
    void SetMirror(bool on);
    void SetFlip(bool on);
    bool Mirror() const { return m_mirror; }
    bool Flip() const { return m_flip; }
    void SetFrozen(bool frozen);
    void ResetImage();

    // Presets, menu, focus mode, the camera's own serial setting
    void SetPreset(int number, TimePoint now);
    void ClearPreset(int number);
    void CallPreset(int number, TimePoint now);
    bool MenuOpen() const { return m_menuOpen; }
    void OpenMenu(bool open);
    void MenuKey(const char* key);
    void SetFocusManual(bool manual);
    void AnnounceSerialSetting();
    void ApplySerialSetting(int baudIndex, int parityIndex);
    bool EvenParity() const;

    // Sensor registers: one file for the 16-bit address form, one for the 8-bit form.
    uint8_t SensorRegister16(uint16_t address) const { return m_sensor16[address]; }
    void SetSensorRegister16(uint16_t address, uint8_t value) { m_sensor16[address] = value; }
    uint8_t SensorRegister8(uint8_t address) const { return m_sensor8[address]; }
    void SetSensorRegister8(uint8_t address, uint8_t value) { m_sensor8[address] = value; }

    // Hitachi registers without a meaning of their own keep what was written.
    uint8_t HitachiRegister(uint16_t address) const;
    void SetHitachiRegister(uint16_t address, uint8_t value) { m_hitachi[address] = value; }

private:
    struct Axis {
        const char* name = "";
        const char* plus = "";
        const char* minus = "";
        int minimum = 0;
        int maximum = 0;
        double stepsPerSecond = 0;
        int start = 0;
        int direction = 0;
        TimePoint since{};
        int Position(TimePoint now) const;
    };
    void Drive(Axis& axis, int direction, TimePoint now);
    void State(const std::string& text);
    void UpdateDayNightByte();

    CSimLog& m_log;
    COptics m_optics;
    MotorLimits m_limits;
    int m_curveCount = 16;
    std::array<uint8_t, 13> m_params{};
    std::array<uint8_t, 16> m_user{};
    uint16_t m_offsetWord = 0;
    Axis m_zoom;
    Axis m_focus;
    int m_pan = 0;
    int m_tilt = 0;
    bool m_autoDayNight = false;
    bool m_night = false;
    bool m_sceneNight = false;
    bool m_mirror = false;
    bool m_flip = false;
    bool m_frozen = false;
    bool m_menuOpen = false;
    bool m_serialAnnounced = false;
    std::map<int, std::pair<int, int>> m_presets;
    std::vector<uint8_t> m_sensor16 = std::vector<uint8_t>(0x10000);
    std::array<uint8_t, 256> m_sensor8{};
    std::map<uint16_t, uint8_t> m_hitachi;
};

}  // namespace camsim
