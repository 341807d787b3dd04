/*
 * Writes time-stamped lines to a descriptor that is stderr until OpenFile succeeds. Time counts
 * from the construction of the log, not from the opening of the file.
 */
#include "SimLog.h"

#include "Hex.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace camsim {

CSimLog::~CSimLog()
{
    if (m_ownsFd)
        ::close(m_fd);
}

bool CSimLog::OpenFile(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Format("cannot open log file %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The old file is closed only once the new one is open, so a failed call leaves logging as it
    // was. stderr is not owned and stays open.
    if (m_ownsFd)
        ::close(m_fd);
    m_fd = fd;
    m_ownsFd = true;
    return true;
}

void CSimLog::Line(std::string_view text)
{
    const auto elapsed = std::chrono::duration_cast<Millis>(SimClock::now() - m_start).count();
    // 12045 ms gives "[12.045] "; the padding keeps the milliseconds three digits wide.
    std::string line =
        Format("[%lld.%03lld] ", static_cast<long long>(elapsed / 1000), static_cast<long long>(elapsed % 1000));
    line.append(text);
    line += '\n';
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // a log that cannot be written must not stop the camera
        done += static_cast<size_t>(n);
    }
}

}  // namespace camsim
