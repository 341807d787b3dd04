// The DSP's UART boot loader: answers the baud-detection byte 0x40 and takes in the boot
// stream that follows, reporting its length, CRC-32 and, when it parses, its loader blocks.
#pragma once

#include "../Dispatcher.h"
#include "../Options.h"
#include "../ProtocolModule.h"

#include <cstdint>

namespace camsim {

class CReplyQueue;
class CSimLog;

class CBootLoader : public IProtocolModule, public IBootStream {
public:
    CBootLoader(CReplyQueue& replies, CSimLog& log, BootAnswer answer);

    // 0x40 counts only when it stands alone: quiet before anything else follows.
    Match Recognise(std::span<const uint8_t> bytes, SimClock::duration idle) const override;
    After Handle(std::span<const uint8_t> frame, TimePoint now) override;

    void StreamBytes(std::span<const uint8_t> bytes) override;
    void EndStream(const char* reason) override;

private:
    // Loader blocks: a 10-byte header (address, byte count, flags; little-endian 32, 32, 16 bits),
    // then count payload bytes unless the flags ask for zero fill; the last block is flagged final.
    void ParseBlocks(std::span<const uint8_t> bytes);

    CReplyQueue& m_replies;
    CSimLog& m_log;
    BootAnswer m_answer = BootAnswer::Ok;

    uint64_t m_length = 0;
    uint32_t m_crc = 0xFFFFFFFFu;
    uint8_t m_header[10] = {};
    size_t m_headerFill = 0;
    uint64_t m_payloadLeft = 0;
    uint64_t m_blocks = 0;
    bool m_sawFinal = false;
    bool m_blocksValid = true;
};

}  // namespace camsim
