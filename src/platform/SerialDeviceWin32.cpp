// The Win32 serial device keeps the readiness model of the termios one, which the shared
// worker relies on: an overlapped one-byte read stands for poll()'s POLLIN, and ReadSome then
// takes that byte and whatever the driver has queued behind it; a write is handed to the
// driver whole and counts as taken, as write() to a tty does.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/SerialDcb.h"
#include "platform/SerialDevice.h"
#include "platform/SystemError.h"
#include "platform/Win32Text.h"

namespace platform {

struct SerialDevice::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE holder = nullptr;  // the port's named claim, see ClaimPort
    OVERLAPPED read{};
    OVERLAPPED write{};
    bool readPending = false;
    // The one-byte read completed and its byte waits for ReadSome.
    bool byteReady = false;
    // The one-byte read failed: the next ReadSome reports this code.
    DWORD readError = 0;
    uint8_t byte = 0;
    bool writePending = false;
    // A write that was under way failed: the next WriteSome reports this code.
    DWORD writeError = 0;
    std::vector<uint8_t> writeBuffer;

    Impl()
    {
        read.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        write.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~Impl()
    {
        ::CloseHandle(read.hEvent);
        ::CloseHandle(write.hEvent);
        if (holder)
            ::CloseHandle(holder);
    }

    // Starts the one-byte read unless one is under way or its result is still unread.
    void ArmRead()
    {
        if (readPending || byteReady || readError)
            return;
        ::ResetEvent(read.hEvent);
        DWORD n = 0;
        if (::ReadFile(handle, &byte, 1, &n, &read)) {
            Completed(n);
            return;
        }
        const DWORD err = ::GetLastError();
        if (err == ERROR_IO_PENDING)
            readPending = true;
        else
            readError = err;
    }

    // Takes the one-byte read's result if it has come (or, with `wait`, once it comes).
    void CollectRead(bool wait)
    {
        if (!readPending)
            return;
        DWORD n = 0;
        if (::GetOverlappedResult(handle, &read, &n, wait)) {
            readPending = false;
            Completed(n);
            return;
        }
        const DWORD err = ::GetLastError();
        if (err == ERROR_IO_INCOMPLETE)
            return;
        readPending = false;
        readError = err;
    }

    // Reads wait without a time-out, so one that ends empty means the line has gone.
    void Completed(DWORD n)
    {
        byteReady = n == 1;
        if (n == 0)
            readError = static_cast<DWORD>(kErrorGone);
    }

    // Takes the result of a write under way; false while it still is.
    bool CollectWrite(bool wait)
    {
        if (!writePending)
            return true;
        DWORD n = 0;
        if (::GetOverlappedResult(handle, &write, &n, wait)) {
            writePending = false;
            return true;
        }
        const DWORD err = ::GetLastError();
        if (err == ERROR_IO_INCOMPLETE)
            return false;
        writePending = false;
        writeError = err;
        return true;
    }
};

namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

// Share mode 0 keeps a port to one holder on Windows, but Wine does not apply share modes to
// devices. A named object per port, which the system drops with its last handle (even when a
// program dies), refuses a second holder there too. False when another holder has it; a name
// the system refuses leaves the share mode alone on guard.
bool ClaimPort(const std::string& path, HANDLE& claim)
{
    std::wstring name = L"Global\\MorvenSerialPort-" + Widen(path);
    for (size_t i = std::wstring(L"Global\\").size(); i < name.size(); ++i)
        name[i] = name[i] == L'\\' ? L'/' : static_cast<wchar_t>(::towupper(name[i]));
    claim = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (claim && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(claim);
        claim = nullptr;
        return false;
    }
    return true;
}

}  // namespace

