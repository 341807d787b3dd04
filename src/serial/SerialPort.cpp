#include "serial/SerialPort.h"

#include "platform/DeviceAccess.h"
#include "platform/PortDirectory.h"
#include "platform/SystemError.h"
#include "serial/RuntimeException.h"

// A derived class's Close can no longer run from here, so CAsyncSerialPort calls it in its own
// destructor, while its worker can still be stopped.
CSerialPort::~CSerialPort() { m_device.Close(); }

void CSerialPort::Open(int portNumber, const platform::LineSettings& settings)
{
    Close();
    if (portNumber < 1 || portNumber > 256)
        throw CRuntimeException("串口号 COM" + std::to_string(portNumber) + " 无效（有效范围为 1 到 256）");
    const platform::PortDirectory directory;
    const auto device = directory.DeviceFor(portNumber);
    if (!device) {
        const std::string refusal = directory.FolderRefusal();
        throw CRuntimeException("串口 COM" + std::to_string(portNumber) + " 不存在" +
                                (refusal.empty() ? std::string() : "（" + refusal + "）"));
    }
    OpenDevice(*device, settings);
}

void CSerialPort::OpenDevice(const std::string& path, const platform::LineSettings& settings)
{
    // Reaches the derived Close, so a running worker is stopped before its device is replaced.
    Close();
    if (const int err = m_device.Open(path)) {
        if (err == platform::kErrorNotSerial)
            throw CRuntimeException(path + " 不是串口设备");
        if (err == platform::kErrorBusy)
            throw CRuntimeException("串口 " + path + " 已被其他程序占用");
        if (err == platform::kErrorAccessDenied)
            throw CRuntimeException(platform::AccessDeniedText(path));
        throw CRuntimeException(err);
    }
    // Recorded once the device is open and before it is configured, so both describe this device
    // even when Configure fails.
    m_devicePath = path;
    m_settings = settings;
    // A failure from here on leaves the device open, as the next Open or Close releases it.
    if (const int err = m_device.Configure(settings))
        throw CRuntimeException(err);
}

void CSerialPort::Close() { m_device.Close(); }

bool CSerialPort::Write(const uint8_t* data, size_t length)
{
    const ssize_t n = m_device.WriteSome(data, length);
    if (n < 0)
        throw CRuntimeException(static_cast<int>(-n));
    return true;
}
