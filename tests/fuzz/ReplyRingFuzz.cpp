// libFuzzer target: the reply ring under any sequence of appends, searches, copies and peeks,
// checked against a plain model (a queue that keeps the newest kSize bytes). Each operation
// is one byte, followed by its arguments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "camera/ReplyRing.h"

namespace {

// Reads the fuzz bytes as operations and arguments. Since m_at never passes m_size, the
// subtraction in Take cannot wrap.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    // An exhausted input yields 0, so an operation cut off at the end still runs with zero
    // arguments.
    uint8_t Byte() { return Empty() ? 0 : m_data[m_at++]; }
    size_t Take(size_t n, const uint8_t*& bytes)
    {
        n = std::min(n, m_size - m_at);
        bytes = m_data + m_at;
        m_at += n;
        return n;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// abort works in builds with NDEBUG too, and libFuzzer records it as a crash.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

// Ring and model start empty for every input, so a failing input reproduces alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CReplyRing ring;
    std::deque<uint8_t> model;
    Input in(data, size);
    const auto append = [&](const uint8_t* bytes, size_t n) {
        ring.Append(bytes, n);
        model.insert(model.end(), bytes, bytes + n);
        while (model.size() > static_cast<size_t>(CReplyRing::kSize))
            model.pop_front();
    };
    while (!in.Empty()) {
        switch (in.Byte() % 8) {
        case 0: {
            const uint8_t* bytes = nullptr;
            // The length byte is consumed before Take runs, so the block starts right behind it,
            // shortened to what is left.
            const size_t n = in.Take(in.Byte(), bytes);
            append(bytes, n);
            break;
        }
        case 1: {
            // Longer than the ring, so the append goes ring by ring.
            const size_t n = (size_t{in.Byte()} << 5) + in.Byte();
            std::vector<uint8_t> block(n);
            // The factor 31 is odd, so any 256 neighbouring bytes differ and a shifted copy shows.
            // For n = 3 the block is 3, 34, 65.
            for (size_t i = 0; i < n; ++i)
                block[i] = static_cast<uint8_t>(i * 31 + n);
            append(block.data(), n);
            break;
        }
        case 2: {
            const uint8_t b0 = in.Byte();
            const uint8_t b1 = in.Byte();
            // Without a match the last byte stays, as it could be the first half of a header. With
            // 11 5A A5 00 and the header 5A A5, 11 is dropped and 3 is expected.
            int expected = model.empty() ? 0 : 1;
            while (model.size() >= 2) {
                if (model[0] == b0 && model[1] == b1) {
                    expected = static_cast<int>(model.size());
                    break;
                }
                model.pop_front();
            }
            Check(ring.FindFrameHeader(b0, b1) == expected);
            break;
        }
        case 3: {
            // Everything before the sync byte is discarded; without one the ring ends up empty and
            // returns 0.
            const uint8_t sync = in.Byte();
            while (!model.empty() && model.front() != sync)
                model.pop_front();
            Check(ring.FindSync(sync) == static_cast<int>(model.size()));
            break;
        }
        case 4: {
            uint8_t out[CReplyRing::kCopySize];
            const int count = ring.CopyOut(out);
            Check(count == static_cast<int>(std::min<size_t>(model.size(), CReplyRing::kCopySize)));
            Check(std::equal(out, out + count, model.begin()));
            // CopyOut empties the ring, including bytes beyond kCopySize that did not fit.
            model.clear();
            break;
        }
        case 5: {
            const int offset = (in.Byte() << 5) + in.Byte() % 32;
            const int length = in.Byte() % (CReplyRing::kCopySize + 1);
            uint8_t out[CReplyRing::kCopySize];
            const int count = ring.Peek(offset, length, out);
            // Peek consumes nothing and returns only what exists past the offset: 10 bytes held,
            // offset 8, length 5 gives 2; offset 12 gives 0.
            const int expected = std::clamp(static_cast<int>(model.size()) - offset, 0, length);
            Check(count == expected);
            // The capped offset keeps the iterator within the model.
            Check(std::equal(out, out + count, model.begin() + std::min<size_t>(offset, model.size())));
            break;
        }
        case 6:
            ring.Reset();
            model.clear();
            break;
        default: Check(ring.Empty() == model.empty()); break;
        }
    }
    return 0;
}
