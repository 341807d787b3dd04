// camsim's place in the port folder: the COM<n> link, refusal of a taken number, clean exit,
// and a line that keeps working while clients open, close and die.
#include "SimLine.h"
#include "support/CamSimProcess.h"
#include "support/PtyPair.h"
#include "support/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The string is built from the length readlink returns, because readlink writes no terminator. A
// path that is missing or is no symbolic link gives an empty string.
std::string LinkTarget(const std::string& path)
{
    char target[4096] = {};
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

// lstat looks at the link itself, so a link whose pty is gone still counts as existing. stat would
// follow it and report it missing.
bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

TEST(CamSimPortLink, DefaultNumbersStartAtTwoHundredAndDoNotCollide)
{
    TempFolder folder("camsim-ports");
    CamSimProcess first({}, folder.Path());
    // Starts while the first simulator is alive and holds COM200 in the same folder, so it has to
    // move on to 201.
    CamSimProcess second({}, folder.Path());
    EXPECT_EQ(first.ComNumber(), 200);
    EXPECT_EQ(second.ComNumber(), 201);
    EXPECT_EQ(first.LinkPath(), folder.Path() + "/COM200");
    EXPECT_EQ(LinkTarget(first.LinkPath()), first.DevicePath());
    EXPECT_EQ(LinkTarget(second.LinkPath()), second.DevicePath());
}

TEST(CamSimPortLink, ChosenNumberTakenByALiveDeviceIsRefusedClearly)
{
    TempFolder folder("camsim-ports");
    CamSimProcess first({"--com", "7"}, folder.Path());
    EXPECT_EQ(first.LinkPath(), folder.Path() + "/COM7");
    // A refused start shows as an exception from the constructor, so reaching FAIL means the
    // second simulator came up. The message must name both the number and the device that holds
    // it.
    try {
        CamSimProcess second({"--com", "7"}, folder.Path());
        FAIL() << "a second simulator took COM7";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("COM7 is taken"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(first.DevicePath()), std::string::npos) << error.what();
    }
    EXPECT_EQ(LinkTarget(first.LinkPath()), first.DevicePath()) << "the refused start must leave the link alone";
}

TEST(CamSimPortLink, StaleLinkIsReplacedAndAFileIsNever)
{
    TempFolder folder("camsim-ports");
    // A dangling link: nothing lives at its target, so COM200 counts as free although the name
    // exists in the folder.
    ASSERT_EQ(::symlink("/dev/pts/does-not-exist", (folder.Path() + "/COM200").c_str()), 0);
    {
        CamSimProcess sim({}, folder.Path());
        EXPECT_EQ(sim.ComNumber(), 200);
    }
    const std::string file = folder.Path() + "/COM9";
    // An empty regular file under a port's name. It is no link, so the simulator must refuse to
    // start rather than remove it.
    std::fclose(std::fopen(file.c_str(), "w"));
    EXPECT_THROW(CamSimProcess({"--com", "9"}, folder.Path()), std::runtime_error);
    EXPECT_TRUE(Exists(file));
    ::unlink(file.c_str());
}

// A simulator killed with SIGKILL leaves its link, and the kernel gives its pty's number to
// the next pty opened: the next simulator takes the number back rather than passing it by.
TEST(CamSimPortLink, LinkLeftBySigkillIsReplacedAlsoWhenItsPtyNumberWasReused)
{
    TempFolder folder("camsim-ports");
    CamSimProcess killed({}, folder.Path());
    ::kill(killed.Pid(), SIGKILL);
    killed.Stop();
    // The rest of the test only means something if the link outlived its simulator and still names
    // the old pty.
    ASSERT_EQ(LinkTarget(folder.Path() + "/COM200"), killed.DevicePath());
    const PtyPair reuser;  // the lowest free number: usually the killed simulator's
    CamSimProcess next({}, folder.Path());
    // The kernel need not hand out the same pty number again, so the message tells whether it did.
    // The expectation holds in both cases.
    EXPECT_EQ(next.ComNumber(), 200) << "pty number reused: " << (reuser.SlavePath() == killed.DevicePath());
    EXPECT_EQ(LinkTarget(next.LinkPath()), next.DevicePath());
}

TEST(CamSimPortLink, MissingFolderIsCreatedPrivate)
{
    TempFolder folder("camsim-ports");
    const std::string nested = folder.Path() + "/ports";
    {
        CamSimProcess sim({}, nested);
        struct stat info {};
        ASSERT_EQ(::stat(nested.c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: everything for the owner,
        // nothing for group and others.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    ::rmdir(nested.c_str());
}

// The parameter is the signal number, so one test body covers each signal in the instantiation
// below.
class CamSimCleanExit : public testing::TestWithParam<int> {};

TEST_P(CamSimCleanExit, SignalRemovesTheLinkAndExitsZero)
{
    CamSimProcess sim;
    const std::string link = sim.LinkPath();
    ASSERT_TRUE(Exists(link));
    {
        SimLine line(sim.DevicePath());  // a client still holding the line must not hold up the exit
        ::kill(sim.Pid(), GetParam());
        // Waiting inside the scope makes the shutdown begin while the client still has the line
        // open. The client closes only at the brace below.
        EXPECT_TRUE(sim.WaitForLog("camsim stopping (signal " + std::to_string(GetParam()) + ")", 5000))
            << sim.LogText();
    }
    // This is a raw wait status: WIFEXITED tells a normal exit from a death by signal, and
    // WEXITSTATUS means something only after a normal exit.
    const int status = sim.Stop();
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << sim.StderrText();
    EXPECT_FALSE(Exists(link));
}

INSTANTIATE_TEST_SUITE_P(Signals, CamSimCleanExit, testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Int"; });

TEST(CamSimPortLink, LineKeepsWorkingAcrossRepeatedOpenAndClose)
{
    CamSimProcess sim;
    // Each pass opens the line through the link, needs a full 15-byte reply, and closes it again
    // when `line` leaves the scope.
    for (int session = 0; session < 5; ++session) {
        SimLine line(sim.LinkPath());
        EXPECT_EQ(line.Transact(HexBytes("5A A5 00 02 08 07 FF"), 15).size(), 15u) << "session " << session;
    }
    EXPECT_TRUE(sim.WaitForLog("port closed", 5000)) << sim.LogText();
    EXPECT_NE(sim.LogText().find("port opened"), std::string::npos);
}

// The kernel closes a killed client's descriptors: the line hangs up like any other close.
TEST(CamSimPortLink, ClientKilledWithSigkillLetsGoOfThePort)
{
    CamSimProcess sim;
    const pid_t client = ::fork();
    // The child only opens the line and sleeps until it is killed. If the open fails it leaves
    // through _exit, which runs none of the exit handlers and flushes none of the stdio buffers
    // copied from the test process.
    if (client == 0) {
        if (::open(sim.DevicePath().c_str(), O_RDWR | O_NOCTTY) < 0)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ASSERT_GT(client, 0);
    // The kill must wait until the simulator has seen the open. A client killed before that would
    // leave no close to observe.
    EXPECT_TRUE(sim.WaitForLog("port opened", 5000)) << sim.LogText();
    ::kill(client, SIGKILL);
    ::waitpid(client, nullptr, 0);
    EXPECT_TRUE(sim.WaitForLog("port closed", 5000)) << sim.LogText();
    SimLine line(sim.DevicePath());
    EXPECT_EQ(line.Transact(HexBytes("5A A5 00 02 08 07 FF"), 15).size(), 15u) << sim.LogText();
}

TEST(CamSimPortLink, PartialFrameOfAClosedSessionDoesNotSpoilTheNext)
{
    CamSimProcess sim;
    {
        SimLine line(sim.DevicePath());
        // Five bytes of a request that takes seven in the other tests, so the frame is still
        // incomplete when the client closes.
        line.Send(HexBytes("5A A5 00 02 08"));
    }
    // The log line shows that the leftover bytes were given up as unknown. Sending the next frame
    // before that could join it to them.
    EXPECT_TRUE(sim.WaitForLog("unknown 5A A5 00 02 08", 5000)) << sim.LogText();
    SimLine line(sim.DevicePath());
    EXPECT_EQ(HexText(line.Transact(HexBytes("5A A5 00 02 08 03 FF"), 9)), "5A A5 00 03 08 03 00 00 FF");
}

}  // namespace
