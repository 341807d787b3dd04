// morvenctl on a line that misbehaves: a far end that reads slowly or not at all gets every
// byte reported as sent, and one that goes away during a wait ends the command with exit 3.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include "CtlFixture.h"
#include "platform/Tick.h"
#include "support/CaseName.h"
#include "support/PacedReader.h"
#include "support/PtyPair.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t length, unsigned seed)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 253 + seed);
    return bytes;
}

std::string HexTokens(const Bytes& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

// The far end is the test's own pty.
class CtlLineTest : public CtlTest {
protected:
    CtlResult OnLine(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--device", m_pty.SlavePath()});
        return CtlBare(args);
    }

    PtyPair m_pty;
};

TEST_F(CtlLineTest, ADownloadToASlowBootLoaderArrivesWhole)
{
    PacedReader loader(m_pty.MasterFd(), 3000);
    loader.AnswerFirstByte({0xBF, 0x6C, 0x00, 0x00});
    const Bytes image = Pattern(20000, 1);
    const std::string file = m_work.File("boot.ldr");
    WriteBytes(file, std::string(image.begin(), image.end()));

    const CtlResult r = OnLine({"--json", "download", file});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    Bytes expected{0x40};
    expected.insert(expected.end(), image.begin(), image.end());
    ASSERT_TRUE(loader.WaitForCount(expected.size(), 60000)) << loader.Count() << " of " << expected.size();
    EXPECT_EQ(loader.Bytes(), expected);
}

TEST_F(CtlLineTest, SendsToASlowLineArriveWhole)
{
    PacedReader far(m_pty.MasterFd(), 3000);
    Bytes sent;
    for (unsigned k = 0; k < 3; ++k) {
        const Bytes block = Pattern(4096, k);
        const CtlResult r = OnLine({"--baud", "9600", "send", "--hex", HexTokens(block)});
        ASSERT_EQ(r.exitCode, 0) << "send " << k << ": " << Describe(r);
        sent.insert(sent.end(), block.begin(), block.end());
    }
    ASSERT_TRUE(far.WaitForCount(sent.size(), 60000)) << far.Count() << " of " << sent.size();
    EXPECT_EQ(far.Bytes(), sent);
}

// Nobody reads: once the pty is full a send fails instead of claiming bytes it never sent,
// and every byte of the sends that succeeded is there when the far end reads at last.
TEST_F(CtlLineTest, SendsToAFarEndThatDoesNotReadFailOnceTheLineIsFull)
{
    Bytes succeeded;
    CtlResult failure;
    for (unsigned k = 0; k < 16 && failure.exitCode < 0; ++k) {
        const Bytes block = Pattern(4096, k);
        const CtlResult r = OnLine({"--baud", "115200", "send", "--hex", HexTokens(block)});
        if (r.exitCode == 0)
            succeeded.insert(succeeded.end(), block.begin(), block.end());
        else
            failure = r;
    }
    ASSERT_EQ(failure.exitCode, 3) << Describe(failure);
    EXPECT_NE(failure.err.find("Send not completed, write data fail"), std::string::npos) << failure.err;
    ASSERT_FALSE(succeeded.empty());
    const Bytes arrived = m_pty.Drain(300);
    ASSERT_GE(arrived.size(), succeeded.size());
    EXPECT_EQ(Bytes(arrived.begin(), arrived.begin() + static_cast<long>(succeeded.size())), succeeded);
}

TEST_F(CtlLineTest, AFarEndThatHangsUpDuringATransactionEndsItWithExitThree)
{
    auto process = m_runner->Start({"--device", m_pty.SlavePath(), "params"});
    ASSERT_TRUE(process->WaitUntilOpen(m_pty.SlavePath(), 10000));
    ASSERT_EQ(m_pty.Receive(7, 10000).size(), 7u);  // the request: now it waits for the reply
    const uint64_t lostAt = platform::MonotonicMs();
    m_pty.CloseMaster();
    const CtlResult r = process->Wait(30000);
    const uint64_t took = platform::MonotonicMs() - lostAt;
    EXPECT_EQ(r.exitCode, 3) << Describe(r);
    EXPECT_NE(r.err.find("读取机芯参数配置失败!"), std::string::npos) << r.err;
    // The reply wait gives up after 5.6 s; the loss must end it well before.
    EXPECT_LT(took, 4000u);
}

struct UserWriteCase {
    const char* name;
    bool verify;
    int exitCode;
};

class CtlUserWriteLost : public CtlLineTest, public ::testing::WithParamInterface<UserWriteCase> {};

// A far end that answers reads but drops the write: only the block read back can tell.
TEST_P(CtlUserWriteLost, ReadBackNamesTheFieldsTheCameraDidNotTake)
{
    const UserWriteCase& c = GetParam();
    const Bytes readRequest = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x0E, 0xFF};
    const Bytes block = {0x25, 0x80, 0x00, 0x05, 0x02, 0x01, 0x0E, 0x01,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02};
    Bytes reply = {0x5A, 0xA5, 0x00, 0x12, 0x08, 0x0E};
    reply.insert(reply.end(), block.begin(), block.end());

    std::vector<std::string> args = {"--device", m_pty.SlavePath(), "user", "write", "curve=2", "brightness=4"};
    if (!c.verify)
        args.push_back("--no-verify");
    auto process = m_runner->Start(args);
    ASSERT_TRUE(process->WaitUntilOpen(m_pty.SlavePath(), 10000));
    ASSERT_EQ(m_pty.Receive(7, 10000), readRequest);
    m_pty.Send(reply);
    ASSERT_EQ(m_pty.Receive(23, 10000).size(), 23u);  // the write, which this camera drops
    if (c.verify) {
        ASSERT_EQ(m_pty.Receive(7, 10000), readRequest);
        m_pty.Send(reply);
    }
    const CtlResult r = process->Wait(30000);
    EXPECT_EQ(r.exitCode, c.exitCode) << Describe(r);
    EXPECT_NE(r.out.find("curve: 2"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("curve, brightness") != std::string::npos, c.verify) << r.err;
    EXPECT_TRUE(m_pty.Drain().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CtlUserWriteLost,
                         ::testing::Values(UserWriteCase{"ReadBackDiffers", true, 1},
                                           UserWriteCase{"NoVerifyTrustsTheSend", false, 0}), CaseName());
// clang-format on

TEST_F(CtlTest, TheCameraGoingAwayDuringACalibrationRunEndsItWithExitThree)
{
    StartSim({"--calib-ms", "60000"});
    auto process = m_runner->Start(
        {"--device", m_sim->DevicePath(), "calibrate-curve", "--min", "0", "--max", "100", "--step", "50"});
    ASSERT_TRUE(m_sim->WaitForLog("answer in 60000 ms", 20000)) << m_sim->LogText();
    const uint64_t lostAt = platform::MonotonicMs();
    ::kill(m_sim->Pid(), SIGKILL);
    const CtlResult r = process->Wait(60000);
    const uint64_t took = platform::MonotonicMs() - lostAt;
    EXPECT_EQ(r.exitCode, 3) << Describe(r);
    // A point's wait allows 55 s.
    EXPECT_LT(took, 10000u);
}

}  // namespace
