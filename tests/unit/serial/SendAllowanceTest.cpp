#include "serial/SendAllowance.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace {

struct AllowanceCase {
    const char* name;
    uint32_t baud;
    size_t bytes;
    uint64_t ms;
};

class Allowance : public testing::TestWithParam<AllowanceCase> {};

TEST_P(Allowance, IsTwiceTheLineTimeOfTheLongestCharacterAndNeverBelowTheFloor)
{
    EXPECT_EQ(CSendAllowance(GetParam().baud).ForBytes(GetParam().bytes), GetParam().ms);
}

// clang-format off
const AllowanceCase kAllowanceCases[] = {
    {"NothingQueuedStillGetsTheFloor", 57600, 0, 1100},
    {"OneBlockAt57600", 57600, 4096, 1708},
    {"BlockAndDriverQueueAt57600", 57600, 8192, 3414},
    {"OneBlockAt9600", 9600, 4096, 10240},
    {"FastLineKeepsTheFloor", 921600, 4096, 1100},
    {"ZeroBaudDoesNotDivideByZero", 0, 1, 24000},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(SendAllowance, Allowance, testing::ValuesIn(kAllowanceCases), CaseName());

// A line that keeps draining, however slowly, is never stuck; one that stops is, once the
// allowance of what it still holds has passed since it last moved.
TEST(SendWatch, SlowButSteadyDrainNeverSticksAndAStopSticksWithinItsAllowance)
{
    const CSendAllowance allowance(57600);
    CSendWatch watch(allowance, 0, 4096);
    uint64_t now = 0;
    size_t unsent = 4096;
    // 100 bytes a second, a twentieth of the line rate, reported every second.
    while (unsent > 1000) {
        now += 1000;
        unsent -= 100;
        ASSERT_TRUE(watch.Moving(now, unsent)) << "at " << now << " ms";
    }
    const uint64_t stoppedAt = now;
    const uint64_t limit = allowance.ForBytes(unsent);
    EXPECT_TRUE(watch.Moving(stoppedAt + limit - 1, unsent));
    EXPECT_FALSE(watch.Moving(stoppedAt + limit, unsent));
    // A count that rises (a new write) is no progress.
    EXPECT_FALSE(watch.Moving(stoppedAt + limit + 1, unsent + 4096));
}

TEST(SendWatch, ALineThatNeverMovesSticksAfterTheAllowanceOfItsFirstCount)
{
    CSendWatch watch(CSendAllowance(9600), 500, 4096);
    EXPECT_TRUE(watch.Moving(500 + 10239, 4096));
    EXPECT_FALSE(watch.Moving(500 + 10240, 4096));
}

}  // namespace
