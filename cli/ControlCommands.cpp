// `control`: the camera control page's actions through the control encoders, with the page's
// prologue (port check, address refreshed) before each one.
#include <array>
#include <limits>

#include "CliConsole.h"
#include "Commands.h"
#include "jobs/CameraFunctions.h"
#include "platform/MessagePump.h"

namespace cli {
namespace {

// What an action takes after its name.
enum class Arg { None, Toggle, Preset, CameraSerial, Zoom };

// One row describes an action: the argument to parse, the function that sends it and the stop that
// belongs to it. A null run means RunControl handles the action by name or argument kind before it
// reaches the general call, as it does for auto-off and zoom-to; another row with a null run needs
// such a branch too.
struct Action {
    std::string_view name;
    Arg arg = Arg::None;
    // Motion actions: the matching stop that --hold sends.
    void (*run)(CMorvenMsgHandle&, ControlProtocol protocol, int arg) = nullptr;
    // Null for an action that is not a motion, and that is the test by which RunControl refuses
    // --hold.
    void (*stop)(CMorvenMsgHandle&, ControlProtocol protocol) = nullptr;
};

// The stops are named functions because several motions share them. They take the protocol so that
// a stop goes out in the same encoding as the motion it ends.
void ZoomStop(CMorvenMsgHandle& h, ControlProtocol p) { h.ZoomStop(p); }
void FocusStop(CMorvenMsgHandle& h, ControlProtocol p) { h.FocusStop(p); }
// The protocol parameter is there to fit Action::stop; the handle's pan and tilt calls take none.
void PanTiltStop(CMorvenMsgHandle& h, ControlProtocol) { h.PanTiltStop(); }

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr. Their int is the value RunControl parsed for the row's Arg kind. The preset casts to
// uint8_t lose nothing because Arg::Preset admits 1..255, and camera-serial takes apart the number
// that ParseCameraSerial packed.
constexpr Action kActions[] = {
    {"zoom-tele", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol p, int) { h.ZoomTele(p); }, ZoomStop},
    {"zoom-wide", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol p, int) { h.ZoomWide(p); }, ZoomStop},
    {"zoom-stop", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol p, int) { h.ZoomStop(p); }},
    {"focus-far", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol p, int) { h.FocusFar(p); }, FocusStop},
    {"focus-near", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol p, int) { h.FocusNear(p); }, FocusStop},
    {"focus-stop", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol p, int) { h.FocusStop(p); }},
    {"tilt-up", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.TiltUp(); }, PanTiltStop},
    {"tilt-down", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.TiltDown(); }, PanTiltStop},
    {"pan-left", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.PanLeft(); }, PanTiltStop},
    {"pan-right", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.PanRight(); }, PanTiltStop},
    {"pan-tilt-stop", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.PanTiltStop(); }},
    {"day", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol p, int) { h.SetDayMode(p); }},
    {"night", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol p, int) { h.SetNightMode(p); }},
    {"auto-on", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol p, int) { h.SetAutoDayNight(p, true); }},
    {"auto-off", Arg::None, nullptr},
    {"mirror", Arg::Toggle, [](CMorvenMsgHandle& h, ControlProtocol p, int t) { h.MirrorImage(p, t); }},
    {"flip", Arg::Toggle, [](CMorvenMsgHandle& h, ControlProtocol p, int t) { h.FlipImage(p, t); }},
    {"reset-freeze", Arg::Toggle, [](CMorvenMsgHandle& h, ControlProtocol p, int t) { h.ResetOrFreezeImage(p, t); }},
    {"preset-call", Arg::Preset,
     [](CMorvenMsgHandle& h, ControlProtocol, int n) { h.CallPreset(static_cast<uint8_t>(n)); }},
    {"preset-set", Arg::Preset,
     [](CMorvenMsgHandle& h, ControlProtocol, int n) { h.SetPreset(static_cast<uint8_t>(n)); }},
    {"preset-clear", Arg::Preset,
     [](CMorvenMsgHandle& h, ControlProtocol, int n) { h.ClearPreset(static_cast<uint8_t>(n)); }},
    {"focus-auto", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.CallPreset(kPresetFocusAuto); }},
    {"focus-manual", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.CallPreset(kPresetFocusManual); }},
    {"focus-once", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.CallPreset(kPresetOnePushFocus); }},
    {"menu-enter", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.CallPreset(kPresetEnterMenu); }},
    {"menu-leave", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.CallPreset(kPresetLeaveMenu); }},
    {"menu-set", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.CallPreset(kPresetEnterMenu); }},
    {"menu-menu", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.CallPreset(kPresetMenuKey); }},
    {"menu-back", Arg::None, [](CMorvenMsgHandle& h, ControlProtocol, int) { h.CallPreset(kPresetBackKey); }},
    {"camera-serial", Arg::CameraSerial,
     [](CMorvenMsgHandle& h, ControlProtocol, int setting) { SendCameraSerialSetting(h, setting / 2, setting % 2); }},
    {"zoom-to", Arg::Zoom, nullptr},
};

