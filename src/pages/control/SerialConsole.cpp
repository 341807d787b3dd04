/*
 * Runs the camera control page: clicks, held buttons, held keys and a timer become camera commands
 * sent through m_pMsgHandle. The selected protocol picks one column of a table, which decides what
 * is shown and enabled, and is passed on to the commands whose frames depend on it. Before
 * sending, a handler makes sure the port is open and, for commands that carry an address, copies
 * the address box into the handler. Held keys join the path of the pointer, so both share the
 * record of moves whose stop is still owed. Tooltips are rebuilt from the same page state the
 * handlers use, so they have to be refreshed whenever that state changes.
 */
#include "pages/control/SerialConsole.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "camera/CameraConversation.h"
#include "camera/Console.h"
#include "jobs/CameraAddress.h"
#include "jobs/CameraFunctions.h"
#include "jobs/FieldCheck.h"
#include "pages/FailureBox.h"
#include "platform/Prompt.h"
#include "resources/Dialog130CameraControlIds.h"
#include "resources/ResourceIds.h"
#include "settings/SettingsRules.h"
#include "toolkit/ActionGuard.h"

namespace {

using namespace resources::camera_control;

// What the next press of preset key 1, 2 or 3 does. Set and clear are armed for a single press,
// after which OnPresetKey goes back to calling.
enum PresetKeyMode { kKeyCalls = 0, kKeySets = 1, kKeyClears = 2 };

// The tour index runs from 0 to 2 and the preset called is the index plus one, so a round is
// presets 1, 2, 3.
constexpr int kTourLength = 3;

// By ControlProtocol.
constexpr int kProtocolRadios[] = {kRadioHitachi, kRadioPelcoD, kRadioVisca, kRadioCustom};

// A remembered radio button index as its protocol; none for a number that names no button.
std::optional<ControlProtocol> ProtocolAt(std::optional<int> index)
{
    // The number comes from remembered settings, so it is checked before it is cast and used as an
    // index: 0 to 3 pass, while -1 and 4 count as nothing remembered.
    if (!index || *index < 0 || *index >= static_cast<int>(std::size(kProtocolRadios)))
        return std::nullopt;
    return static_cast<ControlProtocol>(*index);
}

// The press-and-hold buttons, in the order the pointer tests them.
constexpr int kHoldButtons[] = {kZoomWide, kZoomTele, kFocusFar, kFocusNear, kUp, kDown, kLeft, kRight};

// Ties a key to the button it works. Only the button id is kept while the key is down, and from
// there on the key behaves as a pointer press on that button.
struct HoldKey {
    int qtKey;
    int button;
};

// Listed in the README.
constexpr HoldKey kHoldKeys[] = {
    {Qt::Key_PageUp, kZoomTele}, {Qt::Key_PageDown, kZoomWide}, {Qt::Key_Home, kFocusFar}, {Qt::Key_End, kFocusNear},
    {Qt::Key_Up, kUp},           {Qt::Key_Down, kDown},         {Qt::Key_Left, kLeft},     {Qt::Key_Right, kRight},
};

// A control where these keys edit text or pick an entry keeps them.
bool TakesTyping(const QWidget* focus)
{
    // Climbs from the focused widget because focus may sit on a child inside an editing control.
    // The climb ends at the window, so whatever owns that window has no say.
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// One line per frame with no trailing line break. An empty list is put into words, so a tip can
// say outright that the control sends nothing.
std::string Described(const ControlFrames& frames)
{
    if (frames.empty())
        return "不发送";
    std::string text;
    for (const ControlFrame& frame : frames) {
        if (!text.empty())
            text += '\n';
        text += DescribeFrame(frame);
    }
    return text;
}

// Takes the first list by value and extends that copy, so the result holds the frames in the order
// they go out.
ControlFrames Joined(ControlFrames first, const ControlFrames& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

constexpr int kDirectionButtons[] = {kUp, kDown, kLeft, kRight};
// A single id still gets an array, because the helper that applies a Look takes a span of ids.
constexpr int kMenuSetKey[] = {kMenuSet};
constexpr int kMenuKeys[] = {kMenuMenu, kMenuBack};
constexpr int kMenuControls[] = {kMenuSet, kMenuMenu, kMenuBack};
constexpr int kLimitWidgets[] = {kZoomMinLabel,  kZoomMinEdit,  kZoomMaxLabel, kZoomMaxEdit,
                                 kSetValueLabel, kSetValueEdit, kReadLimits};
constexpr int kAddressWidgets[] = {kAddressGroup, kAddressEdit, kAddressUpdate};
constexpr int kSerialWidgets[] = {kBaudList, kParityList, kSerialSet};
constexpr int kFocusModeButtons[] = {kFocusAuto, kFocusManual, kFocusOnePush};
constexpr int kMirrorFlip[] = {kMirror, kFlip};
constexpr int kResetOrFreezeButton[] = {kResetOrFreeze};
constexpr int kPresetWidgets[] = {kPreset1, kPreset2,     kPreset3,    kPresetSet, kPresetClear,
                                  kTour,    kPresetLabel, kPresetEdit, kPresetCall};

enum class Enabled { No, Yes, Keep };  // Keep: as the previous protocol left it

// Visibility is applied each time a column is selected; the enabled state is left alone when it is
// Keep.
struct Look {
    bool shown;
    Enabled enabled;
};

// What selecting a protocol does to the page's controls.
struct ProtocolColumn {
    const char* directionCaption;
    const char* modeCaption;
    bool modeEnabled;
    Look directions;
    Look menuSet;
    Look menuKeys;
    bool limitsShown;
    bool addressShown;
    bool serialEnabled;
    bool focusModeEnabled;
    const char* imageCaption;
    Look mirrorFlip;
    Look resetOrFreeze;
    const char* resetOrFreezeCaption;  // nullptr: unchanged
    bool presetsShown;
    bool leavesMenuMode;
};

constexpr Look kShownEnabled{.shown = true, .enabled = Enabled::Yes};
constexpr Look kShownDisabled{.shown = true, .enabled = Enabled::No};
constexpr Look kHiddenEnabled{.shown = false, .enabled = Enabled::Yes};
constexpr Look kHiddenDisabled{.shown = false, .enabled = Enabled::No};
constexpr Look kHiddenAsItWas{.shown = false, .enabled = Enabled::Keep};

// One column a ControlProtocol, in its order.
constexpr std::array<ProtocolColumn, 4> kColumns = {{
    // Hitachi
    {.directionCaption = "方向控制",
     .modeCaption = "模式切换",
     .modeEnabled = false,
     .directions = kShownDisabled,
     .menuSet = kHiddenDisabled,
     .menuKeys = kHiddenAsItWas,
     .limitsShown = false,
     .addressShown = false,
     .serialEnabled = false,
     .focusModeEnabled = false,
     .imageCaption = "图像状态",
     .mirrorFlip = kShownEnabled,
     .resetOrFreeze = kShownEnabled,
     .resetOrFreezeCaption = "状态重置",
     .presetsShown = false,
     .leavesMenuMode = false},
    // PelcoD
    {.directionCaption = "方向控制",
     .modeCaption = "模式切换",
     .modeEnabled = true,
     .directions = kShownEnabled,
     .menuSet = kHiddenEnabled,
     .menuKeys = kHiddenEnabled,
     .limitsShown = false,
     .addressShown = true,
     .serialEnabled = true,
     .focusModeEnabled = true,
     .imageCaption = "预置位设置",
     .mirrorFlip = kHiddenDisabled,
     .resetOrFreeze = kHiddenEnabled,
     .resetOrFreezeCaption = nullptr,
     .presetsShown = true,
     .leavesMenuMode = true},
    // Visca
    {.directionCaption = "方向控制",
     .modeCaption = "模式切换",
     .modeEnabled = false,
     .directions = kShownDisabled,
     .menuSet = kHiddenDisabled,
     .menuKeys = kHiddenAsItWas,
     .limitsShown = false,
     .addressShown = false,
     .serialEnabled = false,
     .focusModeEnabled = false,
     .imageCaption = "图像状态",
     .mirrorFlip = kShownEnabled,
     .resetOrFreeze = kShownDisabled,
     .resetOrFreezeCaption = "图像冻结",
     .presetsShown = false,
     .leavesMenuMode = false},
    // Custom
    {.directionCaption = "定点对焦",
     .modeCaption = "变倍",
     .modeEnabled = true,
     .directions = kHiddenAsItWas,
     .menuSet = kHiddenAsItWas,
     .menuKeys = kHiddenAsItWas,
     .limitsShown = true,
     .addressShown = false,
     .serialEnabled = false,
     .focusModeEnabled = false,
     .imageCaption = "图像状态",
     .mirrorFlip = kShownDisabled,
     .resetOrFreeze = kShownEnabled,
     .resetOrFreezeCaption = "图像冻结",
     .presetsShown = false,
     .leavesMenuMode = false},
}};

}  // namespace

// Connects each control to its handler. The handlers connected without CameraAction either send
// nothing or, like the automatic day/night box and the tour, open their own conversation, since
// they have work to do even when it is refused: the box takes its check mark back, and a running
// tour can still be stopped.
CSerialConsole::CSerialConsole(IConsole& console) : Dialog(resources::kCameraControlDialog), m_console(console)
{
    // The position in kProtocolRadios is the protocol's number, so the array must keep the order
    // of ControlProtocol. The protocol is captured by value, one per radio button.
    for (size_t i = 0; i < std::size(kProtocolRadios); ++i) {
        const auto protocol = static_cast<ControlProtocol>(i);
        OnClicked(kProtocolRadios[i], [this, protocol] { OnProtocolChosen(protocol); });
    }

    OnClicked(kDay, CameraAction([this] { OnDayMode(); }));
    OnClicked(kNight, CameraAction([this] { OnNightMode(); }));
    OnClicked(kAutoDayNight, [this] { OnAutoDayNight(); });
    OnClicked(kFocusAuto, CameraAction([this] { OnFunctionPreset(kPresetFocusAuto); }));
    OnClicked(kFocusManual, CameraAction([this] { OnFunctionPreset(kPresetFocusManual); }));
    OnClicked(kFocusOnePush, CameraAction([this] { OnFunctionPreset(kPresetOnePushFocus); }));
    OnClicked(kSerialSet, CameraAction([this] { OnSerialSetting(); }));
    OnClicked(kMirror, CameraAction([this] { OnMirror(); }));
    OnClicked(kFlip, CameraAction([this] { OnFlip(); }));
    OnClicked(kResetOrFreeze, CameraAction([this] { OnResetOrFreeze(); }));
    OnClicked(kModeSwitch, CameraAction([this] { OnModeSwitch(); }));
    OnClicked(kReadLimits, CameraAction([this] { OnReadZoomLimits(); }));
    OnClicked(kMenuSet, CameraAction([this] { OnFunctionPreset(kPresetEnterMenu); }));
    OnClicked(kMenuMenu, CameraAction([this] { OnFunctionPreset(kPresetMenuKey); }));
    OnClicked(kMenuBack, CameraAction([this] { OnFunctionPreset(kPresetBackKey); }));
    OnClicked(kPreset1, CameraAction([this] { OnPresetKey(1); }));
    OnClicked(kPreset2, CameraAction([this] { OnPresetKey(2); }));
    OnClicked(kPreset3, CameraAction([this] { OnPresetKey(3); }));
    OnClicked(kPresetSet, [this] { m_presetKeyMode = kKeySets; });
    OnClicked(kPresetClear, [this] { m_presetKeyMode = kKeyClears; });
    OnClicked(kTour, [this] { OnTour(); });
    OnClicked(kPresetCall, CameraAction([this] { OnCallTypedPreset(); }));
    OnClicked(kAddressUpdate, [this] { m_pMsgHandle->m_cameraAddress = ReadCameraAddress(); });
}

// Puts the defaults in first and lets the remembered choices overwrite them. The tooltip
// connections follow once the boxes are filled, and the closing UpdateToolTips covers everything
// set before it.
void CSerialConsole::OnInitDialog()
{
    CheckRadio(kRadioHitachi);
    m_pMsgHandle->Attach(&m_console, &m_console.SharedPort());

    for (const char* parity : {"无校验", "偶校验"})
        ComboAdd(kParityList, parity);
    ComboSelect(kParityList, 0);
    for (const char* baud : {"4800", "9600", "19200", "38400", "57600"})
        ComboAdd(kBaudList, baud);
    // Index 1 is 9600. The selected indices of both lists, not their texts, are what the serial
    // preset is worked out from, so the order of the entries must not change.
    ComboSelect(kBaudList, 1);

    ApplyProtocol(ControlProtocol::Hitachi);
    // The Hitachi column keeps the enabled state of these two keys as it finds it, so their
    // starting state has to be set here.
    for (int id : kMenuKeys)
        Enable(id, false);
    SetText(kAddressEdit, "1");

    // The technician's last choices, as if picked again now: nothing is sent.
    if (const std::optional<ControlProtocol> protocol = ProtocolAt(m_remembered.Int("protocol"))) {
        CheckRadio(kProtocolRadios[static_cast<size_t>(*protocol)]);
        ApplyProtocol(*protocol);
    }
    m_remembered.Edit(kAddressEdit, "address");
    m_remembered.Edit(kSetValueEdit, "zoom_value");
    m_remembered.Combo(kBaudList, "camera_baud");
    m_remembered.Combo(kParityList, "camera_parity");

    // Connected after the toolkit's own handlers, so a tooltip follows what a click changed.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, [this] { UpdateToolTips(); });
    for (int id : {kAddressEdit, kPresetEdit})
        if (auto* edit = ControlAs<QLineEdit>(id))
            connect(edit, &QLineEdit::textChanged, this, [this] { UpdateToolTips(); });
    for (int id : {kBaudList, kParityList})
        if (auto* list = ControlAs<QComboBox>(id))
            connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateToolTips(); });
    UpdateToolTips();
}

