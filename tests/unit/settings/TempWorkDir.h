// A fresh temporary directory that is the current directory for the lifetime of the object,
// so settings tests never touch the source tree; the old directory is restored afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_previous;
    std::string m_path;
};

// Tells whether a file has been replaced since the watch began. Every profile write replaces the
// file, so this shows whether anything was written; holding the old file open keeps its inode
// number from being reused by a later replacement.
class ReplacementWatch {
public:
    explicit ReplacementWatch(const std::string& path);
    ~ReplacementWatch();
    ReplacementWatch(const ReplacementWatch&) = delete;
    ReplacementWatch& operator=(const ReplacementWatch&) = delete;

    bool Replaced() const;

private:
    std::string m_path;
    int m_fd = -1;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
std::vector<std::string> DirectoryEntries(const std::string& path);

// The text stored for key in the current directory's settings file, nullopt when absent.
std::optional<std::string> StoredText(std::string_view section, std::string_view key);
