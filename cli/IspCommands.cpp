// Sensor register reads and writes, in the sensor's 16-bit (OV 10633) or 8-bit (PO3100K)
// address form; arguments are hexadecimal, as the register page reads its fields.
#include <algorithm>
#include <cstdio>

#include "CliConsole.h"
#include "Commands.h"
#include "platform/MessagePump.h"

namespace cli {
namespace {

enum class Sensor { Ov10633, Po3100k };

// The page reads at most this many registers at once.
constexpr uint32_t kMaxReadCount = 8;
constexpr uint32_t kByteMax = 0xFF;
// The page's pause between two register reads.
constexpr unsigned kReadGapMs = 10;

Sensor ParseSensor(const std::optional<std::string>& text)
{
    if (!text)
        throw UsageError("--sensor ov10633|po3100k is needed");
    if (*text == "ov10633")
        return Sensor::Ov10633;
    if (*text == "po3100k")
        return Sensor::Po3100k;
    throw UsageError("--sensor must be ov10633 or po3100k, not '" + *text + "'");
}

// The widest register address the sensor's frames carry.
uint32_t AddressMax(Sensor sensor) { return sensor == Sensor::Ov10633 ? 0xFFFFu : kByteMax; }

// A hexadecimal argument that must fit `max`: the frame would carry only its low bits.
uint32_t ParseHexField(const std::string& text, std::string_view what, uint32_t max)
{
    const uint32_t value = ParseHexArgument(text, what);
    if (value > max) {
        char range[16];
        std::snprintf(range, sizeof range, "%X", max);
        throw UsageError(std::string(what) + ": " + text + " is wider than the frame carries (at most " + range + ")");
    }
    return value;
}

}  // namespace

int RunIspWrite(CommandContext& ctx)
{
    const Sensor sensor = ParseSensor(ctx.args.TakeOption("sensor"));
    const uint32_t address = ParseHexField(ctx.args.Next("ADDR"), "ADDR", AddressMax(sensor));
    const uint32_t value = ParseHexField(ctx.args.Next("VALUE"), "VALUE", kByteMax);
    ctx.args.ExpectEnd();

    CCameraLink link(ctx);
    if (sensor == Sensor::Ov10633)
        link.handle.IspWrite16(static_cast<int>(address), static_cast<int>(value));
    else
        link.handle.IspWrite8(static_cast<int>(address), static_cast<int>(value));
    CReport r;
    r.Add("address", address);
    r.Add("value", value);
    char plain[64];
    std::snprintf(plain, sizeof plain, "register %X <- %02X\n", address, value);
    r.SetPlain(plain);
    ctx.out.Print(r);
    return kExitDone;
}

int RunIspRead(CommandContext& ctx)
{
    const Sensor sensor = ParseSensor(ctx.args.TakeOption("sensor"));
    const uint32_t address = ParseHexField(ctx.args.Next("ADDR"), "ADDR", AddressMax(sensor));
    const auto countText = ctx.args.NextIfAny();
    // As the page, a larger count reads eight; none at all is a mistake.
    const uint32_t typedCount = countText ? ParseHexArgument(*countText, "COUNT") : 1u;
    if (typedCount == 0)
        throw UsageError("COUNT: at least 1 register");
    const uint32_t count = std::min(typedCount, kMaxReadCount);
    ctx.args.ExpectEnd();

    CCameraLink link(ctx);
    Array values;
    std::string missing;
    // The page's result text: "%02x  " per byte; a register that gave nothing shows "--".
    std::string plain;
    for (uint32_t i = 0; i < count; ++i) {
        const int registerAddress = static_cast<int>(address + i);
        int value = 0;
        const int got = sensor == Sensor::Ov10633 ? link.handle.IspRead16(registerAddress, value)
                                                  : link.handle.IspRead8(registerAddress, value);
        char shown[8];
        std::snprintf(shown, sizeof shown, "%02x  ", static_cast<unsigned>(value));
        plain += got ? shown : "--  ";
        if (!got) {
            // A bare byte names no register: a late answer would be taken for the next one.
            values.emplace_back(nullptr);
            char text[16];
            std::snprintf(text, sizeof text, " %X", static_cast<unsigned>(registerAddress));
            missing += text;
            break;
        }
        values.emplace_back(value);
        PumpMessages(kReadGapMs);
    }
    CReport r;
    r.Add("address", address);
    r.Add("values", std::move(values));
    r.SetPlain(plain + "\n");
    ctx.out.Print(r);
    if (!missing.empty()) {
        std::fprintf(stderr, "morvenctl: no byte came for register%s; the read ended there\n", missing.c_str());
        return kExitCamera;
    }
    return kExitDone;
}

}  // namespace cli