int ComposeLineSettings(DCB& dcb, const LineSettings& s)
{
    if (s.dataBits < 5 || s.dataBits > 8 || s.baudRate == 0)
        return ERROR_INVALID_PARAMETER;
    dcb.BaudRate = s.baudRate;
    dcb.ByteSize = static_cast<BYTE>(s.dataBits);

    static constexpr BYTE kParities[] = {EVENPARITY, MARKPARITY, NOPARITY, ODDPARITY, SPACEPARITY};
    if (s.parity >= 0 && s.parity <= 4)
        dcb.Parity = kParities[s.parity];
    static constexpr BYTE kStopBits[] = {ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS};
    if (s.stopBits >= 0 && s.stopBits <= 2)
        dcb.StopBits = kStopBits[s.stopBits];

    dcb.fDsrSensitivity = FALSE;
    if (s.flowControl < 0 || s.flowControl > 5)
        return 0;
    dcb.fOutxCtsFlow = s.flowControl == 1 || s.flowControl == 2;
    dcb.fOutxDsrFlow = s.flowControl == 3 || s.flowControl == 4;
    dcb.fOutX = dcb.fInX = s.flowControl == 5;
    if (s.flowControl == 1 || s.flowControl == 3)
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    if (s.flowControl == 2 || s.flowControl == 4)
        dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    if (s.flowControl == 5) {
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        dcb.XonLim = 100;
        dcb.XoffLim = 100;
    }
    return 0;
}

SerialDevice::SerialDevice() = default;

SerialDevice::~SerialDevice() { Close(); }

bool SerialDevice::IsOpen() const { return m_impl && m_impl->handle != INVALID_HANDLE_VALUE; }

intptr_t SerialDevice::NativeHandle() const { return IsOpen() ? reinterpret_cast<intptr_t>(m_impl->handle) : -1; }

int SerialDevice::Open(const std::string& path)
{
    Close();
    // Share mode 0: the port is ours alone, and another program's open of it fails.
    const HANDLE h = ::CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION ? kErrorBusy : static_cast<int>(err);
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (::GetFileType(h) != FILE_TYPE_CHAR) {
        ::CloseHandle(h);
        return kErrorNotSerial;
    }
    // A character device whose state cannot be read is a port with a fault of its own (Wine,
    // for one, cannot read a tty that a Linux program left at a custom baud rate).
    if (!::GetCommState(h, &dcb)) {
        const int err = LastError();
        ::CloseHandle(h);
        return err;
    }
    HANDLE claim = nullptr;
    if (!ClaimPort(path, claim)) {
        ::CloseHandle(h);
        return kErrorBusy;
    }
    // Reads wait for their byte however long it takes: the worker above groups the bytes
    // into blocks by the 100 ms quiet time itself, as on every system.
    COMMTIMEOUTS timeouts{};
    if (!::SetupComm(h, 4096, 4096) || !::SetCommTimeouts(h, &timeouts)) {
        const int err = LastError();
        if (claim)
            ::CloseHandle(claim);
        ::CloseHandle(h);
        return err;
    }
    m_impl = std::make_unique<Impl>();
    m_impl->handle = h;
    m_impl->holder = claim;
    return 0;
}

int SerialDevice::Configure(const LineSettings& settings)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(m_impl->handle, &dcb))
        return LastError();
    if (const int err = ComposeLineSettings(dcb, settings))
        return err;
    return ::SetCommState(m_impl->handle, &dcb) ? 0 : LastError();
}

int SerialDevice::PurgeInput()
{
    Impl& io = *m_impl;
    if (!::PurgeComm(io.handle, PURGE_RXABORT | PURGE_RXCLEAR))
        return LastError();
    // The purge aborted the read under way: nothing of it counts.
    io.CollectRead(true);
    io.byteReady = false;
    io.readError = 0;
    return 0;
}

int SerialDevice::DiscardOutput()
{
    Impl& io = *m_impl;
    if (!::PurgeComm(io.handle, PURGE_TXABORT | PURGE_TXCLEAR))
        return LastError();
    io.CollectWrite(true);
    io.writeError = 0;
    return 0;
}

int SerialDevice::OutputQueued(size_t& count) const
{
    Impl& io = *m_impl;
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(io.handle, &errors, &status))
        return LastError();
    count = status.cbOutQue;
    // A driver that does not count its queue (Wine on a pty) still has our write under way.
    if (count == 0 && io.writePending && !HasOverlappedIoCompleted(&io.write))
        count = io.writeBuffer.size();
    return 0;
}

void SerialDevice::Close()
{
    if (!IsOpen())
        return;
    // The worker has sent what it could before it stopped; what is still under way goes.
    Impl& io = *m_impl;
    if (io.writePending)
        ::CancelIoEx(io.handle, &io.write);
    io.CollectWrite(true);
    if (io.readPending)
        ::CancelIoEx(io.handle, &io.read);
    io.CollectRead(true);
    ::CloseHandle(io.handle);
    m_impl.reset();
}