// Only a choice made by click is stored. OnInitDialog calls ApplyProtocol directly, so restoring
// the remembered protocol does not write it again. The number stored is the one ProtocolAt reads
// back.
void CSerialConsole::OnProtocolChosen(ControlProtocol protocol)
{
    ApplyProtocol(protocol);
    m_remembered.SetInt("protocol", static_cast<int>(protocol));
}

// Common start of the commands that carry an address. On false the caller must send nothing. The
// address is read from its box every time, so an edited address counts even when its update button
// was not pressed.
bool CSerialConsole::Prologue()
{
    if (!m_console.EnsurePortOpen())
        return false;
    m_pMsgHandle->m_cameraAddress = ReadCameraAddress();
    return true;
}

uint8_t CSerialConsole::ReadCameraAddress() const { return CameraAddressFromText(Text(kAddressEdit)); }

void CSerialConsole::ApplyProtocol(ControlProtocol protocol)
{
    // Set before anything else because UpdateToolTips, called at the end, builds its frames from
    // m_protocol.
    m_protocol = protocol;
    const ProtocolColumn& column = kColumns.at(static_cast<size_t>(protocol));
    const auto apply = [this](std::span<const int> ids, Look look) {
        for (int id : ids) {
            Show(id, look.shown);
            // With Keep the last column's state survives: going from PelcoD to Custom hides the
            // menu keys but leaves them enabled.
            if (look.enabled != Enabled::Keep)
                Enable(id, look.enabled == Enabled::Yes);
        }
    };
    const auto enable = [this](std::span<const int> ids, bool enabled) {
        for (int id : ids)
            Enable(id, enabled);
    };
    const auto show = [this](std::span<const int> ids, bool shown) {
        for (int id : ids)
            Show(id, shown);
    };

    SetText(kDirectionGroup, column.directionCaption);
    SetText(kModeSwitch, column.modeCaption);
    Enable(kModeSwitch, column.modeEnabled);
    apply(kDirectionButtons, column.directions);
    apply(kMenuSetKey, column.menuSet);
    apply(kMenuKeys, column.menuKeys);
    show(kLimitWidgets, column.limitsShown);
    show(kAddressWidgets, column.addressShown);
    enable(kSerialWidgets, column.serialEnabled);
    enable(kFocusModeButtons, column.focusModeEnabled);
    SetText(kImageGroup, column.imageCaption);
    apply(kMirrorFlip, column.mirrorFlip);
    apply(kResetOrFreezeButton, column.resetOrFreeze);
    // PelcoD carries no caption because its column hides this button; the text of the previous
    // protocol stays on it.
    if (column.resetOrFreezeCaption)
        SetText(kResetOrFreeze, column.resetOrFreezeCaption);
    show(kPresetWidgets, column.presetsShown);
    // The tour is Pelco-D's: it ends with its column, not to send presets the camera
    // would take in another protocol's place.
    if (!column.presetsShown && m_tourRunning)
        StopTour();
    // Resets the page's flag without sending anything. The column has just hidden the menu keys
    // and restored the direction caption, so the next mode switch enters the menu.
    if (column.leavesMenuMode)
        m_menuMode = false;
    UpdateToolTips();
}

