#include "platform/FileAppend.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileAccess.h"

namespace platform {
namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write is carried on: if 60 of 100 bytes went out, the next call sends the last
        // 40.
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<AppendFailure> AppendWhole(const std::string& path, std::string_view bytes, std::string_view leading)
{
    const CFileLock lock(path, CFileLock::Mode::Exclusive);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return AppendFailure{true, std::strerror(errno)};
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    std::optional<AppendFailure> failure;
    const bool atStart = sized && before.st_size == 0;
    if ((atStart && !WriteAll(fd, leading)) || !WriteAll(fd, bytes)) {
        failure = AppendFailure{false, std::strerror(errno)};
        if (sized && ::ftruncate(fd, before.st_size) != 0) {
            // Best effort: the write's own error is the one reported.
        }
    }
    if (::close(fd) != 0 && !failure)
        failure = AppendFailure{false, std::strerror(errno)};
    return failure;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> WriteRefusal(const std::string& path, bool regularOnly)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            return std::strerror(errno);
        // Only creating the file tells whether it can be created (root in /proc cannot); the
        // one made here is removed at once.
        const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (created < 0)
            return errno == EEXIST ? std::nullopt : std::optional<std::string>(std::strerror(errno));
        ::close(created);
        ::unlink(path.c_str());
        return std::nullopt;
    }
    std::optional<std::string> refusal;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        refusal = std::strerror(errno);
    else if (regularOnly && !S_ISREG(st.st_mode))
        refusal = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    else if (S_ISREG(st.st_mode) && ::write(fd, "", 0) != 0)
        refusal = std::strerror(errno);
    ::close(fd);
    return refusal;
}

}  // namespace platform
