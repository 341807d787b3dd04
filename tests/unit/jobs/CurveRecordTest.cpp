/*
 * Checks how a curve calibration record is turned into text, encoded as UTF-16 and saved. The
 * tests follow that path: FormatCurveRecord builds the header, a grid and a column, the encoder
 * puts a byte-order mark in front, and AppendCurveRecord adds the bytes to a file. The file tests
 * build their expected content with the same formatter and encoder, so they rely on the text and
 * byte tests before them. They also cover several processes writing at once and a write that is
 * cut short.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "jobs/CurveRecord.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"

namespace {

// tm counts years from 1900 and months from 0, so these values stand for 5 March 2024. The
// single-digit fields would reveal zero padding in the time line.
std::tm SomeTime()
{
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    return t;
}

// results[k] for zoom max - k * step, with values of every width and sign.
CCurveRecord RecordOf(int count)
{
    // The upper zoom follows from the count: 23 results at step 1 run from zoom 0 to 22. A count
    // of 0 gives an upper zoom of -1, which the layout test expects in the header as it stands.
    CCurveRecord record{0, static_cast<int16_t>(count - 1), 1, {}};
    for (int k = 0; k < count; ++k)
        record.results.push_back(static_cast<int16_t>(k * 37 - 300));
    return record;
}

// Empty lines are kept, so the tests can check the blank lines between blocks by index. Text after
// the last line feed is not returned but reported as a failure.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text does not end with a line feed";
    return lines;
}

// The buffer easily holds an int in the formats used here, at most 11 characters plus a space and
// a comma.
std::string Cell(int value, const char* format)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

TEST(CurveRecordText, ThreeResultsLowestZoomFirst)
{
    // Results are held from the highest zoom down, so 120 belongs to zoom 100 and -15 to zoom 0,
    // and the text lists them in reverse. A grid cell is a space, the number padded to four places
    // and a comma. The column drops the comma and the row's indent of four spaces.
    const CCurveRecord record{0, 100, 50, {120, 87, -15}};
    const std::string expected = "//机芯曲线校准结果\n"
                                 "//机芯曲线校准参数配置：Min ZOOM = 0, Max ZOOM = 100, Step = 50, Curve Count = 3\n"
                                 "//机芯曲线校准时间：2024年3月5日7时8分9秒\n"
                                 "    "
                                 "  -15,"
                                 "   87,"
                                 "  120,"
                                 "\n"
                                 "\n\n"
                                 "  -15\n"
                                 "   87\n"
                                 "  120\n"
                                 "\n\n";
    EXPECT_EQ(FormatCurveRecord(record, SomeTime()), expected);
}

TEST(CurveRecordText, TimeLineIsNotZeroPadded)
{
    std::tm t = SomeTime();
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 0;
    t.tm_sec = 59;
    EXPECT_EQ(FormatTimeLine(t), "//机芯曲线校准时间：2024年12月31日23时0分59秒\n");
}

struct LayoutCase {
    const char* name;
    int count;
    // The expected grid rows, ten values to a row and the rest in the last. Exactly ten must not
    // start an empty second row.
    std::vector<int> rowSizes;
};

class CurveRecordLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(CurveRecordLayout, GridOfTenThenColumn)
{
    const LayoutCase& c = GetParam();
    const CCurveRecord record = RecordOf(c.count);
    const std::vector<std::string> lines = Lines(FormatCurveRecord(record, SomeTime()));
    // Three header lines, the grid rows, two blank lines, one line per value and two blank lines:
    // 3 + 3 + 2 + 23 + 2 = 33 for 23 results. This has to be an ASSERT because the code below
    // indexes the lines without checking.
    ASSERT_EQ(lines.size(), 3 + c.rowSizes.size() + 2 + size_t(c.count) + 2);
    EXPECT_EQ(lines[1], "//机芯曲线校准参数配置：Min ZOOM = 0, Max ZOOM = " + std::to_string(c.count - 1) +
                            ", Step = 1, Curve Count = " + std::to_string(c.count));

    // Lowest zoom first: the last result leads.
    auto valueAt = [&](int i) { return int{record.results[size_t(c.count - 1 - i)]}; };
    size_t line = 3;
    // Runs on across the rows, so each row continues where the one before ended.
    int i = 0;
    for (int rowSize : c.rowSizes) {
        std::string row = "    ";
        for (int j = 0; j < rowSize; ++j)
            row += Cell(valueAt(i++), " %4d,");
        EXPECT_EQ(lines[line++], row);
    }
    EXPECT_EQ(lines[line++], "");
    EXPECT_EQ(lines[line++], "");
    for (int k = 0; k < c.count; ++k)
        EXPECT_EQ(lines[line++], Cell(valueAt(k), " %4d"));
    EXPECT_EQ(lines[line++], "");
    EXPECT_EQ(lines[line++], "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Counts, CurveRecordLayout,
                         testing::Values(LayoutCase{"NoRunGivesFourLineFeeds", 0, {}},
                                         LayoutCase{"OneValueOneRow", 1, {1}},
                                         LayoutCase{"TenNoEmptySecondRow", 10, {10}},
                                         LayoutCase{"ElevenSpillsOne", 11, {10, 1}},
                                         LayoutCase{"TwentyThreeTenTenThree", 23, {10, 10, 3}}), CaseName());
// clang-format on

TEST(CurveRecordText, WideValuesAreNotCut)
{
    const CCurveRecord record{0, 0, 1, {-12345}};
    const std::vector<std::string> lines = Lines(FormatCurveRecord(record, SomeTime()));
    EXPECT_EQ(lines[3], "     -12345,");
    EXPECT_EQ(lines[6], " -12345");
}

struct EncodeCase {
    const char* name;
    std::string utf8;
    std::string bytes;  // after FF FE
};

class Utf16Encoding : public testing::TestWithParam<EncodeCase> {};

// Each byte of a malformed sequence becomes its own U+FFFD, bytes FD FF: two for the truncated and
// overlong rows, three for the encoded surrogate. Expected texts containing a zero byte are given
// with an explicit length, since they would otherwise end at that byte.
TEST_P(Utf16Encoding, LittleEndianBehindTheMark)
{
    EXPECT_EQ(EncodeUtf16LeWithBom(GetParam().utf8), std::string("\xFF\xFE") + GetParam().bytes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16Encoding,
    testing::Values(EncodeCase{"EmptyIsMarkOnly", "", ""}, EncodeCase{"AsciiLowByteFirst", "A\n", {"A\0\n\0", 4}},
                    EncodeCase{"FullWidthColon", "：", "\x1A\xFF"}, EncodeCase{"Han", "机", "\x3A\x67"},
                    EncodeCase{"BeyondBmpAsSurrogatePair", "\xF0\x9F\x98\x80", {"\x3D\xD8\x00\xDE", 4}},
                    EncodeCase{"TruncatedSequence", "\xE6\x9C", "\xFD\xFF\xFD\xFF"},
                    EncodeCase{"OverlongSlash", "\xC0\xAF", "\xFD\xFF\xFD\xFF"},
                    EncodeCase{"EncodedSurrogate", "\xED\xA0\x80", "\xFD\xFF\xFD\xFF\xFD\xFF"}), CaseName());
// clang-format on

TEST(CurveRecordBytes, LineFeedsOnlyAndFullWidthColons)
{
    const std::string bytes = EncodeUtf16LeWithBom(FormatCurveRecord(RecordOf(23), SomeTime()));
    ASSERT_EQ(bytes.size() % 2, 0u);
    int lineFeeds = 0;
    int colons = 0;
    // Starts at 2 to skip the mark and goes through the text one 16-bit unit at a time.
    for (size_t i = 2; i < bytes.size(); i += 2) {
        // Without the casts a byte of 0x80 or more could be negative where char is signed, and
        // sign extension would spoil the combined unit.
        const int unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        EXPECT_NE(unit, 0x0D) << "carriage return at " << i;
        EXPECT_NE(unit, ':') << "ASCII colon at " << i;
        lineFeeds += unit == 0x0A;
        colons += unit == 0xFF1A;
    }
    // Headers, grid rows, blank lines, values and blank lines for 23 results. The two colons are
    // those of the parameter line and the time line.
    EXPECT_EQ(lineFeeds, 3 + 3 + 2 + 23 + 2);
    EXPECT_EQ(colons, 2);
}

struct ExtensionCase {
    const char* name;
    std::string chosen;
    std::string used;
};

class TextExtension : public testing::TestWithParam<ExtensionCase> {};

// A dot counts as starting an extension only inside the file name, and neither as its first nor as
// its last character. So "result." becomes "result..txt", and a dot in a folder name has no
// effect.
TEST_P(TextExtension, AppendedOnlyWithoutOne) { EXPECT_EQ(WithTextExtension(GetParam().chosen), GetParam().used); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, TextExtension,
    testing::Values(ExtensionCase{"BareName", "/data/result", "/data/result.txt"},
                    ExtensionCase{"OtherExtensionKept", "/data/result.dat", "/data/result.dat"},
                    ExtensionCase{"TxtKept", "/data/result.txt", "/data/result.txt"},
                    ExtensionCase{"DotInFolderOnly", "/data/run.2/result", "/data/run.2/result.txt"},
                    ExtensionCase{"LeadingDotIsNoExtension", "/data/.result", "/data/.result.txt"},
                    ExtensionCase{"TrailingDotIsNoExtension", "/data/result.", "/data/result..txt"},
                    ExtensionCase{"RelativeBareName", "result", "result.txt"}), CaseName());
// clang-format on

class CurveRecordFile : public testing::Test {
protected:
    TempWorkDir m_dir{"morven-curves"};
    const CCurveRecord m_record = RecordOf(23);
    // Must stay below m_record, since members are initialised in the order of declaration and this
    // one is computed from it.
    const std::string m_bytes = EncodeUtf16LeWithBom(FormatCurveRecord(m_record, SomeTime()));
};

// A byte-order mark in the middle of a file is a stray U+FEFF to every reader.
TEST_F(CurveRecordFile, AppendedRecordCarriesNoSecondMark)
{
    // An empty return value means success. The first call creates the file and writes the mark,
    // the second finds content and leaves it out. A record without results still adds its header
    // and blank lines.
    const std::string path = m_dir.File("result.txt");
    EXPECT_EQ(AppendCurveRecord(path, m_record, SomeTime()), "");
    const CCurveRecord empty;
    EXPECT_EQ(AppendCurveRecord(path, empty, SomeTime()), "");
    EXPECT_EQ(ReadBytes(path), m_bytes + EncodeUtf16Le(FormatCurveRecord(empty, SomeTime())));
}

TEST_F(CurveRecordFile, ExistingContentIsKeptAndAnEmptyFileGetsTheMark)
{
    // Whether the mark is written depends on the file being empty, not on its content: "earlier"
    // does not begin with a mark and still gets none. substr(2) removes the two mark bytes from
    // the expected record.
    const std::string notes = m_dir.File("notes.dat");
    WriteBytes(notes, "earlier");
    EXPECT_EQ(AppendCurveRecord(notes, m_record, SomeTime()), "");
    EXPECT_EQ(ReadBytes(notes), "earlier" + m_bytes.substr(2));

    const std::string empty = m_dir.File("empty.txt");
    WriteBytes(empty, "");
    EXPECT_EQ(AppendCurveRecord(empty, m_record, SomeTime()), "");
    EXPECT_EQ(ReadBytes(empty), m_bytes);
}

TEST_F(CurveRecordFile, ReplaceLeavesThisRecordAlone)
{
    const std::string path = m_dir.File("result.txt");
    WriteBytes(path, "\xFF\xFE"
                     "e\0a\0r\0l\0i\0e\0r\0");
    // Replace drops the old content, so the file counts as empty again and gets one mark of its
    // own.
    EXPECT_EQ(AppendCurveRecord(path, m_record, SomeTime(), RecordWrite::Replace), "");
    EXPECT_EQ(ReadBytes(path), m_bytes);
}

// Several processes saving into one file at once: each record whole, one mark at the start.
TEST_F(CurveRecordFile, ConcurrentSavesAppendWholeRecords)
{
    // Six processes with 15 records each give 90. The records are identical, so the expected
    // content does not depend on which process comes first.
    constexpr int kWriters = 6;
    constexpr int kRecordsEach = 15;
    const std::string path = m_dir.File("shared.txt");
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            // The save stands on the left of &&, so it runs even after an earlier one failed and
            // the number of attempts stays the same.
            for (int r = 0; r < kRecordsEach; ++r)
                ok = AppendCurveRecord(path, m_record, SomeTime()).empty() && ok;
            ::_exit(ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    // The file may be read only after all of the writers have ended.
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string expected = "\xFF\xFE";
    for (int i = 0; i < kWriters * kRecordsEach; ++i)
        expected += m_bytes.substr(2);
    const std::string file = ReadBytes(path);
    EXPECT_EQ(file.size(), expected.size());
    // Compared as a bool, so a mismatch prints the short text instead of both contents.
    EXPECT_TRUE(file == expected) << "records interleaved or marked twice";
}

TEST_F(CurveRecordFile, UnopenablePathIsReportedAndCreatesNothing)
{
    // Two ways for the open to fail: the path is a folder, or its parent folder does not exist.
    // The missing parent must not be created along the way.
    const std::string folder = m_dir.File("folder");
    std::filesystem::create_directory(folder);
    for (const std::string& path : {folder, m_dir.File("missing/result.txt")}) {
        const std::string message = AppendCurveRecord(path, m_record, SomeTime());
        EXPECT_NE(message.find("无法打开文件"), std::string::npos) << message;
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing")));
}

// A disk that fills up half-way through a record: the file goes back to what it held.
TEST_F(CurveRecordFile, WriteStoppedHalfWayLeavesNoPartialRecord)
{
    const std::string path = m_dir.File("full.txt");
    WriteBytes(path, "earlier");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error that the code under test can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Room for the 7 bytes already there and about half of the record, so writing starts and then
    // fails. Only the soft limit is lowered, which allows it to be raised again afterwards.
    tight.rlim_cur = 7 + m_bytes.size() / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const std::string message = AppendCurveRecord(path, m_record, SomeTime());
    // The limit and the handler are process-wide, so both are put back before the checks, and a
    // failing check cannot leave them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_NE(message.find("写入文件"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(path), "earlier");
}

}  // namespace