// Gives the button a key works, or 0 for none. Space works the focused button if that is a hold
// button, whereas the listed keys work from anywhere on the page except where the focus takes
// typing.
int CSerialConsole::HeldButtonFor(int qtKey, QWidget* focus) const
{
    if (qtKey == Qt::Key_Space) {
        const int focused = ControlId(focus);
        return std::ranges::find(kHoldButtons, focused) != std::end(kHoldButtons) ? focused : 0;
    }
    if (TakesTyping(focus))
        return 0;
    for (const HoldKey& key : kHoldKeys)
        if (key.qtKey == qtKey)
            return key.button;
    return 0;
}

// Returns true when the key was used up here. m_heldKeys remembers which button each key went down
// on, so the release stops that button even if the focus, the protocol or the button's state has
// changed in between.
bool CSerialConsole::PreTranslateHoldKey(toolkit::KeyAction action, int qtKey, QWidget* focus)
{
    const auto held = m_heldKeys.find(qtKey);
    switch (action) {
    case toolkit::KeyAction::Repeat:
        // Held already: the start went out once, the stop goes on the real release.
        return held != m_heldKeys.end();
    case toolkit::KeyAction::Down: {
        // A second press without a release in between is swallowed, so the start command is not
        // sent twice.
        if (held != m_heldKeys.end())
            return true;
        const int button = HeldButtonFor(qtKey, focus);
        // Where the column hides or disables the button, its key does nothing either.
        if (button == 0 || !IsEnabled(button) || !IsShown(button))
            return false;
        // Recorded before the press is sent, so the release finds its button even when sending
        // raises an error.
        m_heldKeys[qtKey] = button;
        // setDown changes only how the button looks and emits no signal, which is why the press is
        // passed on explicitly below.
        if (auto* control = ControlAs<QAbstractButton>(button))
            control->setDown(true);
        OnPointerButton(toolkit::PointerAction::Press, button);
        return true;
    }
    case toolkit::KeyAction::Up: {
        if (held == m_heldKeys.end())
            return false;
        // Copied out first, because erasing the entry invalidates the iterator.
        const int button = held->second;
        m_heldKeys.erase(held);
        if (auto* control = ControlAs<QAbstractButton>(button))
            control->setDown(false);
        OnPointerButton(toolkit::PointerAction::Release, button);
        return true;
    }
    }
    return false;
}

