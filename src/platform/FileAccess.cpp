#include "platform/FileAccess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// The file a symbolic link leads to, so a replacement keeps the link; the path itself otherwise
// (a dangling link included: the write then fails as it would have).
std::string ResolvedTarget(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    return real ? std::string(real.get()) : path;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
        offset += n;
    }
    return true;
}

enum class RenameResult { Done, FolderRefused, Failed };

// A full copy beside the target, flushed, then renamed over it. FolderRefused when the folder
// forbids creating the copy or replacing the target's entry (read-only folder, sticky folder).
RenameResult ReplaceByRename(const std::string& target, std::string_view bytes, const struct stat* existing)
{
    const size_t slash = target.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = target.substr(prefix.size());

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + "." + base + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            return RenameResult::FolderRefused;
        if (fd < 0 && errno != EEXIST)
            return RenameResult::Failed;
    }
    if (fd < 0)
        return RenameResult::Failed;

    bool ok = (!existing || fchmod(fd, existing->st_mode & 07777) == 0) && WriteAll(fd, bytes, 0) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temp.c_str());
        return RenameResult::Failed;
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        const bool refused = errno == EACCES || errno == EPERM;
        unlink(temp.c_str());
        return refused ? RenameResult::FolderRefused : RenameResult::Failed;
    }
    // Make the rename itself durable; the new file is in place whatever this answers.
    const int folderFd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return RenameResult::Done;
}

// The room for the new content is reserved first, so a full disk or a size limit fails before a
// byte of the old content changes; then one overwrite from the start, the old tail cut, flushed.
// Only a crash or an I/O error during the overwrite itself can leave a mixed file.
bool OverwriteInPlace(int fd, std::string_view bytes)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    const off_t size = static_cast<off_t>(bytes.size());
    if (size > st.st_size) {
        const int reserved = posix_fallocate(fd, 0, size);
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            return false;
    }
    return WriteAll(fd, bytes, 0) && ftruncate(fd, size) == 0 && fsync(fd) == 0;
}

}  // namespace

ReadResult ReadFileBytes(const std::string& path, std::string& bytes)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadResult::Failed;
    }
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ReadResult::Read;
}

// The folder is locked rather than the file: a rename gives the file a new identity, which a
// lock on the old one would not follow, and a lock file would need a writable folder.
CFileLock::CFileLock(const std::string& path, Mode mode)
{
    const int fd = open(FolderOf(ResolvedTarget(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    int locked = 0;
    do
        locked = flock(fd, mode == Mode::Exclusive ? LOCK_EX : LOCK_SH);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        close(fd);
        return;
    }
    m_handle = fd;
}

CFileLock::~CFileLock()
{
    if (m_handle != kNoHandle)
        close(static_cast<int>(m_handle));  // releases the lock
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes)
{
    const std::string target = ResolvedTarget(path);
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists)
        return ReplaceByRename(target, bytes, nullptr) == RenameResult::Done;
    if (!S_ISREG(st.st_mode))
        return false;
    // A file its owner made read-only stays as it is, whatever the folder would allow; with no
    // write bit at all it is read-only for root too, as the read-only attribute is on Windows.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = false;
    switch (ReplaceByRename(target, bytes, &st)) {
    case RenameResult::Done:
        ok = true;
        break;
    case RenameResult::FolderRefused:
        ok = OverwriteInPlace(fd, bytes);
        break;
    case RenameResult::Failed:
        break;
    }
    close(fd);
    return ok;
}

}  // namespace platform
