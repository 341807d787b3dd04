// The framed transactions of the camera's own protocol, as the parameter, user data and
// offset pages run them.
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "CliConsole.h"
#include "Commands.h"
#include "jobs/CurveOffsetJob.h"
#include "jobs/OffsetWord.h"
#include "jobs/UserDataFields.h"
#include "settings/PortSettings.h"
#include "settings/UserSettings.h"

namespace cli {
namespace {

// Reads a position as a signed 16-bit number. The range is checked before the cast, so 40000 is
// refused and does not wrap to -25536.
int16_t ParsePosition(std::string_view text, std::string_view what)
{
    return static_cast<int16_t>(ParseDecimal(text, what, kInt16Min, kInt16Max));
}

// Shared by user read, defaults and write, so the three print the same keys. The names match
// kUserKeys, which means a printed key can be typed back in `user write`. A new field needs an
// entry here, in kUserKeys and in DifferingUserKeys.
CReport UserBlockReport(const UserConfigBlock& b)
{
    CReport r;
    r.Add("baud", b.baudRate);
    r.Add("parity", b.parity);
    r.Add("curve", b.curveNumber);
    r.Add("frame_rate", b.frameRate);
    r.Add("address", b.address);
    r.Add("mode", b.mode);
    r.Add("curve_valid", b.curveValid);
    r.Add("offset1", b.offset1);
    r.Add("offset2", b.offset2);
    r.Add("manual_focus", b.manualFocus);
    r.Add("manual_wb", b.manualWhiteBalance);
    r.Add("reserved", b.reserved);
    r.Add("flags", b.flags);
    r.Add("daynight", b.dayNight);
    r.Add("brightness", b.brightness);
    return r;
}

// Each key is stored by the user data page's own "更新" rule for its box; the flags byte,
// which the page sets through check boxes, takes the value as it stands.
struct UserKey {
    std::string_view name;
    // Empty for flags, which then skips the field rules: it is limited to 0..255 and stored
    // directly.
    std::optional<UserField> field;
};

constexpr UserKey kUserKeys[] = {
    {"baud", UserField::BaudRate},
    {"parity", UserField::Parity},
    {"curve", UserField::CurveNumber},
    {"frame_rate", UserField::FrameRate},
    {"address", UserField::Address},
    {"mode", UserField::Mode},
    {"curve_valid", UserField::CurveValid},
    {"offset1", UserField::Offset1},
    {"offset2", UserField::Offset2},
    {"manual_focus", UserField::ManualFocus},
    {"manual_wb", UserField::ManualWhiteBalance},
    {"reserved", UserField::Reserved},
    {"flags", std::nullopt},
    {"daynight", UserField::DayNight},
    {"brightness", UserField::Brightness},
};

// The key points into the constant kUserKeys table, so an assignment stays valid after the word it
// was parsed from is gone.
struct UserAssignment {
    const UserKey* key = nullptr;
    int64_t value = 0;
};

// Turns one KEY=VALUE word into a table key and a checked number, or throws. It runs before the
// port is opened, so a bad word late in the list stops the whole write.
UserAssignment ParseUserAssignment(const std::string& word)
{
    // The first '=' divides the word; a later one stays in the value, so "baud=1=2" offers "1=2"
    // as the number.
    const size_t eq = word.find('=');
    if (eq == std::string::npos)
        throw UsageError("user write: expected KEY=VALUE, not '" + word + "'");
    // Both views look into word without copying it. They serve the checks and messages here, and
    // the returned assignment holds neither.
    const std::string_view name = std::string_view(word).substr(0, eq);
    const std::string_view text = std::string_view(word).substr(eq + 1);
    for (const UserKey& key : kUserKeys) {
        if (key.name != name)
            continue;
        // A value its byte(s) cannot hold is refused, where the page would keep the low byte.
        if (!key.field)
            return {&key, ParseDecimal(text, name, 0, 255)};
        // Two checks in turn: the text must be a number within int, and then FieldRefusal judges
        // it against the field, returning a message when it does not fit.
        const int64_t value = ParseDecimal(text, name, kIntMin, kIntMax);
        if (const auto refusal = FieldRefusal(*key.field, name, text))
            throw UsageError("user write: " + *refusal);
        return {&key, value};
    }
    throw UsageError("user write: unknown key '" + std::string(name) +
                     "' (baud, parity, curve, frame_rate, address, mode, curve_valid, offset1, offset2, "
                     "manual_focus, manual_wb, reserved, flags, daynight, brightness)");
}

// The block is printed after a successful transaction; on a failed one stdout stays empty and the
// exit code is kExitCamera.
int RunUserRead(CommandContext& ctx)
{
    ctx.args.ExpectEnd();
    CCameraLink link(ctx);
    UserConfigBlock block;
    if (!ctx.Succeeded(link.handle.ReadUserConfig(block)))
        return kExitCamera;
    ctx.out.Print(UserBlockReport(block));
    return kExitDone;
}

// Needs no camera, so it makes no CCameraLink and works with nothing connected.
int RunUserDefaults(CommandContext& ctx)
{
    ctx.args.ExpectEnd();
    // The console's start-up reading comes first: it creates a missing file whole.
    LoadPortSettings();
    ctx.out.Print(UserBlockReport(ReadUserDefaults(UserConfigBlock{})));
    return kExitDone;
}

// The keys of the fields that differ between two blocks, comma-separated.
std::string DifferingUserKeys(const UserConfigBlock& w, const UserConfigBlock& r)
{
    // Each row pairs the key the user types with the comparison of its field. The rows' order is
    // the order of the names in the message, and swapping the two blocks would not change the
    // result.
    const std::pair<const char*, bool> fields[] = {
        {"baud", w.baudRate != r.baudRate},
        {"parity", w.parity != r.parity},
        {"curve", w.curveNumber != r.curveNumber},
        {"frame_rate", w.frameRate != r.frameRate},
        {"address", w.address != r.address},
        {"mode", w.mode != r.mode},
        {"curve_valid", w.curveValid != r.curveValid},
        {"offset1", w.offset1 != r.offset1},
        {"offset2", w.offset2 != r.offset2},
        {"manual_focus", w.manualFocus != r.manualFocus},
        {"manual_wb", w.manualWhiteBalance != r.manualWhiteBalance},
        {"reserved", w.reserved != r.reserved},
        {"flags", w.flags != r.flags},
        {"daynight", w.dayNight != r.dayNight},
        {"brightness", w.brightness != r.brightness},
    };
    std::string keys;
    // The separator goes in front of every name but the first, so differing baud and mode give
    // "baud, mode"; equal fields give an empty string.
    for (const auto& [key, differs] : fields)
        if (differs)
            keys += (keys.empty() ? "" : ", ") + std::string(key);
    return keys;
}

// A read, change and write of the whole block: fields not named on the command line keep the
// values the camera just returned. Without assignments the block is written back as it was read.
int RunUserWrite(CommandContext& ctx)
{
    // Taken out first, because the loop below treats every word left as KEY=VALUE.
    const bool verify = !ctx.args.TakeFlag("no-verify");
    std::vector<UserAssignment> assignments;
    // Runs until no word is left, so no ExpectEnd is needed.
    while (auto word = ctx.args.NextIfAny())
        assignments.push_back(ParseUserAssignment(*word));
    CCameraLink link(ctx);
    UserConfigBlock block;
    if (!ctx.Succeeded(link.handle.ReadUserConfig(block)))
        return kExitCamera;
    // Applied in the order typed, so for a key given twice the last value stands: "mode=1 mode=2"
    // stores 2.
    for (const UserAssignment& a : assignments) {
        // The field rule takes text, so the parsed number is turned back into plain decimal
        // digits. The flags cast keeps the value whole, since parsing held it to 0..255.
        if (a.key->field)
            TakeFieldText(block, *a.key->field, std::to_string(a.value));
        else
            block.flags = static_cast<uint8_t>(a.value);
    }
    link.handle.WriteUserConfig(block);
    // Shows the block as sent, before the check. A write that fails verification therefore still
    // leaves a report on stdout, and the exit code tells the two cases apart.
    ctx.out.Print(UserBlockReport(block));
    if (!verify)
        return kExitDone;
    // The camera's acknowledgement says nothing: only the block read back shows it took the write.
    UserConfigBlock readBack;
    if (!ctx.Succeeded(link.handle.ReadUserConfig(readBack)))
        return kExitCamera;
    // Compares against the block after the changes, so an untouched field that comes back
    // different also fails the command.
    if (readBack != block) {
        std::fprintf(stderr, "morvenctl: the camera did not take the user data: %s differ\n",
                     DifferingUserKeys(block, readBack).c_str());
        return kExitCamera;
    }
    return kExitDone;
}

// Gives the raw word and its two signed halves together. By the layout in the help text, 0xFF05 is
// word 65285 with near 5 and far -1.
CReport OffsetReport(uint16_t word)
{
    CReport r;
    r.Add("word", word);
    r.Add("near", NearOffsetOf(word));
    r.Add("far", FarOffsetOf(word));
    return r;
}

}  // namespace

int RunParams(CommandContext& ctx)
{
    ctx.args.ExpectEnd();
    CCameraLink link(ctx);
    DeviceConfigRecord record;
    if (!ctx.Succeeded(link.handle.ReadDeviceConfig(record)))
        return kExitCamera;
    CReport r;
    r.Add("baud", record.baudRate);
    r.Add("parity", record.parity);
    r.Add("frame_rate_code", record.frameRateCode);
    r.Add("curve_valid", record.curveValid);
    r.Add("curve_offset", record.curveOffset);
    r.Add("ircut", record.ircutMode);
    // Reported as true or false, with any nonzero mode counting as manual; the neighbouring fields
    // keep their raw numbers.
    r.Add("focus_manual", record.focusMode != 0);
    r.Add("curve_length", record.curveLength);
    ctx.out.Print(r);
    return kExitDone;
}

// Takes the first word as the action and leaves the rest in ctx.args, where the chosen function
// reads them and decides when the port is opened.
int RunUser(CommandContext& ctx)
{
    const std::string action = ctx.args.Next("user action (read, defaults or write)");
    if (action == "read")
        return RunUserRead(ctx);
    if (action == "defaults")
        return RunUserDefaults(ctx);
    if (action == "write")
        return RunUserWrite(ctx);
    throw UsageError("user: unknown action '" + action + "' (read, defaults or write)");
}

int RunLimits(CommandContext& ctx)
{
    ctx.args.ExpectEnd();
    CCameraLink link(ctx);
    // The four limits arrive in the handle's members and not through arguments, so they are read
    // from link.handle while the link is still alive.
    if (!ctx.Succeeded(link.handle.ReadMotorLimits()))
        return kExitCamera;
    CReport r;
    r.Add("zoom_max", link.handle.m_zoomMax);
    r.Add("zoom_min", link.handle.m_zoomMin);
    r.Add("focus_max", link.handle.m_focusMax);
    r.Add("focus_min", link.handle.m_focusMin);
    ctx.out.Print(r);
    return kExitDone;
}

int RunMotor(CommandContext& ctx)
{
    const int16_t zoom = ParsePosition(ctx.args.Next("ZOOM"), "ZOOM");
    const int16_t focus = ParsePosition(ctx.args.Next("FOCUS"), "FOCUS");
    ctx.args.ExpectEnd();
    CCameraLink link(ctx);
    if (!ctx.Succeeded(link.handle.SetMotorPosition(zoom, focus)))
        return kExitCamera;
    // Repeats the position asked for; nothing is read back from the camera here.
    CReport r;
    r.Add("zoom", zoom);
    r.Add("focus", focus);
    ctx.out.Print(r);
    return kExitDone;
}

int RunCurve(CommandContext& ctx)
{
    const int16_t zoom = ParsePosition(ctx.args.Next("ZOOM"), "ZOOM");
    ctx.args.ExpectEnd();
    CCameraLink link(ctx);
    // Room for 16 points. ReadFocusCurve sets count, and the report copies that many from the
    // start, so count has to stay within 0..16.
    int16_t values[16] = {};
    int count = 0;
    if (!ctx.Succeeded(link.handle.ReadFocusCurve(zoom, values, count)))
        return kExitCamera;
    CReport r;
    r.Add("zoom", zoom);
    // The points are widened to int and the unused tail of the buffer is left out; a count of 0
    // gives an empty list.
    r.Add("values", ArrayOf(std::vector<int>(values, values + count)));
    ctx.out.Print(r);
    return kExitDone;
}

int RunFocusValue(CommandContext& ctx)
{
    const int16_t zoom = ParsePosition(ctx.args.Next("ZOOM"), "ZOOM");
    const int16_t focus = ParsePosition(ctx.args.Next("FOCUS"), "FOCUS");
    ctx.args.ExpectEnd();
    CCameraLink link(ctx);
    int32_t value = 0;
    // The measure itself fails silently, as the offset page relies on.
    if (!ctx.Succeeded(link.handle.ReadFocusValue(zoom, focus, value))) {
        // Names the position, since the failed measure brings no text of its own.
        std::fprintf(stderr, "morvenctl: no focus value came for zoom %d, focus %d\n", zoom, focus);
        return kExitCamera;
    }
    CReport r;
    r.Add("zoom", zoom);
    r.Add("focus", focus);
    r.Add("value", value);
    ctx.out.Print(r);
    // A move that failed leaves the value measured wherever the lens stood.
    return ctx.failureReported ? kExitCamera : kExitDone;
}

// Reads or writes the curve offset word through CCurveOffsetJob and prints it by way of
// OffsetReport in both cases. The two actions take different words, so each checks its own before
// it opens the link.
int RunOffset(CommandContext& ctx)
{
    const std::string action = ctx.args.Next("offset action (read or write)");
    if (action == "read") {
        ctx.args.ExpectEnd();
        CCameraLink link(ctx);
        uint16_t word = 0;
        // The job is a temporary that lasts until the end of this condition, which is long enough
        // because the result is stored in word.
        if (!ctx.Succeeded(CCurveOffsetJob(link.handle).ReadOffset(word)))
            return kExitCamera;
        ctx.out.Print(OffsetReport(word));
        return kExitDone;
    }
    if (action != "write")
        throw UsageError("offset: unknown action '" + action + "' (read or write)");

    // Two ends are a signed byte each; the near end alone is the whole signed word.
    const std::string nearText = ctx.args.Next("NEAR");
    // Fetched before NEAR is parsed, because its presence decides NEAR's range: "200" alone is
    // accepted as a 16-bit word, while "200 0" is refused, as a signed byte ends at 127.
    const auto farText = ctx.args.NextIfAny();
    const int nearEnd = farText ? static_cast<int>(ParseDecimal(nearText, "NEAR", kInt8Min, kInt8Max))
                                : static_cast<int>(ParseDecimal(nearText, "NEAR", kInt16Min, kInt16Max));
    // The 0 without FAR is a filler. The has_value() flag passed along below is what separates it
    // from a typed FAR of 0.
    const int farEnd = farText ? static_cast<int>(ParseDecimal(*farText, "FAR", kInt8Min, kInt8Max)) : 0;
    ctx.args.ExpectEnd();
    CCameraLink link(ctx);
    // The hook prints a failure text and sets failureReported, so this function adds no message of
    // its own.
    if (!CCurveOffsetJob(link.handle).WriteTypedOffset(nearEnd, farEnd, farText.has_value(), ctx.Failures()))
        return kExitCamera;
    // Worked out again from the typed ends, with the same three arguments as the write; it is not
    // read back from the camera.
    ctx.out.Print(OffsetReport(TypedOffsetWord(nearEnd, farEnd, farText.has_value())));
    return kExitDone;
}

}  // namespace cli
