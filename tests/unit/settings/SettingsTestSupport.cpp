/*
 * Tells a test whether a path still leads to the file it led to earlier, and reads back folder
 * contents and stored key texts. A ReplacementWatch opens the file on construction and keeps it
 * open; Replaced() looks the path up afresh and compares the two identities. A write in place
 * keeps the identity and so goes unreported; tests that care compare the bytes as well.
 */
#include "SettingsTestSupport.h"

#include "platform/PrivateProfile.h"
#include "settings/SettingsFile.h"

#ifdef _WIN32
#include <windows.h>
#undef GetProfileString  // <windows.h>'s own, not ours
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
namespace {

// The file's identity: what an inode number is on POSIX.
bool FileIndex(HANDLE h, uint64_t& index)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info))
        return false;
    index = (uint64_t(info.dwVolumeSerialNumber) << 32 ^ info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return true;
}

HANDLE OpenShared(const std::string& path)
{
    // Shared for deletion too, so the watch never stands in the replacement's way.
    return ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ReplacementWatch::ReplacementWatch(const std::string& path) : m_path(path), m_handle(OpenShared(path))
{
    if (m_handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path);
}

ReplacementWatch::~ReplacementWatch() { ::CloseHandle(m_handle); }

bool ReplacementWatch::Replaced() const
{
    uint64_t held = 0;
    uint64_t current = 1;
    const HANDLE now = OpenShared(m_path);
    const bool known = now != INVALID_HANDLE_VALUE && FileIndex(m_handle, held) && FileIndex(now, current);
    if (now != INVALID_HANDLE_VALUE)
        ::CloseHandle(now);
    // A path that can't be opened or identified counts as replaced, so an expectation of "not
    // replaced" can't pass by failure.
    return !known || held != current;
}
#else
ReplacementWatch::ReplacementWatch(const std::string& path)
    : m_path(path), m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    if (m_fd < 0)
        throw std::runtime_error("cannot open " + path);
}

ReplacementWatch::~ReplacementWatch() { close(m_fd); }

bool ReplacementWatch::Replaced() const
{
    struct stat held {};
    struct stat current {};
    // A path that has vanished counts as replaced too.
    if (fstat(m_fd, &held) != 0 || stat(m_path.c_str(), &current) != 0)
        return true;
    // Inode numbers are unique only within one device, so both must match.
    return held.st_ino != current.st_ino || held.st_dev != current.st_dev;
}
#endif

std::vector<std::string> DirectoryEntries(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting lets tests compare with a literal list.
    std::ranges::sort(names);
    return names;
}

std::optional<std::string> StoredText(std::string_view section, std::string_view key)
{
    // Returned as the default, this marks an absent key and keeps it apart from an empty value.
    // The literal is split because \x takes all the hex digits that follow, and would swallow the
    // "ab" of "absent".
    const std::string absent = "\x01"
                               "absent";
    std::string text = platform::GetProfileString(SettingsFilePath(), section, key, absent, 1000);
    if (text == absent)
        return std::nullopt;
    return text;
}
