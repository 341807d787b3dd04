/*
 * Tests the INI reader and writer by the exact bytes it leaves on disk. Tables cover parsing,
 * in-place edits and refused writes, each against a fresh temporary directory; single tests then
 * cover encodings, snapshots, updates of several keys, and what happens to the file itself when it
 * is replaced. The common rule is that a write changes the lines it was asked to change and keeps
 * the rest, the encoding and line ends included, or returns false and leaves the file as it was.
 * Reads give the caller's default where no value can be found.
 */
#include "platform/PrivateProfile.h"

#include "SettingsTestSupport.h"
#include "platform/CodePage.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

using platform::CreateProfile;
using platform::GetProfileString;
using platform::ProfileCreation;
using platform::ProfileEntry;
using platform::WriteProfileString;
using platform::WriteProfileStrings;

using namespace std::string_literals;

namespace {

constexpr const char* kName = "test.ini";

struct ReadCase {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    const char* defaultValue;
    // Counts characters with room for a terminator, as the Windows profile functions do: 10 gives
    // at most 9 characters, and 1 gives an empty text. The limit applies to the default too, and a
    // Chinese character counts as one although it takes three bytes in UTF-8.
    int bufferChars;
    std::string expected;
};

class ProfileRead : public testing::TestWithParam<ReadCase> {
protected:
    TempWorkDir m_dir;
};

TEST_P(ProfileRead, Value)
{
    const ReadCase& c = GetParam();
    WriteBytes(m_dir.File(kName), c.content);
    EXPECT_EQ(GetProfileString(m_dir.File(kName), c.section, c.key, c.defaultValue, c.bufferChars), c.expected);
}

// Names match without regard to ASCII case, and blanks around names and values are dropped, as are
// quotes if they stand at both ends. A key that is present but empty gives an empty text; the
// default is for a missing key or section. Where a key occurs twice in a section, the first one
// counts.
const ReadCase kReadCases[] = {
    {"SectionNameCaseIgnored", "[Port]\nbaud=1\n", "PORT", "baud", "d", 10, "1"},
    {"KeyNameCaseIgnored", "[s]\nBaudRate=1\n", "s", "baudrate", "d", 10, "1"},
    {"ChineseNamesMatchExactly", "[端口配置信息]\n波特率=9600\n", "端口配置信息", "波特率", "", 10, "9600"},
    {"ValueCutToBuffer", "[s]\nk=0123456789AB\n", "s", "k", "", 10, "012345678"},
    {"ChineseValueCutByCharactersNotBytes", "[s]\nk=一二三四五六七八九十\n", "s", "k", "", 10, "一二三四五六七八九"},
    {"DefaultCutToBuffer", "[s]\n", "s", "k", "0123456789", 10, "012345678"},
    {"BufferOfOneHoldsNothing", "[s]\nk=v\n", "s", "k", "", 1, ""},
    {"BlanksAroundNameAndValueTrimmed", "  [ s ]  \n\t k \t=  v w \t\n", "s", "k", "", 10, "v w"},
    {"EnclosingQuotesDropped", "[s]\nk=\"9600\"\n", "s", "k", "", 10, "9600"},
    {"UnpairedQuoteKept", "[s]\nk=\"9600\n", "s", "k", "", 10, "\"9600"},
    {"MissingSectionGivesDefault", "[t]\nk=1\n", "s", "k", "COM0", 10, "COM0"},
    {"MissingKeyGivesDefault", "[s]\nj=1\n", "s", "k", "-200", 10, "-200"},
    {"EmptyValueIsNotTheDefault", "[s]\nk=\n", "s", "k", "100", 10, ""},
    {"CommentIsNotAKey", "[s]\n;k=1\n", "s", "k", "d", 10, "d"},
    {"LineWithoutEqualsIsNotAKey", "[s]\nk\n", "s", "k", "d", 10, "d"},
    {"KeyOfNextSectionNotSeen", "[s]\nj=1\n[t]\nk=2\n", "s", "k", "d", 10, "d"},
    {"KeyBeforeAnySectionNotSeen", "k=1\n[s]\n", "s", "k", "d", 10, "d"},
    {"SecondSectionOfSameName", "[a]\nk=1\n[b]\nk=2\n", "b", "k", "d", 10, "2"},
    {"FirstOfDuplicateKeysWins", "[s]\nk=1\nK=2\n", "s", "k", "d", 10, "1"},
    {"CrLfLineEnds", "[s]\r\nk=v\r\n", "s", "k", "", 10, "v"},
    {"Utf8BomSkipped", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "", 10, "v"},
    {"LastLineWithoutNewline", "[s]\nk=v", "s", "k", "", 10, "v"},
    {"BareCrEndingTheFileIsALineEnd", "[s]\r\nk=v\r", "s", "k", "", 10, "v"},
    {"BareCrLineEnds", "[s]\rj=1\rk=v\r", "s", "k", "", 10, "v"},
    {"EqualsInsideValueKept", "[s]\nk=a=b\n", "s", "k", "", 10, "a=b"},
};

INSTANTIATE_TEST_SUITE_P(PrivateProfile, ProfileRead, testing::ValuesIn(kReadCases), CaseName());

struct WriteCase {
    const char* name;
    // nullopt and an empty string are different starts: in one the write must create the file, in
    // the other it finds a file with no sections.
    std::optional<std::string> before;  // nullopt: no file yet
    const char* section;
    const char* key;
    const char* value;
    // The whole file is compared, so a row also fixes where new lines go. In
    // NewKeyFollowsLastKeyOfSection, c=3 lands right after a=1, ahead of the blank line and the
    // comment that belong to the next section. A replaced line is written afresh: "  k = 1  "
    // becomes "k=2", without its blanks but with the key spelled as the file had it.
    std::string after;
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {
protected:
    TempWorkDir m_dir;
};

TEST_P(ProfileWrite, File)
{
    const WriteCase& c = GetParam();
    if (c.before)
        WriteBytes(m_dir.File(kName), *c.before);
    // Must succeed before the bytes are worth comparing; a refused write would leave the old
    // content and give a misleading difference.
    ASSERT_TRUE(WriteProfileString(m_dir.File(kName), c.section, c.key, c.value));
    EXPECT_EQ(ReadBytes(m_dir.File(kName)), c.after);
}

// clang-format off
const WriteCase kWriteCases[] = {
    {"CreatesFileSectionAndKey", std::nullopt, "s", "k", "v", "[s]\nk=v\n"},
    {"EmptyFileGetsSection", "", "s", "k", "v", "[s]\nk=v\n"},
    {"ReplacesValueKeepingEveryOtherLine",
     "; written by hand\n[s]\n\nunknown=x\n  k = 1  \n;k=old\n\n[t]\nk=9\n", "s", "k", "2",
     "; written by hand\n[s]\n\nunknown=x\nk=2\n;k=old\n\n[t]\nk=9\n"},
    {"KeepsTheStoredSpellingOfNames", "[S]\nKey=1\n", "s", "key", "2", "[S]\nKey=2\n"},
    {"NewKeyFollowsLastKeyOfSection", "[s]\na=1\n\n; about t\n[t]\nb=2\n", "s", "c", "3",
     "[s]\na=1\nc=3\n\n; about t\n[t]\nb=2\n"},
    {"NewKeyInHeaderOnlySection", "[s]\n[t]\n", "s", "k", "v", "[s]\nk=v\n[t]\n"},
    {"NewSectionAfterLastLineWithoutNewline", "[s]\na=1", "t", "b", "2", "[s]\na=1\n[t]\nb=2\n"},
    {"NewKeyAfterLastLineWithoutNewline", "[s]\na=1", "s", "b", "2", "[s]\na=1\nb=2\n"},
    {"KeepsCrLfLineEnds", "[s]\r\na=1\r\n", "s", "b", "2", "[s]\r\na=1\r\nb=2\r\n"},
    // A CRLF cut after its CR: the CR stays the line's end instead of becoming part of its value.
    {"BareCrEndingTheLastLineKeptAsLineEnd", "[s]\r\na=1\r", "s", "b", "2", "[s]\r\na=1\r\nb=2\r\n"},
    {"BareCrEndingTheLastLineOfAnLfFile", "[s]\na=1\r", "t", "b", "2", "[s]\na=1\r\n[t]\nb=2\n"},
    {"BareCrEndingALineThatIsReplaced", "[s]\na=1\r", "s", "a", "2", "[s]\na=2\r"},
    // Bare CRs as the file's line ends: its keys are found, new lines end as the file's do.
    {"BareCrFileKeyReplaced", "[s]\ra=1\rb=2\r", "s", "a", "3", "[s]\ra=3\rb=2\r"},
    {"BareCrFileGetsKeyAndSection", "[s]\ra=1\r", "t", "b", "2", "[s]\ra=1\r[t]\rb=2\r"},
    {"KeepsUtf8Bom", "\xEF\xBB\xBF[s]\na=1\n", "s", "a", "是", "\xEF\xBB\xBF[s]\na=是\n"},
    {"OnlyFirstOfDuplicateSectionsWritten", "[s]\na=1\n[s]\na=2\n", "s", "a", "3", "[s]\na=3\n[s]\na=2\n"},
    {"EmptyValue", "[s]\na=1\n", "s", "a", "", "[s]\na=\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(PrivateProfile, ProfileWrite, testing::ValuesIn(kWriteCases), CaseName());

// Holds std::string fields where WriteCase has char pointers, so that a row can carry a NUL inside
// a value.
struct RefusedCase {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
};

class ProfileRefusedWrite : public testing::TestWithParam<RefusedCase> {
protected:
    TempWorkDir m_dir;
};

// Each of these would leave a file that reads back differently, or not at all.
TEST_P(ProfileRefusedWrite, FileUnchanged)
{
    const RefusedCase& c = GetParam();
    const std::string before = "[s]\nk=1\n";
    WriteBytes(m_dir.File(kName), before);
    // Both halves matter: the caller has to learn of the refusal, and the file has to keep its
    // bytes.
    EXPECT_FALSE(WriteProfileString(m_dir.File(kName), c.section, c.key, c.value));
    EXPECT_EQ(ReadBytes(m_dir.File(kName)), before);
}

// Taken literally, the value "1\n[t]" would end the key's line and open a section t, and a key
// ";k" would come back as a comment. An equals sign in a key would move the split: "k=j" with
// value 1 would read as k with value "j=1".
const RefusedCase kRefusedCases[] = {
    {"NewlineInValueWouldAddALine", "s", "k", "1\n[t]"},
    {"CarriageReturnInValue", "s", "k", "1\r"},
    {"NulInValue", "s", "k", std::string("1\0", 2)},
    {"EqualsInKey", "s", "k=j", "1"},
    {"KeyReadAsComment", "s", ";k", "1"},
    {"KeyReadAsSection", "s", "[k]", "1"},
    {"EmptyKey", "s", "", "1"},
    {"BracketInSection", "s]x", "k", "1"},
    {"EmptySection", "", "k", "1"},
    {"InvalidUtf8Value", "s", "k", "\xB6\xCB"},
};

INSTANTIATE_TEST_SUITE_P(PrivateProfile, ProfileRefusedWrite, testing::ValuesIn(kRefusedCases), CaseName());

// Shared by the tests that need their own steps rather than a table row; the file does not exist
// until a test writes it.
class ProfileFile : public testing::Test {
protected:
    std::string Path() const { return m_dir.File(kName); }
    TempWorkDir m_dir;
};

TEST_F(ProfileFile, MissingFileGivesDefault)
{
    EXPECT_EQ(GetProfileString(Path(), "s", "k", "9600", 10), "9600");
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

// The bytes a Chinese Windows PC writes: "[端口配置信息]", a comment "; 注释", "波特率=9600",
// "校验位=无校验", CRLF line ends, all in GB18030.
const std::string kGbFile = "[\xB6\xCB\xBF\xDA\xC5\xE4\xD6\xC3\xD0\xC5\xCF\xA2]\r\n"
                            "; \xD7\xA2\xCA\xCD\r\n"
                            "\xB2\xA8\xCC\xD8\xC2\xCA=9600\r\n"
                            "\xD0\xA3\xD1\xE9\xCE\xBB=\xCE\xDE\xD0\xA3\xD1\xE9\r\n";

TEST_F(ProfileFile, Gb18030FileReadAsUtf8)
{
    WriteBytes(Path(), kGbFile);
    // Names and the result are UTF-8 although the file is not, so callers need not know how the
    // file is encoded.
    EXPECT_EQ(GetProfileString(Path(), "端口配置信息", "校验位", "", 10), "无校验");
    EXPECT_EQ(GetProfileString(Path(), "端口配置信息", "波特率", "", 10), "9600");
}

TEST_F(ProfileFile, Gb18030FileWrittenBackInGb18030ByteForByte)
{
    WriteBytes(Path(), kGbFile);
    // One replaced value and one new key: the first must be converted back to GB18030 within its
    // line, the second must also take over the CRLF line end. The section name and the comment
    // have to come out with their old bytes.
    ASSERT_TRUE(WriteProfileString(Path(), "端口配置信息", "校验位", "偶校验"));
    ASSERT_TRUE(WriteProfileString(Path(), "端口配置信息", "数据位", "8"));
    const std::string expected = "[\xB6\xCB\xBF\xDA\xC5\xE4\xD6\xC3\xD0\xC5\xCF\xA2]\r\n"
                                 "; \xD7\xA2\xCA\xCD\r\n"
                                 "\xB2\xA8\xCC\xD8\xC2\xCA=9600\r\n"
                                 "\xD0\xA3\xD1\xE9\xCE\xBB=\xC5\xBC\xD0\xA3\xD1\xE9\r\n"
                                 "\xCA\xFD\xBE\xDD\xCE\xBB=8\r\n";
    EXPECT_EQ(ReadBytes(Path()), expected);
    EXPECT_EQ(GetProfileString(Path(), "端口配置信息", "校验位", "", 10), "偶校验");
}

// Puts the UTF-16LE byte order mark in front. value() throws if the text cannot be converted, so a
// bad sample stops the test instead of producing an empty file.
std::string Utf16LeFile(const std::string& utf8) { return "\xFF\xFE" + platform::Utf8ToUtf16Le(utf8).value(); }

// The form Windows' wide profile functions read and write natively (Notepad's "Unicode").
TEST_F(ProfileFile, Utf16LeFileReadAndWrittenBackInUtf16Le)
{
    WriteBytes(Path(), Utf16LeFile("[端口配置信息]\r\n; 注释\r\n波特率=9600\r\n校验位=无校验\r\n"));
    EXPECT_EQ(GetProfileString(Path(), "端口配置信息", "波特率", "", 10), "9600");
    ASSERT_TRUE(WriteProfileString(Path(), "端口配置信息", "校验位", "偶校验"));
    ASSERT_TRUE(WriteProfileString(Path(), "端口配置信息", "数据位", "8"));
    // The expected bytes are built by the same helper, so the byte order mark must be there once,
    // at the front, and the new line must be in UTF-16LE with its CRLF.
    EXPECT_EQ(ReadBytes(Path()),
              Utf16LeFile("[端口配置信息]\r\n; 注释\r\n波特率=9600\r\n校验位=偶校验\r\n数据位=8\r\n"));
}

// The byte 0x0A inside a UTF-16 character (上 is 0A 4E) is no line end.
TEST_F(ProfileFile, Utf16LeLinesAreFoundInTheTextNotTheBytes)
{
    WriteBytes(Path(), Utf16LeFile("[s]\nk=上\nj=1\n"));
    EXPECT_EQ(GetProfileString(Path(), "s", "k", "", 10), "上");
    EXPECT_EQ(GetProfileString(Path(), "s", "j", "", 10), "1");
}

// A UTF-16BE file, or a UTF-16LE one with a lone surrogate, cannot be written back as it was:
// adding lines to it would ruin it for every reader, so it is left alone.
TEST_F(ProfileFile, FileInNoKnownEncodingIsNeverWritten)
{
    // The s suffix keeps the NUL bytes that a char pointer would stop at. The digit 1 is written
    // as \x31 because a plain 1 after \0 would be read as part of an octal escape.
    for (const std::string& bytes : {"\xFE\xFF\0[\0s\0]\0\r\0\nk\0=\0\x31"s, "\xFF\xFE[\0s\0]\0\n\0\x3D\xD8"s}) {
        WriteBytes(Path(), bytes);
        EXPECT_EQ(GetProfileString(Path(), "s", "k", "d", 10), "d");
        EXPECT_FALSE(WriteProfileString(Path(), "s", "k", "2"));
        EXPECT_EQ(ReadBytes(Path()), bytes);
    }
}

TEST_F(ProfileFile, SnapshotAnswersFromOneReadingOfTheFile)
{
    // Taken while there is no file: it goes on answering with the default even after the file
    // appears.
    const platform::CProfileSnapshot missing(Path());
    WriteBytes(Path(), "[s]\na=1\n");
    const platform::CProfileSnapshot snapshot(Path());
    WriteBytes(Path(), "[s]\na=2\nb=3\n");
    EXPECT_EQ(missing.Get("s", "a", "d", 10), "d");
    // The snapshot keeps a=1 from its own reading, and b, added later, stays unknown to it. The
    // direct read below goes to the file again and sees 2.
    EXPECT_EQ(snapshot.Get("s", "a", "", 10), "1");
    EXPECT_EQ(snapshot.Get("s", "b", "d", 10), "d");
    EXPECT_EQ(GetProfileString(Path(), "s", "a", "", 10), "2");
}

TEST_F(ProfileFile, SeveralKeysWrittenAsOneUpdate)
{
    WriteBytes(Path(), "[s]\na=1\n");
    // The entries alternate between sections on purpose: c comes last but must join a in [s],
    // ahead of the new [t].
    const ProfileEntry entries[] = {{"s", "a", "2"}, {"t", "b", "3"}, {"s", "c", "4"}};
    ASSERT_TRUE(WriteProfileStrings(Path(), entries));
    EXPECT_EQ(ReadBytes(Path()), "[s]\na=2\nc=4\n[t]\nb=3\n");
}

TEST_F(ProfileFile, OneRefusedKeyLeavesTheWholeUpdateUnwritten)
{
    const std::string before = "[s]\na=1\n";
    WriteBytes(Path(), before);
    // The first entry is valid on its own. It must still not be written, since a caller that gets
    // false relies on none of the update having been applied.
    const ProfileEntry entries[] = {{"s", "a", "2"}, {"s", "b", "3\n[x]"}};
    EXPECT_FALSE(WriteProfileStrings(Path(), entries));
    EXPECT_EQ(ReadBytes(Path()), before);
}

TEST_F(ProfileFile, ReplacementLeavesNoTemporaryFile)
{
    // The first round creates the file and the later ones replace it, so leftovers of either way
    // would show in the directory listing.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WriteProfileString(Path(), "s", "k" + std::to_string(i), "v"));
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::vector<std::string>{kName});
}

// Modes, file size limits, symbolic links a user may make and FIFOs are POSIX's.
#ifndef _WIN32
TEST_F(ProfileFile, ReplacementKeepsPermissions)
{
    WriteBytes(Path(), "[s]\nk=1\n");
    // An unusual mode, so that a replacement file with default rights would be noticed.
    ASSERT_EQ(chmod(Path().c_str(), 0640), 0);
    ASSERT_TRUE(WriteProfileString(Path(), "s", "k", "2"));
    struct stat st {};
    ASSERT_EQ(stat(Path().c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The file size limit makes the write fail part-way even for root, as a full disk would.
TEST_F(ProfileFile, FailedWriteLeavesOldFileAndNoTemporary)
{
    const std::string before = "[s]\nk=1\n";
    WriteBytes(Path(), before);
    const std::string longValue(4000, 'x');  // more than the limit, but a valid single line

    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ignore {};
    struct sigaction previous {};
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error the code can handle, so this must be in place before the limit is
    // lowered.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    struct rlimit small = old;
    // Lowers the soft limit alone. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Kept in a variable so that the limit and the signal are put back before any expectation
    // runs: the limit holds for the whole process and could cut off a test report written to a
    // file as well.
    const bool written = WriteProfileString(Path(), "s", "k", longValue);
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(Path()), before);
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::vector<std::string>{kName});
}

TEST_F(ProfileFile, WriteThroughSymbolicLinkKeepsTheLink)
{
    // The target sits in a directory of its own, so the last check can tell whether a temporary
    // file was left beside the real file and not just beside the link.
    std::filesystem::create_directory(m_dir.File("real"));
    const std::string target = m_dir.File("real/shared.ini");
    WriteBytes(target, "[s]\nk=1\n");
    std::filesystem::create_symlink(target, Path());
    ASSERT_TRUE(WriteProfileString(Path(), "s", "k", "2"));
    // A rename onto the link's own path would put a plain file in its place and leave the target
    // with the old value.
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
    EXPECT_EQ(ReadBytes(target), "[s]\nk=2\n");
    EXPECT_EQ(DirectoryEntries(m_dir.File("real")), std::vector<std::string>{"shared.ini"});
}

// A FIFO under the settings name must neither block a read nor be replaced by a write.
TEST_F(ProfileFile, FifoIsNotAProfile)
{
    // No process opens the other end. An ordinary open for reading would wait for a writer and
    // hang the test, so finishing at all is part of the result.
    ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
    const ProfileEntry entry{"s", "k", "1"};
    // Failed rather than AlreadyThere: something has the name, but it is not a file that settings
    // could be read from.
    EXPECT_EQ(CreateProfile(Path(), std::span(&entry, 1)), ProfileCreation::Failed);
    EXPECT_EQ(GetProfileString(Path(), "s", "k", "d", 10), "d");
    EXPECT_FALSE(WriteProfileString(Path(), "s", "k", "1"));
    EXPECT_TRUE(std::filesystem::is_fifo(Path()));
}
#endif

TEST_F(ProfileFile, CreatedOnlyWhereNoFileIs)
{
    const ProfileEntry entries[] = {{"s", "a", "1"}, {"s", "b", "2"}};
    std::filesystem::create_directory(m_dir.File("dir.ini"));
    EXPECT_EQ(CreateProfile(m_dir.File("dir.ini"), entries), ProfileCreation::Failed);
    EXPECT_EQ(CreateProfile(Path(), entries), ProfileCreation::Created);
    EXPECT_EQ(ReadBytes(Path()), "[s]\na=1\nb=2\n");
    // An empty file still counts as present. It must be left empty and not filled with the
    // entries, so creation goes by whether the file exists and not by what it holds.
    WriteBytes(Path(), "");
    EXPECT_EQ(CreateProfile(Path(), entries), ProfileCreation::AlreadyThere);
    EXPECT_EQ(ReadBytes(Path()), "");
}

}  // namespace
