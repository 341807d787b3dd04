#include "settings/SettingsFile.h"

#include "platform/PrivateProfile.h"
#include "settings/SettingsNames.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace {

std::mutex g_failureMutex;
SettingsFailureHandler g_failureHandler;
std::set<std::string> g_failedPaths;

void ReportUnlessWritten(bool written, const std::string& path)
{
    if (written)
        return;
    SettingsFailureHandler handler;
    {
        std::lock_guard lock(g_failureMutex);
        if (!g_failureHandler || !g_failedPaths.insert(path).second)
            return;
        handler = g_failureHandler;
    }
    handler(path);
}

}  // namespace

void SetSettingsFailureHandler(SettingsFailureHandler handler)
{
    std::lock_guard lock(g_failureMutex);
    g_failureHandler = std::move(handler);
    g_failedPaths.clear();
}

std::string SettingsFailureText(const std::string& path) { return "设置无法保存到 " + path + "，本次的设置不会保留"; }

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
    ReportUnlessWritten(platform::WriteProfileString(m_path, m_section, key, text), m_path);
}

void CSettingsSection::Write(std::span<const KeyText> keys) const
{
    std::vector<platform::ProfileEntry> entries;
    entries.reserve(keys.size());
    for (const KeyText& k : keys)
        entries.push_back({m_section, k.key, k.text});
    m_snapshot.reset();
    ReportUnlessWritten(platform::WriteProfileStrings(m_path, entries), m_path);
}

platform::ProfileCreation CreateSettingsFile(const std::string& path)
{
    using namespace ini;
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
    const platform::ProfileCreation creation = platform::CreateProfile(path, kInitialKeys);
    ReportUnlessWritten(creation != platform::ProfileCreation::Failed, path);
    return creation;
}
