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

// Why a file could not take what a run will write to it, asked before the run: nullopt when it
// can, else the system's reason. An existing file is opened for writing and left as it was (a
// pseudo-file that opens and refuses every byte, as /proc/version does for root, is found by an
// empty write); a missing one is created and removed again. `regularOnly` refuses a device, a
// pipe or a folder.
std::optional<std::string> WriteRefusal(const std::string& path, bool regularOnly);

}  // namespace platform
