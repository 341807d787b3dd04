// The bytes a page's handle received from the shared port, kept in arrival order in a fixed
// ring for the waits to search; an overrun keeps the newest ring of bytes. The port's worker
// thread appends and the user-interface thread searches, so every operation takes the lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

class CReplyRing {
public:
    static constexpr int kSize = 4096;
    // The most CopyOut hands out at once: the longest reply the camera sends.
    static constexpr int kCopySize = 64;

    void Append(const uint8_t* data, size_t length);
    // Drops the bytes before the first byte0 byte1 and returns how many are stored from it on;
    // without one, keeps only the last byte (a header may be on its way) and returns 1, or 0
    // when the ring is empty.
    int FindFrameHeader(uint8_t byte0, uint8_t byte1);
    // Drops the bytes before the first `sync` and returns how many are stored from it on; 0
    // (and an empty ring) without one.
    int FindSync(uint8_t sync);
    // Up to kCopySize stored bytes into `buffer`, then empties the ring; returns the count.
    int CopyOut(uint8_t* buffer);
    // Up to `length` stored bytes from `offset` on into `out`, kept stored; returns the count.
    int Peek(int offset, int length, uint8_t* out) const;
    // Drops the oldest stored byte, so that the next search passes a header that led nowhere.
    void DropFirst();
    void Reset();
    bool Empty() const;

private:
    int StoredLocked() const;
    void DiscardLocked();
    void AdvanceLocked();

    mutable std::mutex m_mutex;
    std::array<uint8_t, kSize> m_bytes{};
    bool m_wrapped = false;
    int m_readPos = 0;
    int m_writePos = 0;
};
