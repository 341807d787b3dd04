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

// Appends `bytes` at the end of the file, creating it as needed. A write that fails half way
// is cut back, so the file keeps what it had.
std::optional<AppendFailure> AppendWhole(const std::string& path, std::string_view bytes);

// Whether this user may write to an existing file, or create a file in a folder.
bool MayWriteFile(const std::string& path);
bool MayCreateIn(const std::string& folder);

}  // namespace platform
