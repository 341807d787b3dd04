#include "SettingsTestSupport.h"

#include "platform/PrivateProfile.h"
#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

ReplacementWatch::ReplacementWatch(const std::string& path)
    : m_path(path), m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    if (m_fd < 0)
        throw std::runtime_error("cannot open " + path);
}

ReplacementWatch::~ReplacementWatch()
{
    close(m_fd);
}

bool ReplacementWatch::Replaced() const
{
    struct stat held {};
    struct stat current {};
    if (fstat(m_fd, &held) != 0 || stat(m_path.c_str(), &current) != 0)
        return true;
    return held.st_ino != current.st_ino || held.st_dev != current.st_dev;
}

std::vector<std::string> DirectoryEntries(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

std::optional<std::string> StoredText(std::string_view section, std::string_view key)
{
    const std::string absent = "\x01" "absent";
    std::string text = platform::GetProfileString(SettingsFilePath(), section, key, absent, 1000);
    if (text == absent)
        return std::nullopt;
    return text;
}
