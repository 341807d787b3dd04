#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "camera/MorvenMsgHandle.h"
#include "camera/ReplyRing.h"
#include "support/CaseName.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kNoSearch = -1;

const Bytes kMotorReply = {0x5A, 0xA5, 0x00, 0x03, 0x08, 0x01, 0x00};

Bytes Filled(size_t count, uint8_t value) { return Bytes(count, value); }

Bytes Counting(size_t count, uint8_t first)
{
    Bytes b(count);
    std::iota(b.begin(), b.end(), first);
    return b;
}

// Overwrites in place in a copy of base; part has to fit, since nothing checks at + part.size()
// against base.size().
Bytes With(Bytes base, size_t at, const Bytes& part)
{
    std::copy(part.begin(), part.end(), base.begin() + static_cast<std::ptrdiff_t>(at));
    return base;
}

struct RingCase {
    const char* name;
    // The ring is first moved to this position (filled and emptied) so the case can lie
    // across its end.
    int startPos;
    // Runs in step with searches: block i is appended, then searches[i] applies, so both lists
    // need the same length.
    std::vector<Bytes> blocks;
    // Result of the search after each block, kNoSearch for none.
    std::vector<int> searches;
    bool syncSearch;
    Bytes copied;
};

Bytes First(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kHundred = With(Counting(100, 0), 0, {0x5A, 0xA5});
// Two headers: the older at the start of a block that overruns the ring, the newer behind it.
const Bytes kOverrunBlock =
    With(With(Filled(200, 0x00), 0, kMotorReply), 150, {0x5A, 0xA5, 0x00, 0x03, 0x08, 0x01, 0x02});

// clang-format off
const RingCase kRingCases[] = {
    {"ReplySplitOverTwoBlocksFoundWhenComplete", 0, {{0x5A, 0xA5, 0x00, 0x03}, {0x08, 0x01, 0x00}}, {4, 7}, false,
     kMotorReply},
    {"StrayBytesBeforeHeaderSkipped", 0, {{0x11, 0x5A, 0x22, 0xA5, 0x5A, 0xA5, 0x00, 0x03, 0x08, 0x01, 0x00}}, {7}, false,
     kMotorReply},
    {"LoneFirstHeaderByteKeptForNextSearch", 0, {{0x11, 0x22, 0x5A}, {0xA5, 0x00, 0x03}}, {1, 4}, false,
     {0x5A, 0xA5, 0x00, 0x03}},
    {"LastByteKeptEvenWhenNoHeaderByte", 0, {{0x11, 0x22, 0x33}}, {1}, false, {0x33}},
    {"EmptyRingFindsNothing", 0, {{}}, {0}, false, {}},
    {"HeaderStraddlingTheWrapCountedAcrossIt", 4095, {kMotorReply}, {7}, false, kMotorReply},
    {"StrayBytesAcrossTheWrapSkipped", 4094, {Join({0x11, 0x22, 0x33}, kMotorReply)}, {7}, false, kMotorReply},
    {"BlockFillingRingToItsEndWraps", 4089, {kMotorReply}, {7}, false, kMotorReply},
    {"HundredBytesCopiedOutAsSixtyFour", 0, {kHundred}, {100}, false, First(kHundred, 64)},
    {"HundredBytesAcrossTheWrapCopiedOutAsSixtyFour", 4050, {kHundred}, {100}, false, First(kHundred, 64)},
    {"SyncByteFoundAfterStrayBytes", 0, {{0x11, 0x22, 0xBF, 0x33}}, {2}, true, {0xBF, 0x33}},
    {"SyncSearchWithoutSyncByteEmptiesRing", 0, {{0x11, 0x22, 0x33}}, {0}, true, {}},
    {"SyncByteAcrossTheWrapFound", 4094, {{0x11, 0x22, 0xBF, 0x33}}, {2}, true, {0xBF, 0x33}},
    // More than a ring unread: the oldest bytes go, the rest stays in arrival order and is
    // never counted as more than a ring.
    {"OverrunKeepsNewestBytesInOrder", 0, {Filled(4000, 0x00), kOverrunBlock}, {kNoSearch, 200}, false,
     First(kOverrunBlock, 64)},
    {"SeveralRingsUnreadThenReply", 100, {Filled(4096, 0x5A), Filled(4096, 0x11), Filled(3000, 0x22), kMotorReply},
     {kNoSearch, kNoSearch, kNoSearch, 7}, false, kMotorReply},
};
// clang-format on

}  // namespace

class ReplyRing : public testing::TestWithParam<RingCase> {};

TEST_P(ReplyRing, SearchesAndCopiesOut)
{
    const RingCase& c = GetParam();
    CReplyRing ring;
    // One CopyOut hands over 64 bytes at most yet leaves nothing unread, so a single call clears
    // even 4095 filler bytes.
    if (c.startPos > 0) {
        const Bytes filler = Filled(static_cast<size_t>(c.startPos), 0x00);
        ring.Append(filler.data(), filler.size());
        uint8_t discard[CReplyRing::kCopySize];
        ring.CopyOut(discard);
    }
    for (size_t i = 0; i < c.blocks.size(); ++i) {
        ring.Append(c.blocks[i].data(), c.blocks[i].size());
        // Skipping the search leaves the block unread, which lets the following blocks pile up
        // past the ring's capacity.
        if (c.searches[i] == kNoSearch)
            continue;
        const int found = c.syncSearch ? ring.FindSync(0xBF) : ring.FindFrameHeader(0x5A, 0xA5);
        EXPECT_EQ(found, c.searches[i]) << "after block " << i;
    }
    uint8_t buffer[CReplyRing::kCopySize + 8];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_EQ(ring.CopyOut(buffer), static_cast<int>(c.copied.size()));
    EXPECT_EQ(Bytes(buffer, buffer + c.copied.size()), c.copied);
    // CopyOut never writes past 64 bytes, nor past what was stored.
    for (size_t i = c.copied.size(); i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], 0xEE) << "byte " << i;
    EXPECT_TRUE(ring.Empty());
    EXPECT_EQ(ring.FindFrameHeader(0x5A, 0xA5), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplyRing, testing::ValuesIn(kRingCases), CaseName());

// The handle's own ring operations: the boot loader's sync byte 0xBF and the framed header.
TEST(HandleRing, NamedOperationsWorkOnTheHandlesRing)
{
    CMorvenMsgHandle handle;
    const Bytes received = {0x11, 0xBF, 0x5A, 0xA5, 0x01};
    handle.AppendReceived(received.data(), received.size());
    EXPECT_FALSE(handle.RingEmpty());
    EXPECT_EQ(handle.FindSyncByte(), 4);
    // Works on what the sync search left, BF 5A A5 01, and drops the BF.
    EXPECT_EQ(handle.FindFrameHeader(0x5A, 0xA5), 3);
    uint8_t reply[CMorvenMsgHandle::kReplySize] = {};
    handle.CopyOut(reply);
    EXPECT_EQ(First(Bytes(reply, reply + sizeof reply), 3), (Bytes{0x5A, 0xA5, 0x01}));
    EXPECT_TRUE(handle.RingEmpty());
    handle.AppendReceived(received.data(), received.size());
    handle.ResetRing();
    EXPECT_TRUE(handle.RingEmpty());
}