void CSerialConsole::ReleaseHeldKeys()
{
    // Each pass takes the first entry afresh, and the Up branch erases it before sending the stop,
    // so the loop ends. The focus is not consulted for a release, hence the null.
    while (!m_heldKeys.empty())
        PreTranslateHoldKey(toolkit::KeyAction::Up, m_heldKeys.begin()->first, nullptr);
}

void CSerialConsole::changeEvent(QEvent* event)
{
    Dialog::changeEvent(event);
    // Once another window is active, the release of a held key goes there, and the camera would
    // keep moving. The stop is therefore sent as soon as activation is lost.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        toolkit::RunGuarded([this] { ReleaseHeldKeys(); });
}

void CSerialConsole::hideEvent(QHideEvent* event)
{
    Dialog::hideEvent(event);
    // A key may still be down when the page is hidden, for example by a change of tab, so its move
    // is stopped here without waiting for the release.
    toolkit::RunGuarded([this] { ReleaseHeldKeys(); });
}

void CSerialConsole::SetFramesTip(int id, const ControlFrames& frames)
{
    if (QWidget* control = Control(id))
        control->setToolTip(QString::fromStdString(Described(frames)));
}

void CSerialConsole::SetHoldTip(int id, const ControlFrames& press, const ControlFrames& release)
{
    if (QWidget* control = Control(id))
        control->setToolTip(QString::fromStdString("按下：" + Described(press) + "\n松开：" + Described(release)));
}

