// Private-profile (INI) file access with the Windows semantics the settings rules rely on:
// case-blind names, values cut to the caller's buffer, writes that keep every other line.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The value of key in section, without surrounding blanks or one pair of enclosing quotes,
// cut to bufferChars - 1 characters (code points). A missing file, section or key gives
// defaultValue, cut the same way. Section and key names are compared ignoring ASCII case.
std::string GetProfileString(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view defaultValue, int bufferChars);

// Sets key=value, creating the file, the section and the key as needed; every other line
// stays as it was, byte for byte, in the file's own encoding (UTF-8, with or without BOM, or
// GB18030). The file is replaced atomically. False, with the file untouched, when the write
// fails, when a name or the value would break the file's syntax, or when the file is in an
// encoding we cannot write back faithfully.
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

// True for an existing regular file (symbolic links followed).
bool FileExists(const std::string& path);

}  // namespace platform
