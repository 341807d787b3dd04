#include "serial/AsyncSerialPort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/SystemError.h"
#include "platform/Tick.h"
#include "serial/RuntimeException.h"
#include "serial/SendAllowance.h"

CAsyncSerialPort::~CAsyncSerialPort() { Close(); }

void CAsyncSerialPort::OpenDevice(const std::string& path, const platform::LineSettings& settings)
{
    CSerialPort::OpenDevice(path, settings);
    m_sending = false;
    m_writePending = false;
    m_baudRate = settings.baudRate;
    {
        std::lock_guard lock(m_failureMutex);
        m_lineFailure.clear();
    }
    // Only what arrived before: output queued by an earlier opening is still being sent.
    if (const int err = m_device.PurgeInput())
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
    {
        std::lock_guard lock(m_failureMutex);
        m_lineFailure.clear();
    }
    CSerialPort::Close();
}

bool CAsyncSerialPort::Write(const uint8_t* data, size_t length)
{
    if (length > kBlockSize)
        throw CRuntimeException(kTooMuchDataText);
    if (!IsOpen())
        throw CRuntimeException(kPortClosedWriteText);
    if (m_sending)
        throw CRuntimeException(kSendPendingText);

    if (length)
        std::memcpy(m_sendBuffer.data(), data, length);
    m_sending = true;
    ssize_t n = 0;
    {
        std::lock_guard order(m_tapOrder);
        n = m_device.WriteSome(m_sendBuffer.data(), length);
        if (n < 0)
            throw CRuntimeException(static_cast<int>(-n));  // the flag stays set until a reopen
        // The tap learns of a write with its first byte on the line (or at once when it is empty).
        m_tapWriteBegins = n == 0 && length > 0;
        if (!m_tapWriteBegins)
            Tap(LineDirection::Sent, m_sendBuffer.data(), static_cast<size_t>(n), true, length);
    }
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

size_t CAsyncSerialPort::UnsentOfWrite() const { return m_writePending ? m_sendLength - m_sendOffset : 0; }

size_t CAsyncSerialPort::Unsent() const
{
    if (!IsOpen())
        return 0;
    size_t queued = 0;
    if (m_device.OutputQueued(queued) != 0)
        queued = 0;
    return UnsentOfWrite() + queued;
}

std::string CAsyncSerialPort::LineFailure() const
{
    std::lock_guard lock(m_failureMutex);
    return m_lineFailure;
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
        const std::string text = ExceptionText(e);
        {
            std::lock_guard lock(m_failureMutex);
            m_lineFailure = text;
        }
        OnError(text);
    }
    return 0;
}

void CAsyncSerialPort::FinishPendingWrite()
{
    std::unique_lock order(m_tapOrder);
    const ssize_t n = m_device.WriteSome(m_sendBuffer.data() + m_sendOffset, m_sendLength - m_sendOffset);
    if (n < 0)
        throw CRuntimeException(static_cast<int>(-n));
    if (n > 0) {
        Tap(LineDirection::Sent, m_sendBuffer.data() + m_sendOffset, static_cast<size_t>(n), m_tapWriteBegins,
            m_sendLength);
        m_tapWriteBegins = false;
    }
    order.unlock();
    m_sendOffset += static_cast<size_t>(n);
    if (m_sendOffset.load() < m_sendLength)
        return;
    m_writePending = false;
    OnSend(m_sendBuffer.data(), m_sendLength);
    m_sending = false;
}

