// Output that cannot be written is no success (exit 4, the file and the reason named), and a
// refused command leaves the files it was given as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "CtlFixture.h"
#include "support/CaseName.h"

namespace {

struct LostOutputCase {
    const char* name;
    std::vector<std::string> args;
    bool stdoutFull;    // stdout is /dev/full
    const char* named;  // the file the message names
    bool sendsNothing;  // refused before the run
};

class CtlLostOutputTest : public CtlTest, public ::testing::WithParamInterface<LostOutputCase> {};

TEST_P(CtlLostOutputTest, ExitsFourNamingTheFileAndTheReason)
{
    const LostOutputCase& c = GetParam();
    std::filesystem::create_directory(m_work.File("folder.txt"));
    std::vector<std::string> args = {"--device", m_sim->DevicePath()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CtlResult r = m_runner->Start(args, c.stdoutFull ? "/dev/full" : "")->Wait(120000);
    EXPECT_EQ(r.exitCode, 4) << Describe(r);
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    if (c.stdoutFull || std::string(c.named) == "/dev/full") {
        EXPECT_NE(r.err.find(std::strerror(ENOSPC)), std::string::npos) << r.err;
    }
    if (c.sendsNothing) {
        EXPECT_EQ(RequestsBeforeSentinel(), std::vector<std::string>{}) << m_sim->LogText();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CtlLostOutputTest,
    ::testing::Values(
        LostOutputCase{"PlainResultToAFullDisk", {"params"}, true, "stdout", false},
        LostOutputCase{"JsonCurveRunToAFullDisk",
                       {"--json", "calibrate-curve", "--min", "40", "--max", "40", "--step", "1"},
                       true,
                       "stdout",
                       false},
        LostOutputCase{"JsonMonitorToAFullDisk", {"--json", "monitor", "--seconds", "1"}, true, "stdout", false},
        LostOutputCase{"TraceToAFullDisk", {"--trace", "/dev/full", "limits"}, false, "/dev/full", false},
        // /proc takes no new file, not even from root; a folder is no file to append to.
        LostOutputCase{"SaveIntoProc",
                       {"calibrate-curve", "--min", "40", "--max", "40", "--step", "1", "--save", "/proc/version"},
                       false,
                       "/proc/version.txt",
                       true},
        LostOutputCase{"SaveOntoAFolder",
                       {"calibrate-curve", "--min", "40", "--max", "40", "--step", "1", "--save", "folder.txt"},
                       false,
                       "folder.txt",
                       true}), CaseName());
// clang-format on

TEST_F(CtlTest, RefusedCommandsLeaveAnExistingTraceFileAsItWas)
{
    const std::string trace = m_work.File("trace.log");
    const std::string before = "eighteen bytes ...";
    WriteBytes(trace, before);
    const CtlResult usage = Ctl({"--trace", trace, "limits", "--fast"});
    EXPECT_EQ(usage.exitCode, 2) << Describe(usage);
    const CtlResult noPort = CtlBare({"--device", m_work.File("no-such-tty"), "--trace", trace, "limits"});
    EXPECT_EQ(noPort.exitCode, 3) << Describe(noPort);
    EXPECT_EQ(ReadBytes(trace), before);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

// A folder under the settings file's name cannot be written by anyone, root included.
TEST_F(CtlTest, SettingsThatCannotBeKeptAreSaidOnceNamingTheFile)
{
    std::filesystem::create_directory(SettingsPath());
    const CtlResult r = CtlBare({"user", "defaults"});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    const size_t said = r.err.find(SettingsPath());
    EXPECT_NE(said, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(SettingsPath(), said + 1), std::string::npos) << r.err;
}

}  // namespace
