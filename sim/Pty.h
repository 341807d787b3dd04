// The camera's end of the serial line: a pseudo-terminal master, its slave device set raw.
// camsim holds no slave descriptor of its own: the master's hang-up tells that nobody holds the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace camsim {

class CPty {
public:
    CPty();  // throws std::runtime_error with the failing call's error text
    ~CPty();
    CPty(const CPty&) = delete;
    CPty& operator=(const CPty&) = delete;

    int MasterFd() const { return m_master; }
    const std::string& DevicePath() const { return m_devicePath; }

    struct Look {
        bool hungUp = false;    // no slave descriptor is open
        bool readable = false;  // bytes are waiting, also those a client wrote before it let go
    };
    Look LookAtLine() const;

    // Non-blocking: bytes read, 0 when nothing is waiting, -1 on a real error.
    ssize_t Read(uint8_t* buffer, size_t capacity);
    // Non-blocking: bytes taken, 0 when the line is full.
    ssize_t Write(const uint8_t* data, size_t length);

private:
    int m_master = -1;
    std::string m_devicePath;
};

}  // namespace camsim