// The reference points into the constant table, so RunControl can keep it for the whole command.
// An unknown name throws and never yields a null action.
const Action& FindAction(std::string_view name)
{
    for (const Action& a : kActions) {
        if (a.name == name)
            return a;
    }
    throw UsageError("control: unknown action '" + std::string(name) + "'");
}

// The position is the protocol's value: ParseProtocol casts the index to ControlProtocol and
// RunControl casts back to print the name. The order therefore has to follow the enumerators, and
// both sides change together.
constexpr std::array<std::string_view, 4> kProtocolNames = {"hitachi", "pelcod", "visca", "custom"};

ControlProtocol ParseProtocol(const std::optional<std::string>& text)
{
    if (!text)
        return ControlProtocol::Hitachi;
    for (size_t i = 0; i < kProtocolNames.size(); ++i) {
        if (*text == kProtocolNames[i])
            return static_cast<ControlProtocol>(i);
    }
    throw UsageError("--protocol must be hitachi, pelcod, visca or custom, not '" + *text + "'");
}

// 2 × baud index + parity index, as the page's two lists give them.
int ParseCameraSerial(CArgs& args)
{
    // The index in this list goes into the result, so reordering the rates changes what is sent.
    // The loop below and the error text repeat the list's length and contents.
    constexpr int kRates[] = {4800, 9600, 19200, 38400, 57600};
    const std::string baudText = args.Next("BAUD");
    const std::string parityText = args.Next("PARITY");
    int baudIndex = -1;
    for (int i = 0; i < 5; ++i) {
        // Compared as text, so "09600" or "9600.0" is refused and not read as 9600.
        if (baudText == std::to_string(kRates[i]))
            baudIndex = i;
    }
    if (baudIndex < 0)
        throw UsageError("camera-serial: BAUD must be 4800, 9600, 19200, 38400 or 57600, not '" + baudText + "'");
    if (parityText != "none" && parityText != "even")
        throw UsageError("camera-serial: PARITY must be none or even, not '" + parityText + "'");
    // 9600 with even parity has index 1 and gives 2 * 1 + 1 = 3; the table's lambda recovers 3 / 2
    // = 1 and 3 % 2 = 1. Results run from 0 (4800, none) to 9 (57600, even).
    return 2 * baudIndex + (parityText == "even" ? 1 : 0);
}

// The custom protocol's "变倍": the limits first, then the page's range test.
int ZoomTo(CommandContext& ctx, CMorvenMsgHandle& handle, int target, CReport& report)
{
    // The limits come from the handle's members, which this read fills, so it has to succeed
    // before they are reported or used for the move.
    if (!ctx.Succeeded(handle.ReadMotorLimits()))
        return kExitCamera;
    // Filled in before the move but printed after it, so a refused or failed move leaves no report
    // on stdout.
    report.Add("zoom", target);
    report.Add("zoom_min", handle.m_zoomMin);
    report.Add("zoom_max", handle.m_zoomMax);
    if (!ctx.Succeeded(ZoomToPosition(handle, target, handle.m_zoomMin, handle.m_zoomMax)))
        return kExitCamera;
    ctx.out.Print(report);
    return kExitDone;
}

}  // namespace