ssize_t SerialDevice::ReadSome(uint8_t* buffer, size_t capacity)
{
    Impl& io = *m_impl;
    io.CollectRead(false);
    if (io.readError) {
        const DWORD err = io.readError;
        io.readError = 0;
        return -static_cast<ssize_t>(err);
    }
    if (!io.byteReady || capacity == 0)
        return -kErrorWouldBlock;
    io.byteReady = false;
    buffer[0] = io.byte;
    size_t taken = 1;

    DWORD errors = 0;
    COMSTAT status{};
    if (::ClearCommError(io.handle, &errors, &status) && status.cbInQue > 0 && capacity > 1) {
        // The queued bytes are there already, so this read completes at once.
        const DWORD want = static_cast<DWORD>(std::min<size_t>(status.cbInQue, capacity - 1));
        OVERLAPPED rest{};
        rest.hEvent = io.read.hEvent;
        ::ResetEvent(rest.hEvent);
        DWORD n = 0;
        if (!::ReadFile(io.handle, buffer + 1, want, &n, &rest)) {
            if (::GetLastError() != ERROR_IO_PENDING || !::GetOverlappedResult(io.handle, &rest, &n, TRUE))
                return taken;  // the failure shows on the next read
        }
        taken += n;
    }
    return static_cast<ssize_t>(taken);
}

ssize_t SerialDevice::WriteSome(const uint8_t* data, size_t length)
{
    Impl& io = *m_impl;
    if (!io.CollectWrite(false))
        return 0;
    if (io.writeError) {
        const DWORD err = io.writeError;
        io.writeError = 0;
        return -static_cast<ssize_t>(err);
    }
    if (length == 0)
        return 0;
    io.writeBuffer.assign(data, data + length);
    ::ResetEvent(io.write.hEvent);
    DWORD n = 0;
    if (::WriteFile(io.handle, io.writeBuffer.data(), static_cast<DWORD>(length), &n, &io.write))
        return static_cast<ssize_t>(n);
    const DWORD err = ::GetLastError();
    if (err != ERROR_IO_PENDING)
        return -static_cast<ssize_t>(err);
    io.writePending = true;
    return static_cast<ssize_t>(length);
}

struct WakeEvent::Impl {
    HANDLE event = nullptr;
};

WakeEvent::WakeEvent() : m_impl(std::make_unique<Impl>(Impl{::CreateEventW(nullptr, TRUE, FALSE, nullptr)})) {}

WakeEvent::~WakeEvent()
{
    if (m_impl->event)
        ::CloseHandle(m_impl->event);
}

void WakeEvent::Signal() { ::SetEvent(m_impl->event); }

void WakeEvent::Clear() { ::ResetEvent(m_impl->event); }

int WakeEvent::Wait(int timeoutMs, int& error) const
{
    const DWORD r = ::WaitForSingleObject(m_impl->event, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    if (r == WAIT_FAILED) {
        error = LastError();
        return -1;
    }
    return r == WAIT_OBJECT_0 ? 1 : 0;
}

DeviceWait WaitForDevice(const SerialDevice& device, bool wantWrite, const WakeEvent& wake, int timeoutMs)
{
    SerialDevice::Impl& io = *device.m_impl;
    DeviceWait result;
    io.ArmRead();
    HANDLE handles[3] = {wake.m_impl->event};
    DWORD count = 1;
    if (io.readPending)
        handles[count++] = io.read.hEvent;
    if (wantWrite && io.writePending)
        handles[count++] = io.write.hEvent;
    // Something to report already: look, but do not wait.
    const bool ready = io.byteReady || io.readError || (wantWrite && !io.writePending);
    const DWORD wait = ready || timeoutMs == 0 ? 0 : timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    const DWORD r = ::WaitForMultipleObjects(count, handles, FALSE, wait);
    if (r == WAIT_FAILED) {
        result.error = static_cast<int>(::GetLastError());
        return result;
    }
    result.woken = ::WaitForSingleObject(wake.m_impl->event, 0) == WAIT_OBJECT_0;
    io.CollectRead(false);
    result.readable = io.byteReady || io.readError;
    if (wantWrite)
        result.writable = io.CollectWrite(false);
    return result;
}

}  // namespace platform
