// What other processes and other users see of a profile write: concurrent writers lose nothing,
// a killed writer's copy is cleared away, a read-only file is never rewritten, a writable file in
// a read-only folder is written in place, another user's links are not followed, and root leaves
// a user's file the user's.
#include "platform/PrivateProfile.h"

#include "SettingsTestSupport.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsNames.h"
#include "settings/UserSettings.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

using platform::CreateProfile;
using platform::GetProfileString;
using platform::ProfileCreation;
using platform::ProfileEntry;
using platform::WriteProfileString;

namespace {

constexpr int kRounds = 300;

std::string KeyOf(char writer, int round) { return std::string(1, writer) + std::to_string(round); }

// Each writer stores keys of its own; a write that read the file before another writer's
// replacement and renamed after it would drop that writer's key.
int WriteOwnKeys(const StartGate& gate, const std::string& path, char writer, std::string_view section)
{
    gate.WaitInChild();
    for (int round = 0; round < kRounds; ++round) {
        if (!WriteProfileString(path, section, KeyOf(writer, round), std::to_string(round)))
            return 1;
    }
    return 0;
}

// The user data page's "缺省值" on a refused rate rewrites its whole section as one update.
int RepairUserSection(const StartGate& gate, const std::string& path, char writer)
{
    gate.WaitInChild();
    for (int round = 0; round < kRounds; ++round) {
        if (!WriteProfileString(path, ini::kUserSection, KeyOf(writer, round), std::to_string(round)) ||
            !WriteProfileString(path, ini::kUserSection, ini::kUserBaudRate, "1"))
            return 1;
        ReadUserDefaults({});
    }
    return 0;
}

class ConcurrentWriters : public testing::Test {
protected:
    std::vector<std::string> MissingKeys(std::string_view section, char writer) const
    {
        std::vector<std::string> missing;
        for (int round = 0; round < kRounds; ++round) {
            if (GetProfileString(m_path, section, KeyOf(writer, round), "", 10) != std::to_string(round))
                missing.push_back(KeyOf(writer, round));
        }
        return missing;
    }

