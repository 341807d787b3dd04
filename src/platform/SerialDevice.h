// A serial device, exclusive, raw and non-blocking: on termios (configured through termios2
// so that any baud rate the driver accepts works) or on a Win32 COM port with overlapped I/O.
// Failures are returned as the system's codes (errno, GetLastError; see SystemError.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

#include "platform/LineSettings.h"

namespace platform {

#ifdef _WIN32
// The DCB fields that line settings touch, free of <windows.h>.
struct DcbFields {
    uint32_t baudRate = 0;
    uint8_t byteSize = 0;
    uint8_t parity = 0;
    uint8_t stopBits = 0;
    bool outxCtsFlow = false;
    bool outxDsrFlow = false;
    bool dsrSensitivity = false;
    bool outX = false;
    bool inX = false;
    uint8_t dtrControl = 0;
    uint8_t rtsControl = 0;
    char xonChar = 0;
    char xoffChar = 0;
    uint16_t xonLim = 0;
    uint16_t xoffLim = 0;
};
using DeviceFields = DcbFields;
#else
// The fields of the kernel's termios2 that line settings touch, free of <asm/termbits.h>.
struct TermiosFields {
    uint32_t iflag = 0;
    uint32_t oflag = 0;
    uint32_t cflag = 0;
    uint32_t lflag = 0;
    uint8_t vstart = 0;
    uint8_t vstop = 0;
    uint32_t ispeed = 0;
    uint32_t ospeed = 0;
};

// Raw mode plus the line settings, applied to fields read from the driver. Codes outside
// their tables leave the driver's values. Returns 0 or EINVAL (data bits outside 5..8, baud 0).
int ComposeLineSettings(TermiosFields& fields, const LineSettings& settings);

// The termios2 speed selector that ComposeLineSettings writes into the baud bits of cflag.
extern const uint32_t kBaudMask;
extern const uint32_t kBaudOther;
using DeviceFields = TermiosFields;
#endif

// How a wait for the output queue to empty ended.
enum class DrainResult { Sent, TimedOut, Woken, Failed };

struct DeviceWait;
class WakeEvent;

class SerialDevice {
public:
#ifdef _WIN32
    SerialDevice();
#else
    SerialDevice() = default;
#endif
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // 0, or a code: kErrorNotSerial for a path that is not a serial device, kErrorBusy when
    // another holder has it.
    int Open(const std::string& path);
    int Configure(const LineSettings& settings);
    int ReadFields(DeviceFields& fields) const;
    // Drops what arrived and was not read. Output stays: it is ours, and on a pty dropping
    // it would take what the far end has not read yet.
    int PurgeInput();
    // Drops what is queued for output; only for a line that has stopped taking it.
    int DiscardOutput();
    // Bytes the driver holds and has not sent yet; 0 where it does not count them (a pty).
    int OutputQueued(size_t& count) const;
    // Waits until the driver has sent what it holds, `deadlineMs` (MonotonicMs) has come or
    // `wake` is signalled; `error` is set with Failed.
    DrainResult Drain(const WakeEvent& wake, uint64_t deadlineMs, int& error) const;
    void Close();

    // Non-blocking transfers: bytes moved or -code. A read gives -kErrorWouldBlock when nothing
    // is there and 0 when the line has gone; a write gives 0 when the driver takes nothing now.
    ssize_t ReadSome(uint8_t* buffer, size_t capacity);
    ssize_t WriteSome(const uint8_t* data, size_t length);

#ifdef _WIN32
    bool IsOpen() const;

private:
    friend DeviceWait WaitForDevice(const SerialDevice&, bool, const WakeEvent&, int);
    struct Overlapped;
    std::unique_ptr<Overlapped> m_io;
#else
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
#endif
};

// An event another thread can signal to interrupt a wait at once.
class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void Signal();
    void Clear();
    // Waits at most `timeoutMs` for a Signal: 1 when it came, 0 when not, -1 (error set) when
    // the wait failed.
    int Wait(int timeoutMs, int& error) const;
#ifdef _WIN32
    void* Handle() const { return m_event; }

private:
    void* m_event = nullptr;
#else
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
#endif
};

struct DeviceWait {
    bool readable = false;
    bool writable = false;
    bool woken = false;
    bool hangup = false;  // the device has gone (POLLHUP/POLLERR, a failed read on Windows)
    int error = 0;        // the wait itself failed
};

// Waits for input (and output room when `wantWrite`), a wake-up or `timeoutMs` (-1 forever).
DeviceWait WaitForDevice(const SerialDevice& device, bool wantWrite, const WakeEvent& wake, int timeoutMs);

}  // namespace platform
