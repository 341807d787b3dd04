// One serial port opened by its COM number (through the port directory) or by path,
// with its line settings. Failures are raised as CRuntimeException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/SerialDevice.h"

class CSerialPort {
public:
    CSerialPort() = default;
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens COM<portNumber> of the port directory; every device is opened non-blocking.
    virtual void Open(int portNumber, const platform::LineSettings& settings);
    // Opens a device by its path (tools and tests). Closes an open port first.
    virtual void OpenDevice(const std::string& path, const platform::LineSettings& settings);
    virtual void Close();
    // Writes what the driver takes now.
    virtual bool Write(const uint8_t* data, size_t length);

    bool IsOpen() const { return m_device.IsOpen(); }
    const std::string& DevicePath() const { return m_devicePath; }
    // The settings of the last open, as asked for (a pty keeps fewer of them).
    const platform::LineSettings& Settings() const { return m_settings; }
    intptr_t NativeHandle() const { return m_device.NativeHandle(); }

protected:
    platform::SerialDevice m_device;

private:
    std::string m_devicePath;
    platform::LineSettings m_settings;
};
