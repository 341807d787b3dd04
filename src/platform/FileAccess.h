// What the private-profile layer needs from the operating system's file calls: whole-file
// reads, a lock shared by every process that touches a file, and a safe whole-file replacement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class ReadResult { Read, Missing, Failed };

// Only regular files are read: a FIFO or device under the settings name must not block or flood us.
ReadResult ReadFileBytes(const std::string& path, std::string& bytes);

// An advisory lock on everything stored at path, honoured by every process that uses this
// class: a writer holds it exclusively from reading the file to replacing it, so concurrent
// read-modify-write cycles never lose each other's changes; a reader holds it shared, so it never
// sees a file being overwritten in place. Blocks until granted. Where no lock can be taken (a
// folder that cannot be opened, a file system without locks) the caller goes on unlocked.
class CFileLock {
public:
    enum class Mode { Shared, Exclusive };

    CFileLock(const std::string& path, Mode mode);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t m_handle = kNoHandle;  // a descriptor here, a HANDLE on Windows
};

// Replaces the whole content of the file at path (the file a symbolic link leads to, when the
// link and that file belong to this user; another's link, or a dangling one, is refused),
// creating it when missing. An existing file that may not be written is left alone. Where the
// folder allows it a full copy is written beside the file and renamed over it, so a crash leaves
// the old file or the new one; the copy keeps the file's owner, group and mode, and the copies a
// killed writer left are cleared. Where only the file itself is writable, or the copy could not
// keep its owner, it is overwritten in place, after the room for the new content has been
// reserved, and flushed. False when nothing was written or the write failed.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace platform
