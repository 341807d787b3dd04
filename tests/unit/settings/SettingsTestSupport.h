// What the settings tests check a settings file with, beside the shared temporary folders
// (support/TempFolder.h): whether it was rewritten, what a folder holds, a key's stored text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempFolder.h"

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
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

std::vector<std::string> DirectoryEntries(const std::string& path);

// The text stored for key in the current directory's settings file, nullopt when absent.
std::optional<std::string> StoredText(std::string_view section, std::string_view key);
