/*
 * Counts the clients on a device from its inotify open and close events. The client count lives on
 * between calls, while the opens and closes cover one call only.
 */
#include "PortWatch.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace camsim {

CPortWatch::CPortWatch(const std::string& devicePath)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    if (::inotify_add_watch(m_fd, devicePath.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

CPortWatch::~CPortWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

CPortWatch::Change CPortWatch::ReadEvents()
{
    Change change;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The descriptor does not block, so an empty queue ends the loop here, as does the -1 of a
        // failed setup.
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event{};
            std::memcpy(&event, buffer + offset, sizeof event);
            if (event.mask & IN_OPEN) {
                ++change.opens;
                ++m_clients;
            }
            if (event.mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                ++change.closes;
                // A descriptor opened before the watch was added was never counted, so its close
                // must not push the count below zero.
                if (m_clients > 0)
                    --m_clients;
            }
            if (event.mask & IN_Q_OVERFLOW)
                m_clients = 0;  // the count is lost; the next close then reads as the last one
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    // A client that came and went between two calls shows as one open, one close and no change in
    // clients.
    change.clients = m_clients;
    return change;
}

}  // namespace camsim
