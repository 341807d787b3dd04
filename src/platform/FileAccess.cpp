#include "platform/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

namespace {

// The file a symbolic link leads to, so a replacement keeps the link; the path itself when it
// is no link. A link is followed only when it and the file it leads to belong to this user:
// anyone else's could point our writes at a file of theirs choosing (a shell profile). Nothing
// for a link refused, and for a dangling one, which a write would replace by a file.
std::optional<std::string> ResolvedTarget(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    const uid_t user = geteuid();
    if (st.st_uid != user)
        return std::nullopt;
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    struct stat target {};
    if (!real || stat(real.get(), &target) != 0 || target.st_uid != user)
        return std::nullopt;
    return std::string(real.get());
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

// The copies of writers that were killed before their rename: `.NAME.tmp-PID-N` of a process
// that is gone. Called with the folder locked, so a live writer's copy is never taken for one.
void RemoveStaleCopies(const std::string& folder, const std::string& base)
{
    const std::string stem = "." + base + ".tmp-";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(stem))
            continue;
        const std::string_view rest = name.substr(stem.size());
        const size_t dash = rest.find('-');
        const std::string_view digits = rest.substr(0, dash);
        if (dash == std::string_view::npos || digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos ||
            rest.substr(dash + 1).find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
        if (pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

enum class RenameResult { Done, FolderRefused, Failed };

// A full copy beside the target, flushed, then renamed over it; the copy takes the old file's
// owner, group and mode (root writing a user's file leaves it the user's). FolderRefused when
// the folder forbids creating the copy or replacing the target's entry (read-only folder, sticky
// folder), or when the copy cannot keep the old file's owner and group: the file is then
// overwritten in place, which keeps them.
RenameResult ReplaceByRename(const std::string& target, std::string_view bytes, const struct stat* existing)
{
    const size_t slash = target.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = target.substr(prefix.size());
    RemoveStaleCopies(FolderOf(target), base);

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

    if (existing && (existing->st_uid != geteuid() || existing->st_gid != getegid()) &&
        fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        close(fd);
        unlink(temp.c_str());
        return RenameResult::FolderRefused;
    }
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
    const int fd = open(FolderOf(ResolvedTarget(path).value_or(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    const std::optional<std::string> resolved = ResolvedTarget(path);
    if (!resolved)
        return false;
    const std::string& target = *resolved;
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
    case RenameResult::Done: ok = true; break;
    case RenameResult::FolderRefused: ok = OverwriteInPlace(fd, bytes); break;
    case RenameResult::Failed: break;
    }
    close(fd);
    return ok;
}

}  // namespace platform
