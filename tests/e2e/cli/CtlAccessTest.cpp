// A device the user may not open: morvenctl names the device, the group that owns it and the
// command that adds the user to that group, on stderr, and exits 3. As root (who may open
// anything) the run drops to the unprivileged user "nobody" in the child.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/PtyPair.h"

namespace {

struct SendRun {
    int exitCode = -1;
    std::string err;
};

// morvenctl --device `device` send AB, as `user` when given (root only).
SendRun SendAs(const std::string& device, const passwd* user)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::close(pipeFds[0]);
        if (::chdir("/") != 0)
            ::_exit(120);
        if (user && (::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 || ::setuid(user->pw_uid) != 0))
            ::_exit(121);
        ::execl(MORVENCTL_PATH, "morvenctl", "--device", device.c_str(), "send", "AB", static_cast<char*>(nullptr));
        ::_exit(122);
    }
    ::close(pipeFds[1]);
    SendRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CtlAccessTest, DeviceTheUserMayNotOpenNamesItsGroupAndTheCommandThatAddsTheUser)
{
    PtyPair pty;
    const passwd* user = nullptr;
    if (::geteuid() == 0) {
        user = ::getpwnam("nobody");
        if (!user)
            GTEST_SKIP() << "running as root and there is no user 'nobody' to drop to";
        // As a serial adapter is set up on Debian: root's, group dialout (else tty), rw for the group.
        const group* owners = ::getgrnam("dialout");
        if (!owners)
            owners = ::getgrnam("tty");
        ASSERT_NE(owners, nullptr);
        ASSERT_EQ(::chown(pty.SlavePath().c_str(), 0, owners->gr_gid), 0);
    }
    // Owner bits none, group rw: the owner is refused, a member of the group would not be.
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), user ? 0660 : 0060), 0);
    struct stat st {};
    ASSERT_EQ(::stat(pty.SlavePath().c_str(), &st), 0);
    const group* owners = ::getgrgid(st.st_gid);
    ASSERT_NE(owners, nullptr);
    const std::string groupName = owners->gr_name;

    const SendRun run = SendAs(pty.SlavePath(), user);

    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find(pty.SlavePath()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("该设备属于 " + groupName + " 组"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("sudo usermod -aG " + groupName + " $USER"), std::string::npos) << run.err;
}

}  // namespace
