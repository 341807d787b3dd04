// Counts what a port delivered to its observers, so a test knows that bytes have been handed out.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "serial/AsyncSerialPort.h"

class ReceiveCounter : public ISerialPortObserver {
public:
    void OnReceive(CAsyncSerialPort*, const uint8_t*, size_t length) override { m_bytes += length; }

    std::atomic<size_t> m_bytes{0};
};
