// Appending a record to a text file whole or not at all, and the checks made before a long
// run that will append one. Paths are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct AppendFailure {
    bool opening = false;  // the file could not be opened (else a write failed)
    std::string text;      // the system's text for the failure
};

// Appends `bytes` at the end of the file, creating it as needed; `leading` goes in front of
// them when the file is empty (a byte-order mark belongs at the start of a file alone). The
// file's lock (CFileLock) is held meanwhile, so appends from several processes at once give
// whole records in turn. A write that fails half way is cut back, so the file keeps what it had.
std::optional<AppendFailure> AppendWhole(const std::string& path, std::string_view bytes,
                                         std::string_view leading = {});

// Whether anything is stored at path (a link leading nowhere counts).
bool FileExists(const std::string& path);

// Whether this user may write to an existing file, or create a file in a folder.
bool MayWriteFile(const std::string& path);
bool MayCreateIn(const std::string& folder);

}  // namespace platform
