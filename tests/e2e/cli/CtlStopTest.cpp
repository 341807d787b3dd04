// SIGINT and SIGTERM during morvenctl's long runs: the run ends at its next step with exit 1,
// no result file is written and nothing of an unfinished run goes to the camera's flash.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "CtlFixture.h"
#include "support/CaseName.h"

namespace {

struct StopCase {
    const char* name;
    std::vector<std::string> simArgs;
    std::vector<std::string> args;
    const char* progressLine;  // camsim has logged this before the signal goes
    size_t progressCount;
    const char* neverLine;  // what an ended run must not have sent
    int signal;
};

class CtlStopTest : public CtlTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CtlStopTest, SignalEndsTheRunWithExitOneAndWritesNothing)
{
    const StopCase& c = GetParam();
    StartSim(c.simArgs);
    // An image that takes a while on the line, for the download.
    WriteBytes(m_work.File("big.ldr"), std::string(256 * 4096, '\x5A'));
    std::vector<std::string> args = {"--device", m_sim->DevicePath()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto process = m_runner->Start(args);
    bool progressed = false;
    for (int i = 0; i < 3000 && !progressed; ++i) {
        const std::string log = m_sim->LogText();
        size_t count = 0;
        for (size_t at = log.find(c.progressLine); at != std::string::npos; at = log.find(c.progressLine, at + 1))
            ++count;
        progressed = count >= c.progressCount;
        if (!progressed)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(progressed) << m_sim->LogText();
    process->Signal(c.signal);
    const CtlResult r = process->Wait(30000);

    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("stopped by a signal"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(std::filesystem::exists(m_work.File("result.txt")));
    EXPECT_EQ(m_sim->LogText().find(c.neverLine), std::string::npos) << m_sim->LogText();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Runs, CtlStopTest,
    ::testing::Values(
        StopCase{"CurveBySigint",
                 {"--calib-ms", "20"},
                 {"calibrate-curve", "--min", "0", "--max", "1000", "--step", "2", "--save", "result"},
                 "calibrated zoom ",
                 3,
                 "calibrate zoom 980 ",
                 SIGINT},
        StopCase{"CurveBySigterm",
                 {"--calib-ms", "20"},
                 {"calibrate-curve", "--min", "0", "--max", "1000", "--step", "2", "--save", "result"},
                 "calibrated zoom ",
                 3,
                 "calibrate zoom 980 ",
                 SIGTERM},
        // Inside a point the camera takes 55 s over: the wait ends on the signal, well within
        // the 30 s the test waits for the exit.
        StopCase{"CurveBySigtermInsideALongWait",
                 {"--calib-ms", "55000"},
                 {"calibrate-curve", "--min", "0", "--max", "100", "--step", "50", "--save", "result"},
                 "answer in 55000 ms",
                 1,
                 "calibrate zoom 50 ",
                 SIGTERM},
        StopCase{"OffsetBySigint",
                 {},
                 {"calibrate-offset", "--min", "-20", "--max", "20", "--write"},
                 "read-focus-value",
                 3,
                 "write-curve-offset",
                 SIGINT},
        StopCase{"DownloadBySigterm", {}, {"download", "big.ldr"}, "boot handshake", 1, "boot stream 1048576 bytes", SIGTERM}),
    CaseName());
// clang-format on

}  // namespace
