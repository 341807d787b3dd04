/*
 * Runs the download job against a pty whose far end plays the boot loader, and checks what arrived
 * there, what the user was told and in what state the port was left. The fixture records the job's
 * callbacks in vectors and can ask for a stop through one of them. A test sets the far end's
 * answer and the path the file dialog returns, starts the job, then compares results. Downloads
 * that get past the open-panel check must end with the panel port restored, whether sent, stopped,
 * cancelled or failed. The progress arithmetic and the file reader are tested on their own,
 * without a port.
 */
#include "jobs/DownloadJob.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "DownloadLine.h"
#include "serial/RuntimeException.h"
#include "support/CaseName.h"

namespace {

const Bytes kGoodAnswer = {0xBF, 0x12, 0x34, 0x00};

class DownloadJobTest : public testing::Test {
protected:
    // Failure texts from the job's callback land in the same list as the prompter's messages, so a
    // test sees both in one place. The stop callback compares the count of recorded positions with
    // the limit, which makes the moment of a stop depend on progress and not on time.
    DownloadJobTest()
    {
        m_job.SetCallbacks(
            {[this](bool busy) { m_busy.push_back(busy); }, [this](int maximum) { m_ranges.push_back(maximum); },
             [this](int position) { m_positions.push_back(position); },
             [this] { return m_stopAfterPositions >= 0 && int(m_positions.size()) >= m_stopAfterPositions; },
             [this](const std::string& text) { m_line.m_prompter.m_messages.push_back(text); }});
        m_line.OpenPanel();
    }

    // The panel's own settings are back and the port is open, as after "打开"; the page's
    // button was given back.
    void ExpectPanelPortRestored()
    {
        // The whole vector is compared, so a button taken twice or given back twice fails too.
        EXPECT_EQ(m_busy, (std::vector<bool>{true, false}));
        EXPECT_TRUE(m_line.m_port.IsOpen());
        EXPECT_EQ(m_line.LineBaud(), PanelConsole::kPanelBaud);
    }

