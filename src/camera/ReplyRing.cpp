#include "camera/ReplyRing.h"

#include <algorithm>
#include <cstring>

int CReplyRing::StoredLocked() const { return m_wrapped ? m_writePos - m_readPos + kSize : m_writePos - m_readPos; }

void CReplyRing::DiscardLocked()
{
    m_readPos = m_writePos;
    m_wrapped = false;
}

void CReplyRing::AdvanceLocked()
{
    if (++m_readPos == kSize) {
        m_readPos = 0;
        m_wrapped = false;
    }
}

void CReplyRing::Append(const uint8_t* data, size_t length)
{
    std::lock_guard lock(m_mutex);
    // A block never exceeds the port's read size; a larger one is taken ring by ring so
    // that no copy can run past the end.
    while (length > 0) {
        const int chunk = static_cast<int>(std::min<size_t>(length, kSize));
        const bool overrun = StoredLocked() + chunk > kSize;
        if (m_writePos + chunk < kSize) {
            std::memcpy(m_bytes.data() + m_writePos, data, static_cast<size_t>(chunk));
            m_writePos += chunk;
        } else {
            const int head = kSize - m_writePos;
            std::memcpy(m_bytes.data() + m_writePos, data, static_cast<size_t>(head));
            std::memcpy(m_bytes.data(), data + head, static_cast<size_t>(chunk - head));
            m_writePos = m_writePos + chunk - kSize;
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

int CReplyRing::FindFrameHeader(uint8_t byte0, uint8_t byte1)
{
    std::lock_guard lock(m_mutex);
    int stored = StoredLocked();
    if (stored == 0)
        return 0;
    while (stored >= 2) {
        if (m_bytes[m_readPos] == byte0 && m_bytes[(m_readPos + 1) % kSize] == byte1)
            return stored;
        AdvanceLocked();
        --stored;
    }
    // The last byte may be the first half of a header still on its way.
    return 1;
}

int CReplyRing::FindSync(uint8_t sync)
{
    std::lock_guard lock(m_mutex);
    for (int stored = StoredLocked(); stored > 0; --stored) {
        if (m_bytes[m_readPos] == sync)
            return stored;
        AdvanceLocked();
    }
    DiscardLocked();
    return 0;
}

int CReplyRing::CopyOut(uint8_t* buffer)
{
    std::lock_guard lock(m_mutex);
    const int count = std::min(StoredLocked(), kCopySize);
    for (int i = 0; i < count; ++i)
        buffer[i] = m_bytes[(m_readPos + i) % kSize];
    DiscardLocked();
    return count;
}

int CReplyRing::Peek(int offset, int length, uint8_t* out) const
{
    std::lock_guard lock(m_mutex);
    const int count = std::clamp(StoredLocked() - offset, 0, length);
    for (int i = 0; i < count; ++i)
        out[i] = m_bytes[(m_readPos + offset + i) % kSize];
    return count;
}

void CReplyRing::DropFirst()
{
    std::lock_guard lock(m_mutex);
    if (StoredLocked() > 0)
        AdvanceLocked();
}

void CReplyRing::Reset()
{
    std::lock_guard lock(m_mutex);
    m_readPos = 0;
    m_writePos = 0;
    m_wrapped = false;
}

bool CReplyRing::Empty() const
{
    std::lock_guard lock(m_mutex);
    return StoredLocked() == 0;
}
