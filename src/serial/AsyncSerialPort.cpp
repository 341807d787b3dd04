#include "serial/AsyncSerialPort.h"

#include <cerrno>
#include <cstring>

#include "platform/Tick.h"
#include "serial/RuntimeException.h"

CAsyncSerialPort::~CAsyncSerialPort() { Close(); }

void CAsyncSerialPort::OpenDevice(const std::string& path, const platform::LineSettings& settings)
{
    CSerialPort::OpenDevice(path, settings);
    m_sending = false;
    m_writePending = false;
    if (const int err = m_device.Purge())
        throw CRuntimeException(err);
    m_stop = false;
    m_wake.Clear();
    if (m_tap)
        m_tap->OnLineOpened(path, settings, LineStamp::Now());
    Start();
    // Raising the worker's priority needs privileges a technician's account lacks; the
    // observers' copies are short enough that the normal priority keeps up.
    for (ISerialPortObserver* o : m_observers)
        o->OnOpen(this);
}

void CAsyncSerialPort::Close()
{
    if (IsOpen()) {
        if (IsHeld()) {
            m_stop = true;
            m_wake.Signal();
            Join();
            m_stop = false;
            m_wake.Clear();
        }
        if (m_tap)
            m_tap->OnLineClosed(LineStamp::Now());
        for (ISerialPortObserver* o : m_observers)
            o->OnClose(this);
    }
    CSerialPort::Close();
}

bool CAsyncSerialPort::Write(const uint8_t* data, size_t length)
{
    if (length > kBlockSize)
        throw CRuntimeException(std::string("Too much data to write"));
    if (!IsOpen())
        throw CRuntimeException(std::string("SerialPort is closed, write data fail"));
    if (m_sending)
        throw CRuntimeException(std::string("Send not completed, write data fail"));

    if (length)
        std::memcpy(m_sendBuffer.data(), data, length);
    m_sending = true;
    const ssize_t n = m_device.WriteSome(m_sendBuffer.data(), length);
    if (n < 0)
        throw CRuntimeException(static_cast<int>(-n));  // the flag stays set until a reopen
    // The tap learns of a write with its first byte on the line (or at once when it is empty).
    m_tapWriteBegins = n == 0 && length > 0;
    if (!m_tapWriteBegins)
        Tap(LineDirection::Sent, m_sendBuffer.data(), static_cast<size_t>(n), true, length);
    if (static_cast<size_t>(n) == length) {
        OnSend(m_sendBuffer.data(), length);
        m_sending = false;
        return true;
    }
    m_sendLength = length;
    m_sendOffset = static_cast<size_t>(n);
    m_writePending = true;
    m_wake.Signal();
    return true;
}

void CAsyncSerialPort::OnReceive(const uint8_t* data, size_t length)
{
    for (ISerialPortObserver* o : m_observers) {
        try {
            o->OnReceive(this, data, length);
        } catch (const CRuntimeException& e) {
            OnError(ExceptionText(e));
            return;
        }
    }
}

void CAsyncSerialPort::OnSend(const uint8_t* data, size_t length)
{
    for (ISerialPortObserver* o : m_observers)
        o->OnSend(this, data, length);
}

void CAsyncSerialPort::OnError(const std::string& text)
{
    for (ISerialPortObserver* o : m_observers)
        o->OnError(this, text);
}

void CAsyncSerialPort::Tap(LineDirection direction, const uint8_t* data, size_t length, bool writeBegins,
                           size_t writeLength) const
{
    if (m_tap && (length > 0 || writeBegins))
        m_tap->OnLineBytes({direction, data, length, LineStamp::Now(), writeBegins, writeLength});
}

unsigned CAsyncSerialPort::Run()
{
    try {
        RunLoop();
    } catch (const CRuntimeException& e) {
        // The device stays open but nothing more is read until the port is reopened.
        OnError(ExceptionText(e));
    }
    return 0;
}

void CAsyncSerialPort::FinishPendingWrite()
{
    const ssize_t n = m_device.WriteSome(m_sendBuffer.data() + m_sendOffset, m_sendLength - m_sendOffset);
    if (n < 0)
        throw CRuntimeException(static_cast<int>(-n));
    if (n > 0) {
        Tap(LineDirection::Sent, m_sendBuffer.data() + m_sendOffset, static_cast<size_t>(n), m_tapWriteBegins,
            m_sendLength);
        m_tapWriteBegins = false;
    }
    m_sendOffset += static_cast<size_t>(n);
    if (m_sendOffset < m_sendLength)
        return;
    m_writePending = false;
    OnSend(m_sendBuffer.data(), m_sendLength);
    m_sending = false;
}

void CAsyncSerialPort::RunLoop()
{
    size_t filled = 0;
    uint64_t lastByteAt = 0;
    const auto deliver = [&] {
        if (filled > 0)
            OnReceive(m_receiveBuffer.data(), filled);
        filled = 0;
    };
    // What arrived before the line went away still reaches the observers.
    const auto gone = [&](int error) {
        deliver();
        throw CRuntimeException(error);
    };
    for (;;) {
        int timeout = -1;
        if (filled > 0) {
            const uint64_t quiet = platform::MonotonicMs() - lastByteAt;
            timeout = quiet >= kIntervalMs ? 0 : static_cast<int>(kIntervalMs - quiet);
        }
        const bool wantWrite = m_writePending.load();
        const platform::DeviceWait w = platform::WaitForDevice(m_device, wantWrite, m_wake, timeout);
        if (w.error)
            throw CRuntimeException(w.error);
        if (w.woken) {
            m_wake.Clear();
            if (m_stop)
                return;
        }
        if (w.readable) {
            const ssize_t n = m_device.ReadSome(m_receiveBuffer.data() + filled, kBlockSize - filled);
            if (n == 0)
                gone(EIO);  // readable but nothing: the line was hung up
            if (n < 0 && n != -EAGAIN)
                gone(static_cast<int>(-n));
            if (n > 0) {
                Tap(LineDirection::Received, m_receiveBuffer.data() + filled, static_cast<size_t>(n));
                filled += static_cast<size_t>(n);
                lastByteAt = platform::MonotonicMs();
            }
        } else if (w.hangup) {
            gone(EIO);
        }
        if (wantWrite && w.writable)
            FinishPendingWrite();
        if (filled == kBlockSize ||
            (filled > 0 && platform::MonotonicMs() - lastByteAt >= static_cast<uint64_t>(kIntervalMs)))
            deliver();
    }
}
