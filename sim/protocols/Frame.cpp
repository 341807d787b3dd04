/*
 * Recognises, unwraps and builds the 5A A5 00 LEN body FF frame. MatchFrame vets the bytes as they
 * arrive, FrameBody relies on that check, and BuildFrame writes LEN as given, without comparing it
 * with the body.
 */
#include "Frame.h"

#include <algorithm>

namespace camsim {

namespace {

constexpr uint8_t kSync0 = 0x5A;
constexpr uint8_t kSync1 = 0xA5;
constexpr uint8_t kEnd = 0xFF;
constexpr uint8_t kMaxLen = 64;  // the longest request is the user data write, LEN 0x12

}  // namespace

Match MatchFrame(std::span<const uint8_t> bytes, uint8_t kind)
{
    const uint8_t expected[] = {kSync0, kSync1, 0x00};
    for (size_t i = 0; i < std::size(expected) && i < bytes.size(); ++i)
        if (bytes[i] != expected[i])
            return {};
    if (bytes.size() < 4)
        return {MatchKind::NeedMore};
    const uint8_t len = bytes[3];
    // Two is the least, so a matched body has at least a kind and a code byte.
    if (len < 2 || len > kMaxLen)
        return {};
    if (bytes.size() >= 5 && bytes[4] != kind)
        return {};
    const size_t total = 5u + len;
    if (bytes.size() < total)
        return {MatchKind::NeedMore};
    // The end is found from LEN, as FF may occur inside the body: LEN 04 puts it at index 8.
    if (bytes[total - 1] != kEnd)
        return {};
    return {MatchKind::Frame, total};
}

std::span<const uint8_t> FrameBody(std::span<const uint8_t> frame) { return frame.subspan(4, frame[3]); }

std::vector<uint8_t> BuildFrame(uint8_t len, std::span<const uint8_t> body)
{
    std::vector<uint8_t> frame(body.size() + 5);
    frame[0] = kSync0;
    frame[1] = kSync1;
    frame[2] = 0x00;
    frame[3] = len;
    std::copy(body.begin(), body.end(), frame.begin() + 4);
    frame.back() = kEnd;
    return frame;
}

}  // namespace camsim
