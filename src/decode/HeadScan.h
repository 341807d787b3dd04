// The decoder's look for where a frame may begin: it runs over every byte of the line, so
// that a recogniser is asked only at a byte it could take. Skipping a byte is exact: at the
// bytes passed over, every recogniser the decoder would ask finds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace decode {

// The bytes that may begin a frame, by direction and the decoder's state.
enum class HeadSet : uint8_t {
    Sent,
    Received,
    AutoBaudAnswer,  // received while the boot loader's answer to the baud detection byte is awaited
};

// The first offset from `from` on, before `limit`, whose byte may begin a frame of the set,
// given the bytes after it; `limit` if none. Near the end of `bytes` what has not come yet
// rules nothing out.
size_t NextHead(HeadSet set, std::span<const uint8_t> bytes, size_t from, size_t limit);

}  // namespace decode