    // Must stay above m_job, which is built from this line's console and handle and has to be
    // destroyed before them.
    DownloadLine m_line;
    CDownloadJob m_job{m_line.m_console, m_line.m_handle};
    std::vector<bool> m_busy;
    std::vector<int> m_ranges;
    std::vector<int> m_positions;
    // A stop is asked once this many progress positions came; -1 never.
    int m_stopAfterPositions = -1;
};

struct HandshakeCase {
    const char* name;
    Bytes answer;
    bool accepted;
};

class Handshake : public DownloadJobTest, public testing::WithParamInterface<HandshakeCase> {};

// Calls the handshake alone, so the port is still open at 57600 afterwards; going back to the
// panel's 19200 is checked only for whole downloads. The far end must hold the single byte 0x40,
// with or without an acceptable answer.
TEST_P(Handshake, AnswerDecidesAndNothingFollowsTheDetectionByte)
{
    m_line.m_far.SetAnswer(GetParam().answer);

    EXPECT_EQ(m_job.AutoBaudHandshake(), GetParam().accepted);

    EXPECT_TRUE(m_line.m_port.IsOpen());
    EXPECT_EQ(m_line.LineBaud(), 57600u);
    EXPECT_EQ(m_line.m_far.Received(), Bytes{0x40});
    if (GetParam().accepted)
        EXPECT_TRUE(m_line.m_prompter.m_messages.empty());
    else
        EXPECT_EQ(m_line.m_prompter.m_messages, std::vector<std::string>{CDownloadJob::kNoAnswerText});
}

// An accepted answer starts at BF, whatever came before it, and has 00 as its fourth byte. An
// empty answer makes the far end send nothing.
const HandshakeCase kHandshakeCases[] = {
    {"GoodAnswer", kGoodAnswer, true},
    {"WrongLastByte", {0xBF, 0x12, 0x34, 0x01}, false},
    {"Silent", {}, false},
    {"BytesBeforeSyncByteSkipped", {0x00, 0x55, 0xBF, 0x12, 0x34, 0x00}, true},
    // Two bytes only: the unwritten rest of the answer buffer must not pass for 00.
    {"ShortAnswerNotCompletedByZeros", {0xBF, 0x12}, false},
};

INSTANTIATE_TEST_SUITE_P(DownloadJob, Handshake, testing::ValuesIn(kHandshakeCases), CaseName());

// The expected numbers follow from 4096-byte blocks: a file of n bytes takes n / 4096 + 1 writes,
// and each write moves the bar by 10. So 5000 bytes give 2 writes and a range of 20, while 8192
// give 3, the last one empty.
struct ImageCase {
    const char* name;
    size_t bytes;
    int range;
    std::vector<int> positions;  // the reset to 0, then one step per write
    int writes;
};

class Image : public DownloadJobTest, public testing::WithParamInterface<ImageCase> {};

TEST_P(Image, ArrivesUnchangedWithItsProgressAndThePanelPortComesBack)
{
    const TempFile file(GetParam().bytes);
    m_line.m_far.SetAnswer(kGoodAnswer);
    m_line.m_prompter.m_answer = file.Path();

    const CDownloadJob::Result result = m_job.DownloadToMemory(CDownloadJob::ChooseLoaderFile);

    EXPECT_EQ(result.outcome, CDownloadJob::Outcome::Sent);
    EXPECT_EQ(result.bytes, GetParam().bytes);
    EXPECT_EQ(result.writes, GetParam().writes);
    EXPECT_EQ(m_ranges, std::vector<int>{GetParam().range});
    EXPECT_EQ(m_positions, GetParam().positions);
    EXPECT_EQ(m_line.m_prompter.m_filters, std::vector<std::string>{"LDR文件 (*.ldr)|*.ldr|All Files (*.*)|*.*||"});
    EXPECT_TRUE(m_line.m_prompter.m_messages.empty());
    Bytes expected{0x40};
    expected.insert(expected.end(), file.Content().begin(), file.Content().end());
    // The job can return before the far end's thread has read everything, so this waits for the
    // expected count. The detection byte 0x40 comes first, then the file's bytes.
    EXPECT_EQ(m_line.m_far.ReceivedAtLeast(expected.size()), expected);
    ExpectPanelPortRestored();
}

const ImageCase kImageCases[] = {
    {"ShortFileOneWrite", 100, 10, {0, 10}, 1},
    {"TwoFullBlocksThenEmptyWrite", 8192, 30, {0, 10, 20, 30}, 3},
    {"BlockAndRest", 5000, 20, {0, 10, 20}, 2},
    {"EmptyFileStillOneWrite", 0, 10, {0, 10}, 1},
};

INSTANTIATE_TEST_SUITE_P(DownloadJob, Image, testing::ValuesIn(kImageCases), CaseName());

// The prompter's answer is left empty, which is how the dialog reports a cancel. The far end would
// answer, so its empty log shows that no detection byte was sent before a file was chosen.
TEST_F(DownloadJobTest, CancelledFileDialogSendsNothingAndRestoresThePanelPort)
{
    m_line.m_far.SetAnswer(kGoodAnswer);

    const CDownloadJob::Result result = m_job.DownloadToMemory(CDownloadJob::ChooseLoaderFile);

    EXPECT_EQ(result.outcome, CDownloadJob::Outcome::Cancelled);
    EXPECT_EQ(m_line.m_far.Received(), Bytes{}) << "the handshake waits for a file";
    EXPECT_TRUE(m_ranges.empty());
    ExpectPanelPortRestored();
}

struct StopCase {
    const char* name;
    int blocksSent;  // before the stop is asked
};

class DownloadStop : public DownloadJobTest, public testing::WithParamInterface<StopCase> {};

// A stopped download ends before its next block, in whole blocks, and gives the port back
// as a finished one does.
TEST_P(DownloadStop, EndsBeforeTheNextBlockAndRestoresThePanelPort)
{
    const int blocksSent = GetParam().blocksSent;
    // Five full blocks and 10 bytes need six writes, so a stop after five still comes before the
    // last, short one.
    const TempFile file(5 * CDownloadJob::kBlockSize + 10);
    m_line.m_far.SetAnswer(kGoodAnswer);
    m_line.m_prompter.m_answer = file.Path();
    // With blocksSent 0 the limit is 1, reached by the reset to 0. The far end must still hold
    // 0x40, so that stop falls after the handshake and before the first block.
    m_stopAfterPositions = 1 + blocksSent;  // the reset to 0, then one a block

    const CDownloadJob::Result result = m_job.DownloadToMemory(CDownloadJob::ChooseLoaderFile);

    EXPECT_EQ(result.outcome, CDownloadJob::Outcome::Stopped);
    EXPECT_EQ(result.writes, blocksSent);
    Bytes expected{0x40};
    expected.insert(expected.end(), file.Content().begin(),
                    file.Content().begin() + blocksSent * long(CDownloadJob::kBlockSize));
    EXPECT_EQ(m_line.m_far.ReceivedAtLeast(expected.size()), expected);
    EXPECT_TRUE(m_line.m_prompter.m_messages.empty());
    ExpectPanelPortRestored();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DownloadJob, DownloadStop,
                         testing::Values(StopCase{"BeforeTheFileIsChosen", 0}, StopCase{"AfterTwoBlocks", 2},
                                         StopCase{"BeforeTheLastWrite", 5}), CaseName());
// clang-format on

TEST_F(DownloadJobTest, NoAnswerSendsNoImageAndRestoresThePanelPort)
{
    // No answer is set, so the far end stays silent. The dialog is still shown once, because the
    // file is chosen before the handshake.
    const TempFile file(100);
    m_line.m_prompter.m_answer = file.Path();

    const CDownloadJob::Result result = m_job.DownloadToMemory(CDownloadJob::ChooseLoaderFile);

    EXPECT_EQ(result.outcome, CDownloadJob::Outcome::NoAnswer);
    EXPECT_EQ(m_line.m_prompter.m_filters.size(), 1u);
    EXPECT_EQ(m_line.m_far.Received(), Bytes{0x40});
    EXPECT_EQ(m_line.m_prompter.m_messages, std::vector<std::string>{CDownloadJob::kNoAnswerText});
    ExpectPanelPortRestored();
}

TEST_F(DownloadJobTest, RaisedFailureStillRestoresThePanelPortAndPropagates)
{
    m_line.m_far.SetAnswer(kGoodAnswer);
    m_line.m_prompter.m_answer = "/nonexistent/boot.ldr";

    // The file cannot be read, and the far end must have received nothing: reading comes before
    // the detection byte.
    EXPECT_THROW(m_job.DownloadToMemory(CDownloadJob::ChooseLoaderFile), CRuntimeException);

    EXPECT_EQ(m_line.m_far.Received(), Bytes{});
    ExpectPanelPortRestored();
}

TEST_F(DownloadJobTest, StalledLastWriteIsAFailureNotASentImage)
{
    const TempFile file(100);
    m_line.m_far.SetAnswer(kGoodAnswer);
    // The handshake succeeds and the line then stops, so the image's only write is the one that
    // stalls.
    m_line.m_far.StopLineAfterAnswer();
    m_line.m_prompter.m_answer = file.Path();

    try {
        m_job.DownloadToMemory(CDownloadJob::ChooseLoaderFile);
        ADD_FAILURE() << "a stalled image was reported as sent";
    } catch (const CRuntimeException& e) {
        EXPECT_EQ(ExceptionText(e), "Send not completed, write data fail");
    }
    // The bar must not stand at full after a failure. The empty check comes first because back()
    // on an empty vector is undefined.
    EXPECT_TRUE(m_positions.empty() || m_positions.back() < m_ranges.back());
    m_line.m_far.RestartLine();
    ExpectPanelPortRestored();
}

TEST_F(DownloadJobTest, ClosedPanelRefusesBeforeTouchingThePort)
{
    m_line.m_port.Close();
    m_line.m_console.m_panelOpen = false;

    const CDownloadJob::Result result = m_job.DownloadToMemory(CDownloadJob::ChooseLoaderFile);

    EXPECT_EQ(result.outcome, CDownloadJob::Outcome::PortClosed);
    EXPECT_EQ(m_line.m_prompter.m_messages, std::vector<std::string>{"请先打开串行口！"});
    EXPECT_EQ(m_line.m_console.m_ensureCalls, 0);
    EXPECT_TRUE(m_busy.empty());
    EXPECT_FALSE(m_line.m_port.IsOpen());
    EXPECT_TRUE(m_line.m_far.Received().empty());
}

struct ProgressCase {
    const char* name;
    size_t writes;
    int maximum;
};

class ImageProgress : public testing::TestWithParam<ProgressCase> {};

// However many writes, the bar starts at 0, never goes back and ends exactly full.
TEST_P(ImageProgress, RangeFitsSixteenBitsAndRunsToFull)
{
    // At 10 a write, 3276 writes give 32760, which still fits; 3277 would give 32770, so the range
    // is held at 0x7FFF and positions have to be scaled.
    const CImageProgress progress(GetParam().writes);
    EXPECT_EQ(progress.Maximum(), GetParam().maximum);
    EXPECT_LE(progress.Maximum(), 0x7FFF);
    EXPECT_EQ(progress.PositionAfter(0), 0);
    int last = 0;
    for (size_t done = 1; done <= GetParam().writes; ++done) {
        const int position = progress.PositionAfter(done);
        // ASSERT ends the test at the first step back, instead of reporting up to 16385 of them.
        ASSERT_GE(position, last) << "after write " << done;
        last = position;
    }
    EXPECT_EQ(last, progress.Maximum());
}

const ProgressCase kProgressCases[] = {
    {"OneWrite", 1, 10},
    {"LargestUnscaledRange", 3276, 32760},
    {"FirstRangeThatWouldOverflow", 3277, 0x7FFF},
    {"SixtyFourMegabyteImage", (size_t{64} << 20) / 4096 + 1, 0x7FFF},
};

INSTANTIATE_TEST_SUITE_P(DownloadJob, ImageProgress, testing::ValuesIn(kProgressCases), CaseName());

TEST(LoaderFile, UnreadableOrOversizedFilesAreRefusedWithAMessage)
{
    const std::string oversized = std::filesystem::temp_directory_path() / "morven-oversized.ldr";
    // resize_file needs an existing file, so an empty one is created first. One byte over the
    // limit tests the boundary itself.
    std::ofstream(oversized).close();
    std::filesystem::resize_file(oversized, CDownloadJob::kMaxLoaderBytes + 1);  // sparse
    for (const std::string& path : {std::string("/nonexistent/boot.ldr"), std::string("/tmp"), oversized}) {
        try {
            CDownloadJob::ReadLoaderFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const CRuntimeException& e) {
            // The message must name the path, so the user can tell which file was refused.
            EXPECT_NE(ExceptionText(e).find(path), std::string::npos) << ExceptionText(e);
        }
    }
    std::filesystem::remove(oversized);
}

}  // namespace
