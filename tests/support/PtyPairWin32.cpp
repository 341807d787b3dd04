// Windows has no pseudo-terminals: a test that needs one is skipped where it makes its pair
// (or the reader of a pty's far end). The exception is the one GoogleTest takes for "already
// reported", so the skip stands alone and the rest of the test (or fixture) does not run.
#include "support/PacedReader.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

namespace {

[[noreturn]] void SkipWithoutPty()
{
    const char* reason = "needs a pseudo-terminal, which Windows lacks (runs on Linux)";
    GTEST_MESSAGE_(reason, testing::TestPartResult::kSkip);
    throw testing::AssertionException(
        testing::TestPartResult(testing::TestPartResult::kSkip, __FILE__, __LINE__, reason));
}

}  // namespace

PtyPair::PtyPair() { SkipWithoutPty(); }

PtyPair::~PtyPair() = default;
void PtyPair::Send(const std::vector<uint8_t>&) {}
std::vector<uint8_t> PtyPair::Receive(size_t, int) { return {}; }
std::vector<uint8_t> PtyPair::Drain(int) { return {}; }
void PtyPair::CloseMaster() {}
void PtyPair::CloseSlaveKeeper() {}

PacedReader::PacedReader(int, size_t, unsigned) { SkipWithoutPty(); }
PacedReader::~PacedReader() = default;
void PacedReader::SetRate(size_t) {}
void PacedReader::AnswerFirstByte(std::vector<uint8_t>) {}
std::vector<uint8_t> PacedReader::Bytes() const { return {}; }
size_t PacedReader::Count() const { return 0; }
bool PacedReader::WaitForCount(size_t, int) const { return false; }
uint64_t PacedReader::ReadAt(size_t) const { return 0; }
