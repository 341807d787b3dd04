#include "settings/PortSettings.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsRules.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kPortBaudRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

bool IsPortBaudRate(uint32_t rate) { return std::ranges::find(kPortBaudRates, rate) != std::end(kPortBaudRates); }

std::optional<uint32_t> PortBaudRateFromText(std::string_view text)
{
    for (uint32_t rate : kPortBaudRates) {
        if (text == std::to_string(rate))
            return rate;
    }
    return std::nullopt;
}

std::optional<SerialParity> PortParityFromText(std::string_view text)
{
    return FindText<SerialParity>(text, {{ini::kParityEven, ParityEven}, {ini::kParityNone, ParityNone}});
}

std::optional<int> DataBitsFromText(std::string_view text)
{
    return FindText<int>(text, {{"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}});
}

std::optional<SerialStopBits> StopBitsFromText(std::string_view text)
{
    return FindText<SerialStopBits>(text, {{ini::kStopBitsOne, StopBitsOne},
                                           {ini::kStopBitsOneAndHalf, StopBitsOneAndHalf},
                                           {ini::kStopBitsTwo, StopBitsTwo}});
}

std::string PortNumberText(int portNumber) { return std::string(ini::kPortNumberPrefix) + std::to_string(portNumber); }

}  // namespace

PortSettings LoadPortSettings()
{
    const std::string path = SettingsFilePath();
    PortSettings settings;
    // A file that cannot be made leaves the defaults, as a fresh one would.
    if (CreateSettingsFile(path) != platform::ProfileCreation::AlreadyThere)
        return settings;
    const CSettingsSection port(path, ini::kPortSection);
    const std::string com0 = PortNumberText(0);
    settings.portNumber = port.ReadOr<int>(ini::kPortNumber, com0, PortNumberFromText, 0, com0);
    platform::LineSettings& line = settings.line;
    line.baudRate = port.ReadOr<uint32_t>(ini::kPortBaudRate, {}, PortBaudRateFromText, 9600, "9600");
    line.parity = port.ReadOr<SerialParity>(ini::kPortParity, {}, PortParityFromText, ParityNone, ini::kParityNone);
    line.dataBits = port.ReadOr<int>(ini::kPortDataBits, {}, DataBitsFromText, 8, "8");
    line.stopBits =
        port.ReadOr<SerialStopBits>(ini::kPortStopBits, {}, StopBitsFromText, StopBitsOne, ini::kStopBitsOne);
    return settings;
}

void SavePortSettings(const PortSettings& settings)
{
    const CSettingsSection port(SettingsFilePath(), ini::kPortSection);
    const bool portInRange = settings.portNumber >= 0 && settings.portNumber <= 256;
    port.Write(ini::kPortNumber, PortNumberText(portInRange ? settings.portNumber : 0));
    const platform::LineSettings& line = settings.line;
    port.Write(ini::kPortBaudRate, std::to_string(IsPortBaudRate(line.baudRate) ? line.baudRate : 9600));
    port.Write(ini::kPortParity, line.parity == ParityEven ? ini::kParityEven : ini::kParityNone);
    const bool offeredDataBits = line.dataBits >= 5 && line.dataBits <= 7;
    port.Write(ini::kPortDataBits, std::to_string(offeredDataBits ? line.dataBits : 8));
    std::string_view stopBits = ini::kStopBitsOne;
    if (line.stopBits == StopBitsTwo)
        stopBits = ini::kStopBitsTwo;
    else if (line.stopBits == StopBitsOneAndHalf)
        stopBits = ini::kStopBitsOneAndHalf;
    port.Write(ini::kPortStopBits, stopBits);
}
