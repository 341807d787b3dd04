#include "camera/MorvenMsgHandle.h"

#include <algorithm>
#include <cstring>

#include "platform/MessagePump.h"
#include "serial/AsyncSerialPort.h"
#include "serial/RuntimeException.h"

namespace {
constexpr uint8_t kSyncByte = 0xBF;
}  // namespace

void CMorvenMsgHandle::Attach(IConsole* console, CAsyncSerialPort* port)
{
    m_pConsole = console;
    m_pPort = port;
    if (port)
        port->AddObserver(this);
}

void CMorvenMsgHandle::OnReceive(CAsyncSerialPort*, const uint8_t* data, size_t length)
{
    AppendReceived(data, length);
}

int CMorvenMsgHandle::StoredLocked() const
{
    return m_wrapped ? m_writePos - m_readPos + kRingSize : m_writePos - m_readPos;
}

void CMorvenMsgHandle::DiscardLocked()
{
    m_readPos = m_writePos;
    m_wrapped = false;
}

void CMorvenMsgHandle::AppendReceived(const uint8_t* data, size_t length)
{
    std::lock_guard lock(m_ringMutex);
    // A block never exceeds the port's read size; a larger one is taken ring by ring so
    // that no copy can run past the end.
    while (length > 0) {
        const int chunk = static_cast<int>(std::min<size_t>(length, kRingSize));
        const bool overrun = StoredLocked() + chunk > kRingSize;
        if (m_writePos + chunk < kRingSize) {
            std::memcpy(m_ring.data() + m_writePos, data, static_cast<size_t>(chunk));
            m_writePos += chunk;
        } else {
            const int head = kRingSize - m_writePos;
            std::memcpy(m_ring.data() + m_writePos, data, static_cast<size_t>(head));
            std::memcpy(m_ring.data(), data + head, static_cast<size_t>(chunk - head));
            m_writePos = m_writePos + chunk - kRingSize;
            m_wrapped = true;
        }
        // Unread bytes were overwritten: what is left is the newest full ring, starting at
        // the oldest surviving byte, so counts never exceed the ring.
        if (overrun) {
            m_readPos = m_writePos;
            m_wrapped = true;
        }
        data += chunk;
        length -= static_cast<size_t>(chunk);
    }
}

int CMorvenMsgHandle::FindFrameHeader(uint8_t byte0, uint8_t byte1)
{
    std::lock_guard lock(m_ringMutex);
    int stored = StoredLocked();
    if (stored == 0)
        return 0;
    while (stored >= 2) {
        if (m_ring[m_readPos] == byte0 && m_ring[(m_readPos + 1) % kRingSize] == byte1)
            return stored;
        if (++m_readPos == kRingSize) {
            m_readPos = 0;
            m_wrapped = false;
        }
        --stored;
    }
    // The last byte may be the first half of a header still on its way.
    return 1;
}

int CMorvenMsgHandle::FindSyncByte()
{
    std::lock_guard lock(m_ringMutex);
    for (int stored = StoredLocked(); stored > 0; --stored) {
        if (m_ring[m_readPos] == kSyncByte)
            return stored;
        if (++m_readPos == kRingSize) {
            m_readPos = 0;
            m_wrapped = false;
        }
    }
    DiscardLocked();
    return 0;
}

int CMorvenMsgHandle::CopyOutCounted(uint8_t* buffer)
{
    std::lock_guard lock(m_ringMutex);
    const int count = std::min(StoredLocked(), kReplySize);
    for (int i = 0; i < count; ++i)
        buffer[i] = m_ring[(m_readPos + i) % kRingSize];
    DiscardLocked();
    return count;
}

void CMorvenMsgHandle::CopyOut(uint8_t* buffer) { CopyOutCounted(buffer); }

int CMorvenMsgHandle::PeekStored(int offset, int length, uint8_t* out)
{
    std::lock_guard lock(m_ringMutex);
    const int count = std::clamp(StoredLocked() - offset, 0, length);
    for (int i = 0; i < count; ++i)
        out[i] = m_ring[(m_readPos + offset + i) % kRingSize];
    return count;
}

void CMorvenMsgHandle::ResetRing()
{
    std::lock_guard lock(m_ringMutex);
    m_readPos = 0;
    m_writePos = 0;
    m_wrapped = false;
}

bool CMorvenMsgHandle::RingEmpty()
{
    std::lock_guard lock(m_ringMutex);
    return StoredLocked() == 0;
}

int CMorvenMsgHandle::AwaitReply(uint8_t byte0, uint8_t byte1, int maxPolls, uint8_t* reply,
                                 const RequiredLength& required)
{
    std::memset(reply, 0, kReplySize);
    PumpMessages(50);
    for (int poll = 0; poll < maxPolls; ++poll) {
        PumpMessages(10);
        const int stored = FindFrameHeader(byte0, byte1);
        if (stored >= required(stored))
            break;
    }
    return CopyOutCounted(reply);
}

void CMorvenMsgHandle::WaitForReply(uint8_t byte0, uint8_t byte1, int minLength, int maxPolls, uint8_t* reply)
{
    AwaitReply(byte0, byte1, maxPolls, reply, [minLength](int) { return minLength; });
}

void CMorvenMsgHandle::Send(const uint8_t* data, size_t length)
{
    if (!m_pPort)
        throw CRuntimeException(std::string("SerialPort is closed, write data fail"));
    m_pPort->Write(data, length);
}
