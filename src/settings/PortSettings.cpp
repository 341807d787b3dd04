/*
 * Turns the port section of the settings file into a PortSettings and back. Loading first tries to
 * create the file and reads the keys only when one was already there. Each key's text goes through
 * an accept function that answers nullopt for what it does not know, and ReadOr then supplies and
 * stores the default. Saving applies matching limits in the other direction, so what it stores is
 * accepted at the next load.
 */
#include "settings/PortSettings.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsRules.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kPortBaudRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

bool IsPortBaudRate(int rate)
{
    return std::ranges::find(kPortBaudRates, rate) != std::end(kPortBaudRates);
}

std::optional<int> PortBaudRateFromText(std::string_view text)
{
    for (int rate : kPortBaudRates) {
        // Whole texts are compared, not parsed numbers, so "9600x" is refused although
        // ParseProfileNumber would read 9600 from it.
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

std::string PortNumberText(int portNumber)
{
    return std::string(ini::kPortNumberPrefix) + std::to_string(portNumber);
}

}  // namespace

PortSettings LoadPortSettings()
{
    // One path serves both the creation and the reads, so a change of directory between them
    // cannot split them over two files.
    const std::string path = SettingsFilePath();
    PortSettings settings;
    // A file that cannot be made leaves the defaults, as a fresh one would.
    if (CreateSettingsFile(path) != platform::ProfileCreation::AlreadyThere)
        return settings;
    const CSettingsSection port(path, ini::kPortSection);
    const std::string com0 = PortNumberText(0);
    // A missing key reads as "COM0", which is accepted: port 0 is returned and nothing is written.
    // The other four keys read as empty when missing, so their defaults are written.
    settings.portNumber = port.ReadOr<int>(ini::kPortNumber, com0, PortNumberFromText, 0, com0);
    settings.baudRate = port.ReadOr<int>(ini::kPortBaudRate, {}, PortBaudRateFromText, 9600, "9600");
    settings.parity = port.ReadOr<SerialParity>(ini::kPortParity, {}, PortParityFromText, ParityNone, ini::kParityNone);
    settings.dataBits = port.ReadOr<int>(ini::kPortDataBits, {}, DataBitsFromText, 8, "8");
    settings.stopBits = port.ReadOr<SerialStopBits>(ini::kPortStopBits, {}, StopBitsFromText, StopBitsOne, ini::kStopBitsOne);
    return settings;
}

void SavePortSettings(const PortSettings& settings)
{
    const CSettingsSection port(SettingsFilePath(), ini::kPortSection);
    const bool portInRange = settings.portNumber >= 0 && settings.portNumber <= 256;
    port.Write(ini::kPortNumber, PortNumberText(portInRange ? settings.portNumber : 0));
    port.Write(ini::kPortBaudRate, std::to_string(IsPortBaudRate(settings.baudRate) ? settings.baudRate : 9600));
    port.Write(ini::kPortParity, settings.parity == ParityEven ? ini::kParityEven : ini::kParityNone);
    // 8 needs no test of its own, since it is also what any other count is stored as.
    const bool offeredDataBits = settings.dataBits >= 5 && settings.dataBits <= 7;
    port.Write(ini::kPortDataBits, std::to_string(offeredDataBits ? settings.dataBits : 8));
    std::string_view stopBits = ini::kStopBitsOne;
    if (settings.stopBits == StopBitsTwo)
        stopBits = ini::kStopBitsTwo;
    else if (settings.stopBits == StopBitsOneAndHalf)
        stopBits = ini::kStopBitsOneAndHalf;
    port.Write(ini::kPortStopBits, stopBits);
}