    TempWorkDir m_dir;
    std::string m_path = SettingsFilePath();
    StartGate m_gate;
};

TEST_F(ConcurrentWriters, TwoProcessesWritingTheirOwnKeysLoseNothing)
{
    ChildProcess a([&] { return WriteOwnKeys(m_gate, m_path, 'a', "s"); });
    ChildProcess b([&] { return WriteOwnKeys(m_gate, m_path, 'b', "s"); });
    m_gate.Open();
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    EXPECT_EQ(MissingKeys("s", 'a'), std::vector<std::string>{});
    EXPECT_EQ(MissingKeys("s", 'b'), std::vector<std::string>{});
}

TEST_F(ConcurrentWriters, SectionRepairBesideAnotherSectionsWritesLosesNothing)
{
    ChildProcess user([&] { return RepairUserSection(m_gate, m_path, 'u'); });
    ChildProcess curve([&] { return WriteOwnKeys(m_gate, m_path, 'c', ini::kCurveSection); });
    m_gate.Open();
    EXPECT_EQ(user.Wait(), 0);
    EXPECT_EQ(curve.Wait(), 0);
    EXPECT_EQ(MissingKeys(ini::kUserSection, 'u'), std::vector<std::string>{});
    EXPECT_EQ(MissingKeys(ini::kCurveSection, 'c'), std::vector<std::string>{});
    EXPECT_EQ(GetProfileString(m_path, ini::kUserSection, ini::kUserBaudRate, "", 10), "9600");
    EXPECT_EQ(GetProfileString(m_path, ini::kUserSection, ini::kBrightness, "", 10), "2");
}

TEST_F(ConcurrentWriters, StartersOnAMissingFileCreateItOnceAndWhole)
{
    for (int round = 0; round < 20; ++round) {
        std::filesystem::remove(m_path);
        StartGate gate;
        std::vector<std::unique_ptr<ChildProcess>> starters;
        for (int i = 0; i < 3; ++i) {
            starters.push_back(std::make_unique<ChildProcess>([&] {
                gate.WaitInChild();
                return CreateSettingsFile(m_path) == platform::ProfileCreation::Failed ? 1 : 0;
            }));
        }
        gate.Open();
        for (auto& starter : starters)
            ASSERT_EQ(starter->Wait(), 0);
        const std::string fresh = m_dir.File("fresh.ini");
        std::filesystem::remove(fresh);
        ASSERT_EQ(CreateSettingsFile(fresh), platform::ProfileCreation::Created);
        ASSERT_EQ(ReadBytes(m_path), ReadBytes(fresh)) << "round " << round;
    }
}

struct PermissionCase {
    const char* name;
    mode_t folderMode;
    mode_t fileMode;
    bool nobodyOwnsFile;   // else root owns it (the writer is nobody, or we are)
    rlim_t fileSizeLimit;  // RLIM_INFINITY: none
    bool written;
    bool inPlace;  // the file keeps its identity
};

// The writer is an ordinary user: root would pass every permission check.
class ProfilePermissions : public testing::TestWithParam<PermissionCase> {
protected:
    TempWorkDir m_dir;
};

TEST_P(ProfilePermissions, WrittenOnlyWhereTheFileMayBe)
{
    const PermissionCase& c = GetParam();
    const bool root = geteuid() == 0;
    if (!root && !c.nobodyOwnsFile) {
        GTEST_SKIP() << "only root can make a file that belongs to another user";
    }
    ASSERT_EQ(chmod(m_dir.Path().c_str(), 0755), 0);
    const std::string folder = m_dir.File("folder");
    const std::string path = folder + "/test.ini";
    const std::string before = "[s]\nEV值=9\n";
    std::filesystem::create_directory(folder);
    WriteBytes(path, before);
    ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
    if (root && c.nobodyOwnsFile) {
        ASSERT_EQ(chown(path.c_str(), kNobodyUid, kNobodyGid), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    const std::string value(c.fileSizeLimit == RLIM_INFINITY ? 1 : 2000, '2');
    ReplacementWatch watch(path);

    ChildProcess writer(
        [&] {
            if (c.fileSizeLimit != RLIM_INFINITY) {
                signal(SIGXFSZ, SIG_IGN);
                const struct rlimit limit {
                    c.fileSizeLimit, c.fileSizeLimit
                };
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            return WriteProfileString(path, "s", "EV值", value) ? 0 : 1;
        },
        root ? ChildProcess::As::Nobody : ChildProcess::As::Self);
    const std::optional<int> status = writer.Wait();
    chmod(folder.c_str(), 0755);
    if (status == ChildProcess::kCannotDropPrivileges) {
        GTEST_SKIP() << "cannot become an unprivileged user to test permissions";
    }

    EXPECT_EQ(status, c.written ? 0 : 1);
    EXPECT_EQ(ReadBytes(path), c.written ? "[s]\nEV值=" + value + "\n" : before);
    EXPECT_EQ(watch.Replaced(), c.written && !c.inPlace);
    EXPECT_EQ(DirectoryEntries(folder), std::vector<std::string>{"test.ini"});
}

// Root passes every permission check, but a file with no write bit is meant to stay as it is.
TEST(ProfileReadOnlyFile, NotRewrittenByAnyWriterRootIncluded)
{
    TempWorkDir dir;
    const std::string path = dir.File("test.ini");
    const std::string before = "[s]\nEV值=9\n";
    WriteBytes(path, before);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);

    EXPECT_FALSE(WriteProfileString(path, "s", "EV值", "2"));
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"test.ini"});
}

const PermissionCase kPermissionCases[] = {
    {"WritableFileInWritableFolderIsReplaced", 0777, 0644, true, RLIM_INFINITY, true, false},
    {"ReadOnlyFileIsNotRewritten", 0777, 0444, true, RLIM_INFINITY, false, false},
    {"ReadOnlyFileInReadOnlyFolder", 0555, 0444, true, RLIM_INFINITY, false, false},
    {"WritableFileInReadOnlyFolderIsWrittenInPlace", 0555, 0644, true, RLIM_INFINITY, true, true},
    // /tmp's rule: anyone may create, only the owner may replace.
    {"OthersWritableFileInStickyFolderIsWrittenInPlace", 01777, 0666, false, RLIM_INFINITY, true, true},
    // Room is reserved before the first byte changes, as a full disk would refuse it.
    {"InPlaceWriteThatDoesNotFitLeavesTheOldFile", 0555, 0644, true, 1024, false, true},
};

INSTANTIATE_TEST_SUITE_P(PrivateProfile, ProfilePermissions, testing::ValuesIn(kPermissionCases), CaseName());

// A writer killed between making its copy and renaming it leaves the copy behind; the next
// write clears the copies of processes that are gone and keeps a live writer's.
TEST(ProfileKilledWriter, NextWriteRemovesTheCopiesOfProcessesThatAreGone)
{
    TempWorkDir dir;
    const std::string path = dir.File("test.ini");
    WriteBytes(path, "[s]\nk=1\n");
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string stale = ".test.ini.tmp-" + std::to_string(gone) + "-3";
    const std::string live = ".test.ini.tmp-1-0";  // init never goes
    const std::string unrelated = ".other.ini.tmp-" + std::to_string(gone) + "-0";
    for (const std::string& name : {stale, live, unrelated})
        WriteBytes(dir.File(name), "[s]\nk=");

    ASSERT_TRUE(WriteProfileString(path, "s", "k", "2"));
    EXPECT_EQ(ReadBytes(path), "[s]\nk=2\n");
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{unrelated, live, "test.ini"}));
}

