// The download and the terminal end to end: the boot stream reaches camsim's boot loader
// whole, "发送" writes what the page writes, and monitor shows what arrives as hex.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "CtlFixture.h"
#include "support/CaseName.h"
#include "support/PtyPair.h"
#include "support/Utf8Locale.h"

namespace {

// Byte i is (i * 7 + 3) mod 256: 3, 10, 17 and so on. As 7 is odd, all 256 values occur before the
// sequence repeats, 00 and FF among them.
std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

struct DownloadCase {
    const char* name;
    size_t length;
    int64_t writes;  // full blocks, then the rest (also when empty)
};

class CtlDownloadTest : public CtlTest, public ::testing::WithParamInterface<DownloadCase> {};

// The result is checked from both ends: the JSON holds what the sender counted and the log line
// what the boot loader received.
TEST_P(CtlDownloadTest, TheLoaderFileArrivesWhole)
{
    const DownloadCase& c = GetParam();
    const std::string file = m_work.File("boot.ldr");
    WriteBytes(file, Pattern(c.length));
    const CtlResult r = CtlJson({"download", file});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j.Keys(), (std::vector<std::string>{"bytes", "blocks"}));
    EXPECT_EQ(j["bytes"].number, static_cast<int64_t>(c.length));
    EXPECT_EQ(j["blocks"].number, c.writes);
    // The command can exit before camsim has logged the end of the stream, so the line is waited
    // for.
    EXPECT_TRUE(m_sim->WaitForLog("boot stream " + std::to_string(c.length) + " bytes", 10000)) << m_sim->LogText();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CtlDownloadTest,
                         ::testing::Values(DownloadCase{"ShortFileIsOneWrite", 100, 1},
                                           DownloadCase{"TwoFullBlocksAndAnEmptyWrite", 8192, 3},
                                           DownloadCase{"OneBlockAndTheRest", 5000, 2}), CaseName());
// clang-format on