// Rebuilds every tip from the protocol, the address box, the lists, the toggles, the menu mode,
// the preset key mode and the tour flag. Code that changes one of these outside a button click has
// to call this itself, as ApplyProtocol does.
void CSerialConsole::UpdateToolTips()
{
    const ControlProtocol p = m_protocol;
    const uint8_t a = ReadCameraAddress();
    const auto preset = [a](PresetAction action, uint8_t n) { return PresetFrames(action, n, a); };

    SetHoldTip(kZoomTele, LensFrames(LensMotion::ZoomTele, p, a), LensFrames(LensMotion::ZoomStop, p, a));
    SetHoldTip(kZoomWide, LensFrames(LensMotion::ZoomWide, p, a), LensFrames(LensMotion::ZoomStop, p, a));
    SetHoldTip(kFocusFar, LensFrames(LensMotion::FocusFar, p, a), LensFrames(LensMotion::FocusStop, p, a));
    SetHoldTip(kFocusNear, LensFrames(LensMotion::FocusNear, p, a), LensFrames(LensMotion::FocusStop, p, a));
    // The direction pad sends only under PelcoD.
    const auto panTilt = [&](PanTiltMotion motion) {
        return p == ControlProtocol::PelcoD ? PanTiltFrames(motion, a) : ControlFrames{};
    };
    SetHoldTip(kUp, panTilt(PanTiltMotion::TiltUp), panTilt(PanTiltMotion::Stop));
    SetHoldTip(kDown, panTilt(PanTiltMotion::TiltDown), panTilt(PanTiltMotion::Stop));
    SetHoldTip(kLeft, panTilt(PanTiltMotion::PanLeft), panTilt(PanTiltMotion::Stop));
    SetHoldTip(kRight, panTilt(PanTiltMotion::PanRight), panTilt(PanTiltMotion::Stop));

    SetFramesTip(kDay, DayModeFrames(p, a));
    SetFramesTip(kNight, NightModeFrames(p, a));
    // A click turns the check mark over: on sends the switch, off also asks for the state.
    SetFramesTip(kAutoDayNight, IsChecked(kAutoDayNight)
                                    ? Joined(AutoDayNightFrames(p, false, a), DayNightQueryFrames(p))
                                    : AutoDayNightFrames(p, true, a));
    SetFramesTip(kFocusAuto, preset(PresetAction::Call, kPresetFocusAuto));
    SetFramesTip(kFocusManual, preset(PresetAction::Call, kPresetFocusManual));
    SetFramesTip(kFocusOnePush, preset(PresetAction::Call, kPresetOnePushFocus));
    // A list without a selection gives a negative index; OnSerialSetting sends nothing then, and
    // the tip says the same.
    const int baud = ComboSelection(kBaudList);
    const int parity = ComboSelection(kParityList);
    SetFramesTip(kSerialSet, baud < 0 || parity < 0
                                 ? ControlFrames{}
                                 : Joined(preset(PresetAction::Call, kPresetSerialAnnounce),
                                          preset(PresetAction::Call, CameraSerialPreset(baud, parity))));

    // The toggles hold the value the next click will send, so these tips describe the coming click
    // and not the last one.
    SetFramesTip(kMirror, MirrorFrames(p, m_mirrorToggle));
    SetFramesTip(kFlip, FlipFrames(p, m_flipToggle));
    SetFramesTip(kResetOrFreeze, ResetOrFreezeFrames(p, m_imageToggle));

    if (p == ControlProtocol::PelcoD)
        SetFramesTip(kModeSwitch, preset(PresetAction::Call, m_menuMode ? kPresetLeaveMenu : kPresetEnterMenu));
    else if (QWidget* modeSwitch = Control(kModeSwitch))
        modeSwitch->setToolTip({});  // Custom's "变倍" runs framed transactions, no control frame
    SetFramesTip(kMenuSet, preset(PresetAction::Call, kPresetEnterMenu));
    SetFramesTip(kMenuMenu, preset(PresetAction::Call, kPresetMenuKey));
    SetFramesTip(kMenuBack, preset(PresetAction::Call, kPresetBackKey));

    // An armed set or clear shows in the tips of the three keys until one of them is pressed.
    const PresetAction keyAction = m_presetKeyMode == kKeySets     ? PresetAction::Set
                                   : m_presetKeyMode == kKeyClears ? PresetAction::Clear
                                                                   : PresetAction::Call;
    SetFramesTip(kPreset1, preset(keyAction, 1));
    SetFramesTip(kPreset2, preset(keyAction, 2));
    SetFramesTip(kPreset3, preset(keyAction, 3));
    SetFramesTip(kPresetSet, {});
    SetFramesTip(kPresetClear, {});
    // Starting the tour calls preset 1 at once, while stopping it sends nothing.
    SetFramesTip(kTour, m_tourRunning ? ControlFrames{} : preset(PresetAction::Call, 1));
    // Uses the bounds of OnCallTypedPreset, so a number such as 0 or 256 is shown as sending
    // nothing.
    const int typed = ParseProfileNumber(Text(kPresetEdit));
    SetFramesTip(kPresetCall, typed >= 1 && typed <= 255 ? preset(PresetAction::Call, static_cast<uint8_t>(typed))
                                                         : ControlFrames{});
    SetFramesTip(kAddressUpdate, {});
}