struct LinkCase {
    const char* name;
    bool linkOfNobody;    // the link belongs to another user
    bool targetOfNobody;  // the file it leads to belongs to another user
    bool dangling;
    bool followed;
};

class ProfileLink : public testing::TestWithParam<LinkCase> {
protected:
    TempWorkDir m_dir;
};

TEST_P(ProfileLink, FollowedOnlyWhenItAndItsFileAreOurs)
{
    const LinkCase& c = GetParam();
    if ((c.linkOfNobody || c.targetOfNobody) && geteuid() != 0)
        GTEST_SKIP() << "only root can make a link or a file that belongs to another user";
    const std::string target = m_dir.File("profile");
    const std::string before = "export PATH\n";
    if (!c.dangling)
        WriteBytes(target, before);
    const std::string path = m_dir.File("test.ini");
    std::filesystem::create_symlink(target, path);
    if (c.targetOfNobody) {
        ASSERT_EQ(chown(target.c_str(), kNobodyUid, kNobodyGid), 0);
    }
    if (c.linkOfNobody) {
        ASSERT_EQ(lchown(path.c_str(), kNobodyUid, kNobodyGid), 0);
    }

    EXPECT_EQ(WriteProfileString(path, "s", "k", "1"), c.followed);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    if (c.dangling) {
        EXPECT_FALSE(std::filesystem::exists(target));
    } else {
        EXPECT_EQ(ReadBytes(target), c.followed ? before + "[s]\nk=1\n" : before);
    }
    const ProfileEntry entry{"s", "k", "1"};
    if (!c.followed) {
        EXPECT_EQ(CreateProfile(path, std::span(&entry, 1)),
                  c.dangling ? ProfileCreation::Failed : ProfileCreation::AlreadyThere);
    }
}

const LinkCase kLinkCases[] = {
    {"OursToOurFileIsFollowed", false, false, false, true},
    {"OursToAnotherUsersFileIsRefused", false, true, false, false},
    {"AnotherUsersToOurFileIsRefused", true, false, false, false},
    {"DanglingIsRefused", false, false, true, false},
};

INSTANTIATE_TEST_SUITE_P(PrivateProfile, ProfileLink, testing::ValuesIn(kLinkCases), CaseName());

TEST(ProfileOfAnotherUser, RootsReplacementKeepsItsOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root writes another user's file";
    TempWorkDir dir;
    const std::string path = dir.File("test.ini");
    WriteBytes(path, "[s]\nk=1\n");
    ASSERT_EQ(chown(path.c_str(), kNobodyUid, kNobodyGid), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ReplacementWatch watch(path);

    ASSERT_TRUE(WriteProfileString(path, "s", "k", "2"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobodyUid);
    EXPECT_EQ(st.st_gid, kNobodyGid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(watch.Replaced()) << "replaced whole, not overwritten in place";
    EXPECT_EQ(ReadBytes(path), "[s]\nk=2\n");
}

}  // namespace
