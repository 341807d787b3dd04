// Private-profile (INI) file access with the Windows semantics the settings rules rely on:
// case-blind names, values cut to the caller's buffer, writes that keep every other line.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The value of key in section, without surrounding blanks or one pair of enclosing quotes,
// cut to bufferChars - 1 characters (code points). A missing file, section or key gives
// defaultValue, cut the same way. Section and key names are compared ignoring ASCII case.
std::string GetProfileString(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view defaultValue, int bufferChars);

// One reading of the file for several keys in a row, so a reader of a whole section reads and
// decodes a large file once. Later changes of the file are not seen: take a new snapshot after
// a write. Get answers as GetProfileString does.
class CProfileSnapshot {
public:
    explicit CProfileSnapshot(const std::string& path);
    ~CProfileSnapshot();
    CProfileSnapshot(CProfileSnapshot&&) noexcept;
    CProfileSnapshot& operator=(CProfileSnapshot&&) noexcept;

    std::string Get(std::string_view section, std::string_view key, std::string_view defaultValue,
                    int bufferChars) const;

private:
    struct Lines;
    std::unique_ptr<Lines> m_lines;  // none when the file could not be read
};

// Sets key=value, creating the file, the section and the key as needed; every other line
// stays as it was, byte for byte, in the file's own encoding (UTF-8, with or without BOM,
// GB18030, or UTF-16LE with BOM). The update holds the file's lock from the read to the
// replacement, so writers in other processes lose nothing. False, with the file untouched, when
// the write fails, when a name or the value would break the file's syntax, when the file is in
// an encoding we cannot write back faithfully, or when the file is read-only.
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

struct ProfileEntry {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// Several keys as one update, in order: one lock, one replacement, all or nothing.
bool WriteProfileStrings(const std::string& path, std::span<const ProfileEntry> entries);

// Creates the file holding entries unless a file is already there; the check and the creation
// are one locked step, so concurrent starters create it once and whole.
enum class ProfileCreation { Created, AlreadyThere, Failed };
ProfileCreation CreateProfile(const std::string& path, std::span<const ProfileEntry> entries);

}  // namespace platform
