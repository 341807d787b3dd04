// The console's shared port: a worker thread keeps a read outstanding, groups what
// arrives into blocks as a 100 ms interval time-out does, and tells the observers.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SerialDevice.h"
#include "serial/LineTap.h"
#include "serial/SerialPort.h"
#include "serial/SerialPortObserver.h"
#include "serial/Thread.h"

class CAsyncSerialPort : public CSerialPort, public CThread {
public:
    static constexpr size_t kBlockSize = 4096;
    // Quiet time after a byte that completes a received block.
    static constexpr int kIntervalMs = 100;
    // A pty frees room for writing without waking a writer that polls for it, so a write
    // under way is retried this often as well.
    static constexpr int kWriteRetryMs = 10;

    CAsyncSerialPort() = default;
    ~CAsyncSerialPort() override;

    using CSerialPort::Open;
    void OpenDevice(const std::string& path, const platform::LineSettings& settings) override;
    // Stops the worker, tells the observers, releases the device. The worker first sends
    // what is still queued, within the line's allowance for it; a line that has stopped
    // taking bytes is cleared, so Close always ends.
    void Close() override;
    // Starts a write of at most 4096 bytes; returns when it has completed or is under way.
    bool Write(const uint8_t* data, size_t length) override;

    // Observers are registered before the port is first opened and never removed.
    void AddObserver(ISerialPortObserver* observer) { m_observers.push_back(observer); }
    // The one listener to the bytes as they move (not owned); set before the port is first opened.
    void SetLineTap(ILineTap* tap) { m_tap = tap; }
    bool IsSending() const { return m_sending.load(); }
    // Bytes of ours not yet sent: the rest of the write under way and what the driver holds.
    size_t Unsent() const;
    uint32_t BaudRate() const { return m_baudRate; }
    // The text of the failure that stopped the worker (the line was lost); empty while the
    // worker runs or the port is closed.
    std::string LineFailure() const;
    // When the received block being gathered reaches the observers (MonotonicMs, the quiet
    // time after its last byte); 0 while none is being gathered.
    uint64_t GatheredDueMs() const { return m_gatheredDueMs.load(); }

protected:
    virtual void OnReceive(const uint8_t* data, size_t length);
    virtual void OnSend(const uint8_t* data, size_t length);
    virtual void OnError(const std::string& text);
    unsigned Run() override;

private:
    void RunLoop();
    void FinishPendingWrite();
    void Tap(LineDirection direction, const uint8_t* data, size_t length, bool writeBegins = false,
             size_t writeLength = 0) const;
    size_t UnsentOfWrite() const;
    void DrainBeforeStop(uint64_t stopBy);

    platform::WakeEvent m_wake;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_sending{false};
    // Set by Write when the driver took only part of a block; the worker sends the rest.
    std::atomic<bool> m_writePending{false};
    std::atomic<uint64_t> m_gatheredDueMs{0};
    size_t m_sendLength = 0;
    bool m_tapWriteBegins = false;  // a write the driver took nothing of at first
    std::atomic<size_t> m_sendOffset{0};
    uint32_t m_baudRate = 9600;
    mutable std::mutex m_failureMutex;
    std::string m_lineFailure;
    std::array<uint8_t, kBlockSize> m_sendBuffer{};
    std::array<uint8_t, kBlockSize> m_receiveBuffer{};
    std::vector<ISerialPortObserver*> m_observers;
    ILineTap* m_tap = nullptr;
    // Held across each transfer and its report to the tap, so the tap hears the line's order:
    // an answer read at once cannot overtake the report of the write that caused it.
    std::mutex m_tapOrder;
};
