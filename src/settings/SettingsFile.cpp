/*
 * Finds the settings file, reads and writes one section of it, and creates it with its initial
 * keys. Reads go through a snapshot taken at the first Read. Both Write methods drop it, so the
 * next Read loads the file again and sees what was written. Between writes, a section object keeps
 * answering from its snapshot even if the file changes on disk.
 */
#include "settings/SettingsFile.h"

#include "platform/PrivateProfile.h"
#include "settings/SettingsNames.h"

#include <filesystem>
#include <vector>

std::string SettingsFilePath()
{
    // The error_code overload reports a failure here instead of throwing, which lets the relative
    // name below take over.
    std::error_code error;
    const std::string directory = std::filesystem::current_path(error).string();
    // A directory that has been removed (or whose name is too long to fetch) has no absolute
    // name; the relative name still means the file in it.
    if (error || directory.empty())
        return std::string(ini::kFileName);
    // The separator is added only when missing: "/" gives "/MorvenConsole.ini" and "/work" gives
    // "/work/MorvenConsole.ini".
    return directory + (directory.ends_with('/') ? "" : "/") + std::string(ini::kFileName);
}

CSettingsSection::CSettingsSection(std::string path, std::string_view section)
    : m_path(std::move(path)), m_section(section)
{
}

std::string CSettingsSection::Read(std::string_view key, std::string_view readDefault) const
{
    if (!m_snapshot)
        m_snapshot.emplace(m_path);
    return m_snapshot->Get(m_section, key, readDefault, ini::kValueBufferChars);
}

void CSettingsSection::Write(std::string_view key, std::string_view text) const
{
    m_snapshot.reset();
    platform::WriteProfileString(m_path, m_section, key, text);
}

void CSettingsSection::Write(std::span<const KeyText> keys) const
{
    std::vector<platform::ProfileEntry> entries;
    entries.reserve(keys.size());
    // Each entry gets this object's section, so callers pass only keys and texts.
    for (const KeyText& k : keys)
        entries.push_back({m_section, k.key, k.text});
    m_snapshot.reset();
    platform::WriteProfileStrings(m_path, entries);
}

platform::ProfileCreation CreateSettingsFile(const std::string& path)
{
    using namespace ini;
    // The long-range focus and offset calibration flags are not listed; ReadUserDefaults finds
    // them missing, takes them as off and writes them.
    static constexpr platform::ProfileEntry kInitialKeys[] = {
        {kPortSection, kPortNumber, "COM0"},
        {kPortSection, kPortBaudRate, "9600"},
        {kPortSection, kPortParity, kParityNone},
        {kPortSection, kPortDataBits, "8"},
        {kPortSection, kPortStopBits, kStopBitsOne},
        {kCurveSection, kFocusMin, "-20"},
        {kCurveSection, kFocusMax, "20"},
        {kCurveSection, kWriteFlash, kYes},
        {kCurveSection, kNearMode, kYes},
        {kCurveSection, kFarMode, kNo},
        {kUserSection, kUserBaudRate, "9600"},
        {kUserSection, kUserParity, kParityNone},
        {kUserSection, kCurveNumber, "5"},
        {kUserSection, kFrameRate, kFrameRate30},
        {kUserSection, kAddress, "1"},
        {kUserSection, kCameraMode, kMode720P30},
        {kUserSection, kCurveValid, kCurveInvalid},
        {kUserSection, kCurveOffset, "0"},
        {kUserSection, kManualFocus, kNo},
        {kUserSection, kManualWhiteBalance, kNo},
        {kUserSection, kReserved, "0"},
        {kUserSection, kCvbsEnable, kNo},
        {kUserSection, kHdmiEnable, kNo},
        {kUserSection, kDayNightMode, kDay},
        {kUserSection, kBrightness, "2"},
    };
    return platform::CreateProfile(path, kInitialKeys);
}