// Entry point for the pointer and for the held keys. Each lens button pairs its start with the
// stop of the same drive, zoom or focus; the four directions share one stop inside HoldPanTilt.
void CSerialConsole::OnPointerButton(toolkit::PointerAction action, int controlId)
{
    // The second press of a double click starts nothing; its release still stops.
    if (action == toolkit::PointerAction::DoubleClick)
        return;
    const bool press = action == toolkit::PointerAction::Press;
    switch (controlId) {
    case kZoomWide: HoldLens(press, controlId, &CMorvenMsgHandle::ZoomWide, &CMorvenMsgHandle::ZoomStop); break;
    case kZoomTele: HoldLens(press, controlId, &CMorvenMsgHandle::ZoomTele, &CMorvenMsgHandle::ZoomStop); break;
    case kFocusFar: HoldLens(press, controlId, &CMorvenMsgHandle::FocusFar, &CMorvenMsgHandle::FocusStop); break;
    case kFocusNear: HoldLens(press, controlId, &CMorvenMsgHandle::FocusNear, &CMorvenMsgHandle::FocusStop); break;
    case kUp: HoldPanTilt(press, controlId, &CMorvenMsgHandle::TiltUp); break;
    case kDown: HoldPanTilt(press, controlId, &CMorvenMsgHandle::TiltDown); break;
    case kLeft: HoldPanTilt(press, controlId, &CMorvenMsgHandle::PanLeft); break;
    case kRight: HoldPanTilt(press, controlId, &CMorvenMsgHandle::PanRight); break;
    default: break;
    }
}

bool CSerialConsole::MayStopHold(int button)
{
    // The stop of a move that went out is never refused, whatever runs meanwhile; a stop
    // with no move of ours behind it waits its turn like any command, silently.
    return m_holdsSent.erase(button) > 0 || !CCameraConversation::InProgress();
}

// The conversation lasts only while the start command is sent, not for the whole hold, so other
// commands may run before the release. The stop opens no conversation of its own; MayStopHold
// decides whether it goes out.
void CSerialConsole::HoldLens(bool press, int button, LensCommand start, LensCommand stop)
{
    if (press) {
        const CCameraConversation conversation;
        if (!conversation)
            return;
        // No page check first: the lens commands check the port themselves.
        m_pMsgHandle->m_cameraAddress = ReadCameraAddress();
        std::invoke(start, *m_pMsgHandle, m_protocol);
        // Reached only when the start has returned, so a press that was refused or raised an error
        // leaves no stop owed.
        m_holdsSent.insert(button);
    } else if (MayStopHold(button)) {
        m_pMsgHandle->m_cameraAddress = ReadCameraAddress();
        std::invoke(stop, *m_pMsgHandle, m_protocol);
    }
}