TEST_F(CtlTest, DownloadPrintsItsCountsAsText)
{
    const std::string file = m_work.File("boot.ldr");
    WriteBytes(file, Pattern(4096));
    const CtlResult r = Ctl({"download", file});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_NE(r.out.find("bytes: 4096"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("blocks: 2"), std::string::npos) << r.out;
}

// The boot loader answers the detection wrongly, so the command must give up before the file
// itself goes out.
TEST_F(CtlTest, DownloadWithoutTheDspsAnswerSendsOnlyTheDetectionByte)
{
    StartSim({"--boot", "wrong"});
    const std::string file = m_work.File("boot.ldr");
    WriteBytes(file, Pattern(100));
    const CtlResult r = CtlJson({"download", file});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("DSP 没有响应波特率自适应命令！"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // Waiting for the handshake first shows that the detection did reach the camera, so the
    // missing stream below is not just a run that never began.
    EXPECT_TRUE(m_sim->WaitForLog("boot handshake", 5000)) << m_sim->LogText();
    EXPECT_EQ(m_sim->LogText().find("boot stream 100"), std::string::npos) << m_sim->LogText();
}

// The zero that ends the string is sent and counted: AB goes out as 41 42 00, 3 bytes. camsim logs
// it as unknown because it is not a frame.
TEST_F(CtlTest, SendTextWritesItsTerminatingZero)
{
    const CtlResult r = CtlJson({"send", "AB"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(ParseObject(r)["bytes"].number, 3);
    EXPECT_TRUE(m_sim->WaitForLog("unknown 41 42 00", 5000)) << m_sim->LogText();
}

struct LocaleCase {
    const char* name;
    const char* locale;
    const char* logged;
};

class CtlSendLocaleTest : public CtlTest, public ::testing::WithParamInterface<LocaleCase> {};

// Text goes out in the character set of the user's locale, as the terminal page sends it.
TEST_P(CtlSendLocaleTest, TextIsSentInTheLocalesCharacterSet)
{
    const LocaleCase& c = GetParam();
    // Without the locale installed the child could not switch to it and the expected bytes would
    // not apply, so the case is skipped and not failed.
    if (!ScopedLocale(c.locale).Active())
        GTEST_SKIP() << c.locale << " locale not installed";
    // The locale has to be in the child's environment, which takes a runner of its own. Its map
    // stands alone, so the port folder is passed again beside LC_ALL.
    const CtlRunner runner(m_work.Path(), {{"MORVEN_PORT_DIR", m_sim->PortDir()}, {"LC_ALL", c.locale}});
    const CtlResult r = runner.Run({"--device", m_sim->DevicePath(), "send", "中A"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_TRUE(m_sim->WaitForLog(c.logged, 5000)) << m_sim->LogText();
}

INSTANTIATE_TEST_SUITE_P(Cases, CtlSendLocaleTest,
                         ::testing::Values(LocaleCase{"Utf8", kUtf8Locale, "unknown E4 B8 AD 41 00"},
                                           LocaleCase{"AsciiReplacesWhatItCannotHold", "C", "unknown 3F 41 00"}),
                         CaseName());

// The bytes form a complete frame, whose length 00 02 covers 08 07, so camsim logs them as framed
// and not as unknown.
TEST_F(CtlTest, SendHexReachesTheCameraAsAFrame)
{
    const CtlResult r = Ctl({"send", "--hex", "5A A5 00 02 08 07 FF"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_TRUE(m_sim->WaitForLog("framed [5A A5 00 02 08 07 FF]", 5000)) << m_sim->LogText();
}

// The far end of the line is the test's own pty: what it sends, monitor must show.
class CtlMonitorTest : public CtlTest {
protected:
    // Returns a monitor that is ready to receive; the caller sends through m_pty and then ends or
    // awaits the process.
    std::unique_ptr<CtlProcess> StartMonitor(std::vector<std::string> extra)
    {
        std::vector<std::string> args = {"--device", m_pty.SlavePath()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto process = m_runner->Start(args);
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(process->WaitUntilOpen(m_pty.SlavePath(), 10000));
        // The port drops what was queued when it opened: let that pass before sending.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return process;
    }

    PtyPair m_pty;
};

// 0A and FF are bytes that a text view would garble: a line feed and a value outside ASCII. The
// JSON joins them with one space and leaves none at the end.
TEST_F(CtlMonitorTest, PrintsWhatArrivesAsHexForTheGivenTime)
{
    auto process = StartMonitor({"--json", "monitor", "--seconds", "3"});
    m_pty.Send({0x0A, 0xFF});
    const CtlResult r = process->Wait(30000);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j.Keys(), (std::vector<std::string>{"hex", "bytes"}));
    EXPECT_EQ(j["hex"].text, "0A FF");
    EXPECT_EQ(j["bytes"].number, 2);
}

// A byte every 40 ms never leaves 100 ms of quiet, so the block is still being gathered
// when the time is up: it is delivered, not dropped.
TEST_F(CtlMonitorTest, TheBlockStillBeingGatheredAtTheEndIsShown)
{
    auto process = StartMonitor({"--json", "monitor", "--seconds", "2"});
    // Both are shared with the sender thread, hence atomic.
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::thread sender([&] {
        while (!done) {
            // Cycles through 30 to 39, the digits 0 to 9.
            m_pty.Send({static_cast<uint8_t>(0x30 + sent % 10)});
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    });
    const CtlResult r = process->Wait(30000);
    // Sending stops only after the command has ended, so bytes are still arriving when its two
    // seconds run out.
    done = true;
    // The join comes before the first ASSERT: an early return with the thread still joinable would
    // terminate the whole test program. It also makes `sent` final for the comparison below.
    sender.join();
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const int64_t shown = ParseObject(r)["bytes"].number;
    // The last few may have been sent after the port closed.
    EXPECT_GE(shown, sent - 5) << "of " << sent;
    // More bytes shown than sent would mean that some were delivered twice.
    EXPECT_LE(shown, sent.load());
}

// Without --seconds the monitor runs until it is interrupted, and here an interrupt is a normal
// end with exit code 0.
TEST_F(CtlMonitorTest, AnInterruptEndsItWithTheResult)
{
    auto process = StartMonitor({"monitor"});
    m_pty.Send({0x41, 0x00, 0x7F});
    // The signal must not overtake the data, so the bytes have to appear on stdout first. The text
    // form puts a space after every byte, the last one included.
    EXPECT_TRUE(process->WaitForOutput("41 00 7F ", 10000));
    process->Signal(SIGINT);
    const CtlResult r = process->Wait(30000);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_NE(r.out.find("41 00 7F "), std::string::npos) << r.out;
}

}  // namespace
