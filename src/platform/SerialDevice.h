// A serial device, exclusive, raw and non-blocking, the same on every system: each back end
// (SerialDevice<System>.cpp) keeps its handles out of this header. Failures are returned as
// the system's codes (see SystemError.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

#include "platform/LineSettings.h"

namespace platform {

// How a wait for the output queue to empty ended.
enum class DrainResult { Sent, TimedOut, Woken, Failed };

struct DeviceWait;
class WakeEvent;

class SerialDevice {
public:
    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // 0, or a code: kErrorNotSerial for a path that is not a serial device, kErrorBusy when
    // another holder has it.
    int Open(const std::string& path);
    int Configure(const LineSettings& settings);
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

    bool IsOpen() const;
    // The system's handle of the device (a descriptor, a HANDLE), -1 while closed: for tests
    // and diagnostics that read the driver's state beside it.
    intptr_t NativeHandle() const;

private:
    friend DeviceWait WaitForDevice(const SerialDevice&, bool, const WakeEvent&, int);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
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

private:
    friend DeviceWait WaitForDevice(const SerialDevice&, bool, const WakeEvent&, int);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

struct DeviceWait {
    bool readable = false;
    bool writable = false;
    bool woken = false;
    bool hangup = false;  // the device has gone (hung up, or its pending read failed)
    int error = 0;        // the wait itself failed
};

// Waits for input (and output room when `wantWrite`), a wake-up or `timeoutMs` (-1 forever).
DeviceWait WaitForDevice(const SerialDevice& device, bool wantWrite, const WakeEvent& wake, int timeoutMs);

}  // namespace platform
