// The camera control page (tab "机芯控制"): drives the camera by hand in the selected
// control protocol through the page's message handle.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "camera/ControlFrames.h"
#include "camera/MorvenMsgHandle.h"
#include "toolkit/Dialog.h"
#include "toolkit/RememberedValues.h"

class IConsole;

class CSerialConsole : public toolkit::Dialog {
public:
    static constexpr int kTourTimer = 2;
    static constexpr unsigned kTourPeriodMs = 10000;

    explicit CSerialConsole(IConsole& console);

    // Public so that one tick of the preset tour can be run without its ten-second wait.
    void OnTimer(int id) override;

protected:
    void OnInitDialog() override;
    void OnPointerButton(toolkit::PointerAction action, int controlId) override;
    // Keys hold the lens and direction buttons as the mouse does (see the README).
    bool PreTranslateHoldKey(toolkit::KeyAction action, int qtKey, QWidget* focus) override;
    // A window that loses the keyboard gets no key releases: what keys held stops there.
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    using LensCommand = void (CMorvenMsgHandle::*)(ControlProtocol protocol);
    using PanTiltCommand = void (CMorvenMsgHandle::*)();

    // Port check, then the address code into the handle; false when the port is not usable.
    bool Prologue();
    uint8_t ReadCameraAddress() const;
    void ApplyProtocol(ControlProtocol protocol);
    // The button a key holds: the lens keys always, Space on a focused hold button; 0 for none.
    int HeldButtonFor(int qtKey, QWidget* focus) const;
    void ReleaseHeldKeys();
    // Every control button's tooltip: the frames it sends now, from the encoders.
    void UpdateToolTips();
    void SetFramesTip(int id, const ControlFrames& frames);
    void SetHoldTip(int id, const ControlFrames& press, const ControlFrames& release);
    void OnProtocolChosen(ControlProtocol protocol);
    // Whether the release of `button` may send its stop; forgets its press either way.
    bool MayStopHold(int button);
    void HoldLens(bool press, int button, LensCommand start, LensCommand stop);
    void HoldPanTilt(bool press, int button, PanTiltCommand start);

    void OnDayMode();
    void OnNightMode();
    void OnAutoDayNight();
    void OnSerialSetting();
    void OnMirror();
    void OnFlip();
    void OnResetOrFreeze();
    void OnModeSwitch();
    void ToggleMenuMode();
    void MoveZoomToSetValue();
    void OnReadZoomLimits();
    void ReadZoomLimits();
    void OnPresetKey(uint8_t preset);
    void OnTour();
    void StopTour();
    void OnCallTypedPreset();
    // Focus modes and menu keys: presets the camera takes as functions.
    void OnFunctionPreset(uint8_t preset);

    ControlProtocol m_protocol = ControlProtocol::Hitachi;
    bool m_limitsKnown = false;
    int16_t m_zoomMax = 0;
    int16_t m_zoomMin = 0;
    std::unique_ptr<CMorvenMsgHandle> m_pMsgHandle = std::make_unique<CMorvenMsgHandle>();
    int m_mirrorToggle = 0;
    int m_flipToggle = 0;
    int m_imageToggle = 0;
    bool m_menuMode = false;
    int m_tourIndex = 0;
    int m_presetKeyMode = 0;
    bool m_tourRunning = false;
    // Press-and-hold buttons whose move went out and whose stop has not.
    std::set<int> m_holdsSent;
    IConsole& m_console;
    toolkit::RememberedValues m_remembered{*this, "control"};
    // Keys down now, with the button each holds.
    std::map<int, int> m_heldKeys;
};