void CSerialConsole::HoldPanTilt(bool press, int button, PanTiltCommand start)
{
    if (m_protocol != ControlProtocol::PelcoD)
        return;
    if (press) {
        const CCameraConversation conversation;
        // The conversation is tested first, so a refused press does not go on to open the port.
        if (!conversation || !Prologue())
            return;
        std::invoke(start, *m_pMsgHandle);
        m_holdsSent.insert(button);
    } else if (MayStopHold(button) && Prologue()) {
        // One stop ends a move in any direction, which is why only the start command is a
        // parameter.
        m_pMsgHandle->PanTiltStop();
    }
}

void CSerialConsole::OnDayMode()
{
    if (!Prologue())
        return;
    m_pMsgHandle->SetDayMode(m_protocol);
    // The button of the mode just chosen is disabled and the other one opened, but only after the
    // command has returned; an error on the way leaves both as they were.
    Enable(kDay, false);
    Enable(kNight, true);
}

void CSerialConsole::OnNightMode()
{
    if (!Prologue())
        return;
    m_pMsgHandle->SetNightMode(m_protocol);
    Enable(kDay, true);
    Enable(kNight, false);
}

void CSerialConsole::OnAutoDayNight()
{
    // The click has already turned the check mark over by now, so IsChecked gives the state being
    // asked for.
    const CCameraConversation conversation;
    if (!conversation) {
        // The box says what the camera was told: a refused click leaves it as it was.
        SetCheck(kAutoDayNight, !IsChecked(kAutoDayNight));
        return;
    }
    if (!Prologue())
        return;
    if (IsChecked(kAutoDayNight)) {
        m_pMsgHandle->SetAutoDayNight(m_protocol, true);
        // While the camera switches by itself neither mode can be picked by hand; turning the
        // automatic off opens the choice again.
        Enable(kDay, false);
        Enable(kNight, false);
        return;
    }
    const int state = SwitchAutoDayNightOff(*m_pMsgHandle, m_protocol);
    // Without an answer the page cannot tell day from night: both choices stay open.
    const bool known = state != kDayNightUnknown;
    // State 0 leaves the buttons as OnNightMode does, with day open and night closed. Any other
    // known state leaves them as OnDayMode does, and an unknown one opens both.
    Enable(kDay, !known || state == 0);
    Enable(kNight, !known || state != 0);
}

// Serves the three focus mode buttons and the three menu keys, which all reach the camera as calls
// of particular preset numbers.
void CSerialConsole::OnFunctionPreset(uint8_t preset)
{
    if (!Prologue())
        return;
    m_pMsgHandle->CallPreset(preset);
}

void CSerialConsole::OnSerialSetting()
{
    const int parity = ComboSelection(kParityList);
    const int baud = ComboSelection(kBaudList);
    // The lists take no typed text; a list without a selection names no setting to send.
    if (parity < 0 || baud < 0)
        return;
    // Comes after the selection test, so a click with nothing selected does not open the port.
    if (!Prologue())
        return;
    SendCameraSerialSetting(*m_pMsgHandle, baud, parity);
}

void CSerialConsole::OnMirror()
{
    if (!Prologue())
        return;
    m_pMsgHandle->MirrorImage(m_protocol, m_mirrorToggle);
    // Turned over only after the send, so a click that found the port closed repeats the same
    // value next time. A 0 sent now is followed by a 1.
    m_mirrorToggle ^= 1;
}

void CSerialConsole::OnFlip()
{
    if (!Prologue())
        return;
    m_pMsgHandle->FlipImage(m_protocol, m_flipToggle);
    m_flipToggle ^= 1;
}

void CSerialConsole::OnResetOrFreeze()
{
    if (!Prologue())
        return;
    m_pMsgHandle->ResetOrFreezeImage(m_protocol, m_imageToggle);
    // One toggle serves this button whatever the protocol, and changing the protocol does not
    // reset it.
    m_imageToggle ^= 1;
}

void CSerialConsole::OnModeSwitch()
{
    if (m_protocol == ControlProtocol::PelcoD)
        ToggleMenuMode();
    else if (m_protocol == ControlProtocol::Custom)
        MoveZoomToSetValue();
}

void CSerialConsole::ToggleMenuMode()
{
    if (!Prologue())
        return;
    // The flag is turned over first and the preset follows its new value: from false it becomes
    // true and the menu is entered. The menu keys and the group caption then follow the same flag.
    m_menuMode = !m_menuMode;
    m_pMsgHandle->CallPreset(m_menuMode ? kPresetEnterMenu : kPresetLeaveMenu);
    for (int id : kMenuControls)
        Show(id, m_menuMode);
    SetText(kDirectionGroup, m_menuMode ? "菜单控制" : "方向控制");
}

