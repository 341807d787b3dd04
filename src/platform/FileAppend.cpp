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

bool MayWriteFile(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool MayCreateIn(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace platform
