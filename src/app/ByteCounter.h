// Bytes the shared port sent and received, for the status line: counted on whichever thread
// the port reports from, read on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "serial/SerialPortObserver.h"

class CByteCounter final : public ISerialPortObserver {
public:
    void OnSend(CAsyncSerialPort*, const uint8_t*, size_t length) override { m_sent += length; }
    void OnReceive(CAsyncSerialPort*, const uint8_t*, size_t length) override { m_received += length; }

    void Reset()
    {
        m_sent = 0;
        m_received = 0;
    }
    uint64_t Sent() const { return m_sent; }
    uint64_t Received() const { return m_received; }

private:
    std::atomic<uint64_t> m_sent{0};
    std::atomic<uint64_t> m_received{0};
};
