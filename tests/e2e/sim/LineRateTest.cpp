// camsim --line-rate: bytes move both ways no faster than a line at that baud carries them,
// a frame of 10 bits a byte, 11 when the camera is set to even parity.
#include "SimLine.h"
#include "support/CamSimProcess.h"
#include "support/CaseName.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

struct RateCase {
    const char* name;
    std::vector<std::string> args;
    int baud;
    int frameBits;
};

class CamSimLineRate : public testing::TestWithParam<RateCase> {};

TEST_P(CamSimLineRate, RequestAndReplyTakeTheirFramesTime)
{
    const RateCase& c = GetParam();
    std::vector<std::string> args = {"--line-rate", std::to_string(c.baud), "--curve-count", "64"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CamSimProcess sim(args);
    SimLine line(sim.DevicePath());
    const Bytes request = HexBytes("5A A5 00 04 08 09 04 4C FF");
    constexpr size_t kReplyLength = 8 + 2 * 64 + 1;

    const auto sent = Clock::now();
    const Bytes reply = line.Transact(request, kReplyLength, 20000);
    const auto took = std::chrono::duration<double>(Clock::now() - sent).count();

    ASSERT_EQ(reply.size(), kReplyLength) << sim.LogText();
    EXPECT_EQ(reply.back(), 0xFF);
    // The request has to arrive before the camera can answer; timer rounding may cost a millisecond.
    const double onTheWire = double(request.size() + kReplyLength) * c.frameBits / c.baud;
    EXPECT_GE(took, onTheWire - 0.002) << "the line carried the bytes faster than " << c.baud << " baud";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CamSimLineRate,
    testing::Values(RateCase{"NoParity", {}, 2400, 10},
                    RateCase{"EvenParity", {"--params", "25 80 01 00 01 00 00 01 00 03 E9 00 00"}, 2400, 11}),
    CaseName());

}  // namespace
