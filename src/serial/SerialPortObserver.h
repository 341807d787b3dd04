// What a port tells its observers, in slot order. Every call names the reporting port.
// OnReceive and most OnSend/OnError calls come on the port's worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CAsyncSerialPort;

class ISerialPortObserver {
public:
    virtual ~ISerialPortObserver() = default;
    virtual void OnOpen(CAsyncSerialPort* port) = 0;
    virtual void OnClose(CAsyncSerialPort* port) = 0;
    virtual void OnSend(CAsyncSerialPort* port, const uint8_t* data, size_t length) = 0;
    // `data` is valid only during the call.
    virtual void OnReceive(CAsyncSerialPort* port, const uint8_t* data, size_t length) = 0;
    virtual void OnError(CAsyncSerialPort* port, const std::string& text) = 0;
};
