/*
 * Sets up and tears down the directory a settings test runs in, and supplies the file helpers used
 * there. Building the object changes the current directory of the whole process, so code that
 * finds the settings file relative to it lands in the temporary folder. The byte helpers prepare
 * and compare files exactly, and the watch detects a new file behind the same path.
 */
#include "TempWorkDir.h"

#include "platform/PrivateProfile.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <cstdlib>

TempWorkDir::TempWorkDir() : m_previous(std::filesystem::current_path().string())
{
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and pattern
    // then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "morven-settings-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    std::filesystem::current_path(m_path);
}

TempWorkDir::~TempWorkDir()
{
    // The error_code overloads keep the destructor from throwing on a filesystem error. The old
    // directory is restored first, so the process is not left standing in a removed one.
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

ReplacementWatch::ReplacementWatch(const std::string& path)
    : m_path(path), m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    // With the throw, the destructor never sees a negative descriptor.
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

std::string ReadBytes(const std::string& path)
{
    // Binary mode keeps line endings as stored. A file that cannot be opened yields an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A fatal assertion returns from this function only; the calling test carries on unless it
    // checks for the failure itself.
    ASSERT_TRUE(out.good()) << path;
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
