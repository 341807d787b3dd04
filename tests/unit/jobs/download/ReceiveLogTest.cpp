#include "jobs/ReceiveLog.h"

#include "support/CaseName.h"
#include "support/Utf8Locale.h"
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Form = CReceiveLog::Form;
using Blocks = std::vector<std::string>;

// What a view does with the changes: its text must always equal the log's own.
class FakeView {
public:
    void Apply(const CReceiveLog::Change& change)
    {
        if (change.reset) {
            m_text = change.append;
            ++m_resets;
            return;
        }
        if (change.removeLines > 0) {
            size_t cut = 0;
            for (size_t i = 0; i < change.removeLines; ++i) {
                const size_t nl = m_text.find('\n', cut);
                ASSERT_NE(nl, std::string::npos) << "view has fewer lines than it is told to remove";
                cut = nl + 1;
            }
            m_text = change.prepend + m_text.substr(cut);
        }
        m_text += change.append;
    }
    void Sync(const CReceiveLog& log, Form form) { Apply(log.Read(form, m_cursor)); }

    std::string m_text;
    int m_resets = 0;
    CReceiveLog::Cursor m_cursor;
};

void Feed(CReceiveLog& log, const std::string& bytes)
{
    log.Append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class ReceiveLogTest : public Utf8LocaleTest {
protected:
    CReceiveLog m_log;
};

TEST_F(ReceiveLogTest, HexIsUpperCaseWithABlankPerByte)
{
    Feed(m_log, "\x0A\xFF");
    EXPECT_EQ(m_log.Text(Form::Hex), "0A FF ");
}

TEST_F(ReceiveLogTest, HexLinesHoldSixteenBytesHoweverTheBlocksFall)
{
    for (int i = 0; i < 20; ++i)
        Feed(m_log, std::string(1, static_cast<char>(i)));
    EXPECT_EQ(m_log.Text(Form::Hex), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n"
                                     "10 11 12 13 ");
}

struct TextCase {
    const char* name;
    Blocks blocks;
    std::string text;
};

class ReceiveText : public ReceiveLogTest, public testing::WithParamInterface<TextCase> {};

TEST_P(ReceiveText, BlocksShowAsText)
{
    for (const std::string& block : GetParam().blocks)
        Feed(m_log, block);
    EXPECT_EQ(m_log.Text(Form::Text), GetParam().text);
}

// clang-format off
const TextCase kTextCases[] = {
    {"PlainAscii", {"OK"}, "OK"},
    {"CharacterSplitAcrossBlocks", {"\xE7", "\xAB\xAF", "口"}, "端口"},
    {"CharacterSplitAfterTwoOfThreeBytes", {"a\xE7\xAB", "\xAF"}, "a端"},
    {"InvalidByteReplacedAndTheRestKept", {"a\xFF" "b"}, "a\xEF\xBF\xBD" "b"},
    {"BrokenSequenceReplacedWhenTheNextBlockEndsIt", {"\xE7", "A"}, "\xEF\xBF\xBD" "A"},
    // The Windows conversion stopped at a zero byte and lost the rest of its block.
    {"ZeroByteDoesNotHideWhatFollows", {std::string("AB\0CD\0", 6)}, "ABCD"},
    {"CrLfSplitAcrossBlocksIsOneBreak", {"one\r", "\ntwo\n", "three\rfour"}, "one\ntwo\nthree\nfour"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ReceiveLog, ReceiveText, testing::ValuesIn(kTextCases), CaseName());

TEST_F(ReceiveLogTest, EndlessTextLineIsBrokenBetweenCharacters)
{
    std::string chinese;
    for (size_t i = 0; i < CReceiveLog::kMaxTextLine; ++i)
        chinese += "中";
    Feed(m_log, chinese);
    const std::string text = m_log.Text(Form::Text);
    size_t start = 0;
    for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
        EXPECT_LE(nl - start, CReceiveLog::kMaxTextLine + 2);
        start = nl + 1;
    }
    std::string joined = text;
    std::erase(joined, '\n');
    EXPECT_EQ(joined, chinese);
}

TEST_F(ReceiveLogTest, ViewGetsOnlyWhatIsNew)
{
    FakeView view;
    Feed(m_log, "\x01");
    view.Sync(m_log, Form::Hex);
    Feed(m_log, "\x02\x03");
    const CReceiveLog::Change change = m_log.Read(Form::Hex, view.m_cursor);
    EXPECT_FALSE(change.reset);
    EXPECT_EQ(change.append, "02 03 ");
    EXPECT_TRUE(m_log.Read(Form::Hex, view.m_cursor).Empty());
}

TEST_F(ReceiveLogTest, OtherFormShowsTheWholeHistoryAndClearEmptiesBoth)
{
    FakeView hexView;
    Feed(m_log, "AB");
    hexView.Sync(m_log, Form::Hex);
    Feed(m_log, "C");

    FakeView textView;  // the toggle: a fresh view of the other form
    textView.Sync(m_log, Form::Text);
    EXPECT_EQ(textView.m_text, "ABC");

    m_log.Clear();
    hexView.Sync(m_log, Form::Hex);
    textView.Sync(m_log, Form::Text);
    EXPECT_EQ(hexView.m_text, "");
    EXPECT_EQ(textView.m_text, "");
    Feed(m_log, "\x10");
    hexView.Sync(m_log, Form::Hex);
    EXPECT_EQ(hexView.m_text, "10 ");
}

// Hours of traffic in a small log: memory stays bounded, the newest bytes stay, the marker
// shows at the top, and a view that keeps up follows without ever rebuilding its text.
TEST_F(ReceiveLogTest, BoundDropsOldestLinesBehindAMarker)
{
    CReceiveLog log(CReceiveLog::kMinimumLimit);
    FakeView hexView;
    FakeView textView;
    std::string block;
    for (int i = 0; i < 100; ++i)
        block += "line " + std::to_string(i) + "\r\n";
    uint8_t last = 0;
    for (int round = 0; round < 200; ++round) {
        Feed(log, block);
        last = static_cast<uint8_t>(round);
        Feed(log, std::string(1, static_cast<char>(last)));
        hexView.Sync(log, Form::Hex);
        textView.Sync(log, Form::Text);
        ASSERT_EQ(hexView.m_text, log.Text(Form::Hex)) << "round " << round;
        ASSERT_EQ(textView.m_text, log.Text(Form::Text)) << "round " << round;
    }
    const std::string marker = CReceiveLog::kDroppedMarker;
    for (const Form form : {Form::Hex, Form::Text}) {
        const std::string text = log.Text(form);
        EXPECT_LE(text.size(), log.Limit() + marker.size());
        EXPECT_EQ(text.rfind(marker, 0), 0u);
        EXPECT_EQ(text.find(marker, 1), std::string::npos);
    }
    const std::string hex = log.Text(Form::Hex);
    EXPECT_EQ(hex.substr(hex.size() - 3), "C7 ");
    EXPECT_EQ(hexView.m_resets, 1);
    EXPECT_EQ(textView.m_resets, 1);
}

// A flood outruns the view: it skips to the newest lines instead of taking in everything,
// and then follows again, its text the marker and the log's last lines.
TEST_F(ReceiveLogTest, ViewFarBehindSkipsToTheNewestLines)
{
    constexpr size_t kCatchUp = 4096;
    CReceiveLog log(CReceiveLog::kMinimumLimit);
    FakeView view;
    Feed(log, "start\n");
    view.Apply(log.Read(Form::Text, view.m_cursor, kCatchUp));
    const std::string marker = CReceiveLog::kDroppedMarker;
    for (const size_t behind : {size_t{5000}, 10 * CReceiveLog::kMinimumLimit}) {
        std::string lines;
        while (lines.size() < behind)
            lines += "line " + std::to_string(lines.size()) + "\n";
        Feed(log, lines);
        const CReceiveLog::Change change = log.Read(Form::Text, view.m_cursor, kCatchUp);
        EXPECT_TRUE(change.reset);
        EXPECT_LE(change.append.size(), marker.size() + kCatchUp);
        view.Apply(change);
        for (int round = 0; round < 100; ++round) {
            Feed(log, "more " + std::to_string(round) + "\n");
            view.Apply(log.Read(Form::Text, view.m_cursor, kCatchUp));
            const std::string text = log.Text(Form::Text);
            ASSERT_EQ(view.m_text.rfind(marker, 0), 0u);
            const std::string tail = view.m_text.substr(marker.size());
            ASSERT_LE(tail.size(), text.size());
            ASSERT_EQ(text.substr(text.size() - tail.size()), tail) << "round " << round;
            ASSERT_EQ(text[text.size() - tail.size() - 1], '\n') << "the view starts inside a line";
        }
    }
}

// After a skip to the newest lines the log keeps its line count as it goes instead of
// recounting its store: the view must then drop exactly the lines the log drops, so that once
// everything before the skip is gone the view is the log's own text again.
TEST_F(ReceiveLogTest, ViewThatSkippedAheadDropsExactlyTheLogsLines)
{
    constexpr size_t kCatchUp = 4096;
    const auto line = [](int i) {
        static const char* const kEndings[] = {"\r\n", "\n", "\r", "\r\r\n"};
        return std::string(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26)) + kEndings[i % 4];
    };
    CReceiveLog log(CReceiveLog::kMinimumLimit);
    FakeView hexView;
    FakeView textView;
    const auto sync = [&] {
        hexView.Apply(log.Read(Form::Hex, hexView.m_cursor, kCatchUp));
        textView.Apply(log.Read(Form::Text, textView.m_cursor, kCatchUp));
    };
    Feed(log, "start\n");
    sync();
    std::string burst;
    for (int i = 0; i < 3000; ++i)
        burst += line(i);
    Feed(log, burst);
    sync();
    ASSERT_EQ(textView.m_resets, 2) << "the burst did not make the view skip";
    for (int i = 0; i < 4000; ++i) {
        Feed(log, line(i));
        sync();
    }
    EXPECT_EQ(hexView.m_text, log.Text(Form::Hex));
    EXPECT_EQ(textView.m_text, log.Text(Form::Text));
}

// A reader on another thread sees a consistent text at every point (run under the sanitizers).
TEST_F(ReceiveLogTest, WorkerAppendsWhileTheViewReads)
{
    CReceiveLog log(CReceiveLog::kMinimumLimit);
    constexpr int kBlocks = 2000;
    std::thread worker([&] {
        for (int i = 0; i < kBlocks; ++i) {
            const uint8_t block[3] = {static_cast<uint8_t>(i), 0x0A, 0xE4};
            log.Append(block, sizeof block);
        }
    });
    FakeView view;
    for (int i = 0; i < 500; ++i)
        view.Sync(log, Form::Hex);
    worker.join();
    view.Sync(log, Form::Hex);
    EXPECT_EQ(view.m_text, log.Text(Form::Hex));
}

}  // namespace