// Checks go from port to text to limits before the lens moves, and each failed step ends the
// attempt. The limits are read from the camera only if no earlier read succeeded.
void CSerialConsole::MoveZoomToSetValue()
{
    if (!m_console.EnsurePortOpen())
        return;
    // An empty or misspelt value would read as 0 and move the lens to the wide end.
    // A number out of the limits gets the range message below.
    if (!StrictDecimal(Text(kSetValueEdit))) {
        platform::ShowMessage(Text(kSetValueLabel) + "必须是整数！");
        return;
    }
    // The strict check above has already ruled out text that would quietly read as 0.
    const int value = ParseProfileNumber(Text(kSetValueEdit));
    if (!m_limitsKnown)
        ReadZoomLimits();
    // Limits the camera never gave admit nothing; the failed read has shown its message.
    if (!m_limitsKnown)
        return;
    Report(FailureBox(), ZoomToPosition(*m_pMsgHandle, value, m_zoomMin, m_zoomMax).failure);
}

void CSerialConsole::OnReadZoomLimits()
{
    if (!m_console.EnsurePortOpen())
        return;
    ReadZoomLimits();
}

// Copies the limits from the handler only after a successful read. A later failed read leaves
// m_limitsKnown set, so the limits read earlier stay in use.
void CSerialConsole::ReadZoomLimits()
{
    if (Reported(FailureBox(), m_pMsgHandle->ReadMotorLimits())) {
        m_zoomMax = m_pMsgHandle->m_zoomMax;
        m_zoomMin = m_pMsgHandle->m_zoomMin;
        m_limitsKnown = true;
    }
    // Runs after a failure too, which puts the page's own limits back into the boxes.
    SetText(kZoomMinEdit, std::to_string(m_zoomMin));
    SetText(kZoomMaxEdit, std::to_string(m_zoomMax));
}

void CSerialConsole::OnPresetKey(uint8_t preset)
{
    if (!Prologue())
        return;
    switch (m_presetKeyMode) {
    case kKeySets: m_pMsgHandle->SetPreset(preset); break;
    case kKeyClears: m_pMsgHandle->ClearPreset(preset); break;
    default: m_pMsgHandle->CallPreset(preset); break;
    }
    // The armed mode is spent by one press. When the port could not be opened the method has
    // already returned, so set or clear stays armed for another try.
    m_presetKeyMode = kKeyCalls;
}

void CSerialConsole::OnCallTypedPreset()
{
    if (!m_console.EnsurePortOpen())
        return;
    const int preset = ParseProfileNumber(Text(kPresetEdit));
    // Text without a number reads as 0 and is dropped here. The upper bound keeps the cast below
    // from wrapping, as 256 would become preset 0.
    if (preset < 1 || preset > 255)
        return;
    m_pMsgHandle->m_cameraAddress = ReadCameraAddress();
    m_pMsgHandle->CallPreset(static_cast<uint8_t>(preset));
}

void CSerialConsole::OnTour()
{
    // Stopping comes before the conversation is asked for, so a tour can be ended while another
    // run is using the camera.
    if (m_tourRunning) {
        StopTour();
        return;
    }
    const CCameraConversation conversation;
    if (!conversation)
        return;
    m_tourIndex = 0;
    if (!Prologue())
        return;
    m_pMsgHandle->CallPreset(static_cast<uint8_t>(m_tourIndex + 1));
    // The timer and the flag are set only after the first call has returned, so an error while
    // sending leaves no tour running.
    SetTimer(kTourTimer, kTourPeriodMs);
    SetText(kTour, "停止");
    m_tourRunning = true;
}

// Sends nothing, so the camera stays where the last preset took it. Clearing the flag is what
// makes OnTimer ignore a tick that is still queued.
void CSerialConsole::StopTour()
{
    KillTimer(kTourTimer);
    SetText(kTour, "运行");
    m_tourRunning = false;
}

void CSerialConsole::OnTimer(int id)
{
    // A tick already queued when the tour ended sends nothing.
    if (id != kTourTimer || !m_tourRunning)
        return;
    // The tour waits for the next tick without a word: nobody asked for this one, so the
    // busy notice would only interrupt the run in progress every ten seconds.
    if (CCameraConversation::InProgress())
        return;
    // Held for this one tick, which leaves the camera free for other commands between presets.
    const CCameraConversation conversation;
    if (!conversation)
        return;
    // Wraps from 2 to 0, so preset 3 is followed by preset 1. The index moves on before the port
    // is checked, so a tick that finds the port closed still uses up its preset.
    m_tourIndex = (m_tourIndex + 1) % kTourLength;
    if (!m_console.EnsurePortOpen())
        return;
    // Goes to the address already in the handler, set when the tour started or by a later command;
    // the box is not read here.
    m_pMsgHandle->CallPreset(static_cast<uint8_t>(m_tourIndex + 1));
}
