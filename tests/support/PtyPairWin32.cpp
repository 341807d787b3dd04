// Windows has no pseudo-terminals: a test that needs one is skipped where it makes its pair.
// The exception is the one GoogleTest takes for "already reported", so the skip stands alone
// and the rest of the test (or fixture) does not run.
#include "support/PtyPair.h"

#include <gtest/gtest.h>

PtyPair::PtyPair()
{
    const char* reason = "needs a pseudo-terminal, which Windows lacks (runs on Linux)";
    GTEST_MESSAGE_(reason, testing::TestPartResult::kSkip);
    throw testing::AssertionException(testing::TestPartResult(testing::TestPartResult::kSkip, __FILE__, __LINE__, reason));
}

PtyPair::~PtyPair() = default;
void PtyPair::Send(const std::vector<uint8_t>&) {}
std::vector<uint8_t> PtyPair::Receive(size_t, int) { return {}; }
std::vector<uint8_t> PtyPair::Drain(int) { return {}; }
void PtyPair::CloseMaster() {}
void PtyPair::CloseSlaveKeeper() {}
