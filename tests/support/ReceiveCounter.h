// Counts what a port delivered to its observers, so a test knows that bytes have been handed out.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "serial/AsyncSerialPort.h"

class ReceiveCounter : public ISerialPortObserver {
public:
    void OnOpen(CAsyncSerialPort*) override {}
    void OnClose(CAsyncSerialPort*) override {}
    void OnSend(CAsyncSerialPort*, const uint8_t*, size_t) override {}
    void OnReceive(CAsyncSerialPort*, const uint8_t*, size_t length) override { m_bytes += length; }
    void OnError(CAsyncSerialPort*, const std::string&) override {}

    std::atomic<size_t> m_bytes{0};
};