void CAsyncSerialPort::DrainBeforeStop(uint64_t stopBy)
{
    // A slice of the floor in which the driver's queue did not shrink: the line has stopped.
    size_t before = SIZE_MAX;
    for (;;) {
        size_t queued = 0;
        if (m_device.OutputQueued(queued) != 0 || queued == 0)
            return;  // sent, or a driver that passes bytes on at once (a pty keeps them for its reader)
        const uint64_t now = platform::MonotonicMs();
        if (m_writePending || queued >= before || now >= stopBy)
            break;
        before = queued;
        int error = 0;
        const platform::DrainResult r = m_device.Drain(m_wake, std::min(stopBy, now + CSendAllowance::kFloorMs), error);
        if (r == platform::DrainResult::Sent || r == platform::DrainResult::Failed)
            return;
        if (r == platform::DrainResult::Woken)
            break;
    }
    // Closing a device whose line is held off would wait for the driver's own closing time.
    m_device.DiscardOutput();
}

void CAsyncSerialPort::RunLoop()
{
    size_t filled = 0;
    uint64_t lastByteAt = 0;
    const auto deliver = [&] {
        if (filled > 0)
            OnReceive(m_receiveBuffer.data(), filled);
        filled = 0;
        m_gatheredDueMs = 0;
    };
    // What arrived before the line went away still reaches the observers.
    const auto gone = [&](int error) {
        deliver();
        throw CRuntimeException(error);
    };
    // Once Close asked to stop: the write under way may finish while it keeps moving, within
    // the allowance for what was unsent then.
    bool stopping = false;
    uint64_t stopBy = 0;
    uint64_t movedAt = 0;
    size_t unsentAtMove = 0;
    for (;;) {
        uint64_t now = platform::MonotonicMs();
        int timeout = -1;
        if (filled > 0) {
            const uint64_t quiet = now - lastByteAt;
            timeout = quiet >= kIntervalMs ? 0 : static_cast<int>(kIntervalMs - quiet);
        }
        if (stopping) {
            const uint64_t until = std::min(stopBy, movedAt + CSendAllowance::kFloorMs);
            const int left = until > now ? static_cast<int>(until - now) : 0;
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        const bool wantWrite = m_writePending.load();
        if (wantWrite)
            timeout = timeout < 0 ? kWriteRetryMs : std::min(timeout, kWriteRetryMs);
        const platform::DeviceWait w = platform::WaitForDevice(m_device, wantWrite, m_wake, timeout);
        if (w.error)
            throw CRuntimeException(w.error);
        if (w.woken) {
            m_wake.Clear();
            if (m_stop && !stopping) {
                stopping = true;
                movedAt = platform::MonotonicMs();
                unsentAtMove = UnsentOfWrite();
                stopBy = movedAt + CSendAllowance(m_baudRate).ForBytes(Unsent());
            }
        }
        if (w.readable) {
            std::unique_lock order(m_tapOrder);
            const ssize_t n = m_device.ReadSome(m_receiveBuffer.data() + filled, kBlockSize - filled);
            if (n > 0)
                Tap(LineDirection::Received, m_receiveBuffer.data() + filled, static_cast<size_t>(n));
            order.unlock();
            if (n == 0)
                gone(platform::kErrorGone);  // readable but nothing: the line was hung up
            if (n < 0 && n != -platform::kErrorWouldBlock)
                gone(static_cast<int>(-n));
            if (n > 0) {
                filled += static_cast<size_t>(n);
                lastByteAt = platform::MonotonicMs();
                m_gatheredDueMs = lastByteAt + kIntervalMs;
            }
        } else if (w.hangup) {
            gone(platform::kErrorGone);
        }
        if (wantWrite)
            FinishPendingWrite();
        now = platform::MonotonicMs();
        if (filled == kBlockSize || (filled > 0 && now - lastByteAt >= static_cast<uint64_t>(kIntervalMs)))
            deliver();
        if (stopping) {
            if (const size_t unsent = UnsentOfWrite(); unsent < unsentAtMove) {
                unsentAtMove = unsent;
                movedAt = now;
            }
            if (!m_writePending || now >= stopBy || now - movedAt >= CSendAllowance::kFloorMs) {
                // The block still being gathered is delivered, not dropped.
                deliver();
                DrainBeforeStop(stopBy);
                return;
            }
        }
    }
}