// Parses the words into a protocol, an address, an action and its argument, and then opens the
// link. From there zoom-to and auto-off take branches of their own, while the other actions go
// through the table's run and, with --hold, its stop.
int RunControl(CommandContext& ctx)
{
    const ControlProtocol protocol = ParseProtocol(ctx.args.TakeOption("protocol"));
    const auto addressText = ctx.args.TakeOption("address");
    // The page turns an address outside 1..255 into 1; typed on a command line it is a mistake.
    const uint8_t address =
        addressText ? static_cast<uint8_t>(ParseDecimal(*addressText, "--address", 1, 255)) : uint8_t{1};
    const auto holdText = ctx.args.TakeOption("hold");
    const Action& action = FindAction(ctx.args.Next("ACTION"));

    // Stays 0 for an action without an argument, whose run ignores it.
    int arg = 0;
    switch (action.arg) {
    case Arg::None: break;
    case Arg::Toggle: arg = static_cast<int>(ParseDecimal(ctx.args.Next("T"), "T", 0, 1)); break;
    case Arg::Preset: arg = static_cast<int>(ParseDecimal(ctx.args.Next("N"), "N", 1, 255)); break;
    case Arg::CameraSerial: arg = ParseCameraSerial(ctx.args); break;
    case Arg::Zoom:
        // Bounded to 32 bits so that the cast to int cannot change the number. Whether the lens
        // can reach the position is settled in ZoomTo, once the limits are known.
        arg = static_cast<int>(ParseDecimal(ctx.args.Next("N"), "N", std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max()));
        break;
    }
    // An optional keeps "no --hold" apart from "--hold 0", which still sends the stop directly
    // after the motion.
    std::optional<unsigned> holdMs;
    if (holdText) {
        // Tested before the port is opened, so `zoom-stop --hold 500` ends as a usage error
        // without sending anything.
        if (!action.stop)
            throw UsageError("--hold goes with a motion action (zoom-tele, zoom-wide, focus-far, focus-near, "
                             "tilt-up, tilt-down, pan-left, pan-right)");
        // The upper bound is 86,400,000 ms, one day, which fits both int and unsigned.
        holdMs = static_cast<unsigned>(ParseDecimal(*holdText, "--hold", 0, 24 * 3600 * 1000));
    }
    ctx.args.ExpectEnd();

    CCameraLink link(ctx);
    // Set before the first command goes out, since the handle and not the call carries the
    // address.
    link.handle.m_cameraAddress = address;

    CReport report;
    report.Add("action", std::string(action.name));
    report.Add("protocol", std::string(kProtocolNames[static_cast<size_t>(protocol)]));
    report.Add("address", address);
    // Has to come before the general call below, because zoom-to has no run function.
    if (action.arg == Arg::Zoom)
        return ZoomTo(ctx, link.handle, arg, report);

    if (action.name == "auto-off") {
        // The page reads the state back to decide which of day and night to offer.
        const int state = SwitchAutoDayNightOff(link.handle, protocol);
        // An unknown state is reported as null, so a reader of the JSON cannot take it for a mode
        // number. The command still counts as done.
        report.Add("state", state == kDayNightUnknown ? Value(nullptr) : Value(state));
        ctx.out.Print(report);
        return kExitDone;
    }
    // run returns nothing, so reaching the report below means the command was handed to the port,
    // not that the camera obeyed it.
    action.run(link.handle, protocol, arg);
    if (holdMs) {
        // The wait sits between motion and stop, and the link stays open throughout because it is
        // a local of this function.
        PumpMessages(*holdMs);
        action.stop(link.handle, protocol);
        report.Add("hold_ms", *holdMs);
    }
    ctx.out.Print(report);
    return kExitDone;
}

}  // namespace cli
