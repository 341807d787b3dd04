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
    // No-op defaults: most observers want only one or two of these.
    virtual void OnOpen(CAsyncSerialPort*) {}
    virtual void OnClose(CAsyncSerialPort*) {}
    virtual void OnSend(CAsyncSerialPort*, const uint8_t*, size_t) {}
    // `data` is valid only during the call.
    virtual void OnReceive(CAsyncSerialPort*, const uint8_t*, size_t) {}
    virtual void OnError(CAsyncSerialPort*, const std::string&) {}
};
