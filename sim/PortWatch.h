// Notices when clients open and close the slave device, through inotify on the device node.
// The master cannot tell, because camsim holds a slave descriptor of its own.
#pragma once

#include <string>

namespace camsim {

class CPortWatch {
public:
    explicit CPortWatch(const std::string& devicePath);
    ~CPortWatch();
    CPortWatch(const CPortWatch&) = delete;
    CPortWatch& operator=(const CPortWatch&) = delete;

    // -1 when inotify is not available; then no open or close is ever reported.
    int Fd() const { return m_fd; }

    struct Change {
        int opens = 0;
        int closes = 0;
        int clients = 0;  // open descriptors of others after the events read
    };
    Change ReadEvents();

private:
    int m_fd = -1;
    int m_clients = 0;
};

}  // namespace camsim
