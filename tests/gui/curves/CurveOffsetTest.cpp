// The curve offset calibration page in the real console against camsim, whose focus measure
// peaks at the stored curve plus the true offsets it was given.
#include <QProgressBar>
#include <cstdio>
#include <fstream>

#include "CurvePageFixture.h"
#include "jobs/OffsetWord.h"
#include "pages/curves/CurveOffset.h"
#include "resources/Dialog131CurveOffsetIds.h"
#include "settings/SettingsNames.h"
#include "support/CaseName.h"

namespace {

namespace ids = resources::curve_offset;

// The calls of a test go in a fixed order: StartPage or Start brings up the console and fills the
// page, further typing and clicks adjust it, Mark notes the end of the log, and then the button
// under test is clicked. Log counts after the mark therefore hold the traffic of that one click.
// Since a click returns with its run finished, results can be read without waiting.
class CurveOffsetPage : public CurvePageFixture {
protected:
    // A small window keeps the sweeps short: 9 offsets an end. All three boxes are checked
    // (a fresh settings file leaves the far end off).
    void StartPage(std::vector<std::string> simArgs = {}, const char* lo = "-4", const char* hi = "4")
    {
        // The console has to be running before anything is typed or clicked, as P() needs the live
        // page.
        Start(kOffsetTab, std::move(simArgs));
        Type(ids::kWindowMinEdit, lo);
        Type(ids::kWindowMaxEdit, hi);
        for (int id : {ids::kNearModeCheck, ids::kFarModeCheck, ids::kAutoSaveCheck})
            SetMode(id, true);
    }
    // A cast to a reference throws std::bad_cast if another page is shown, so a wrong tab ends the
    // test instead of giving a null pointer.
    CCurveOffset& P() { return dynamic_cast<CCurveOffset&>(Page()); }

    // Clicks a check box into the wanted state (the click handler writes the settings key).
    void SetMode(int id, bool on)
    {
        // A click toggles the box, so one that already stands right must be left alone. A failed
        // assertion below leaves this helper but not the calling test.
        if (P().IsChecked(id) != on)
            Click(id);
        ASSERT_EQ(P().IsChecked(id), on);
    }

    // The offset words camsim stored after `mark`, in order.
    std::vector<unsigned> WordsWritten(size_t mark) const
    {
        std::vector<unsigned> words;
        for (const std::string& line : LogLines(mark, "curve offset word 0x")) {
            unsigned word = 0;
            // LogLines returned just the lines that contain the text, so find cannot miss here.
            // Parsing starts at the match, past whatever the log puts in front of it.
            if (std::sscanf(line.c_str() + line.find("curve offset word 0x"), "curve offset word 0x%x", &word) == 1)
                words.push_back(word);
        }
        return words;
    }

    // Counts log lines, one to a focus measure: a window of -4 to 4 gives 9 for each end that is
    // swept.
    size_t Measures(size_t mark) const { return LogLines(mark, " value ").size(); }
    bool ButtonsEnabled()
    {
        return P().IsEnabled(ids::kCalibrateButton) && P().IsEnabled(ids::kReadButton) &&
               P().IsEnabled(ids::kWriteButton);
    }
    QProgressBar& Bar() { return *P().ControlAs<QProgressBar>(ids::kProgressBar); }
};

TEST_F(CurveOffsetPage, BothEndsFindTheTrueOffsets)
{
    StartPage({"--near-offset", "3", "--far-offset", "-2"});
    const size_t mark = Mark();
    Click(ids::kCalibrateButton);

    EXPECT_EQ(P().Text(ids::kNearOffsetEdit), "3") << Messages();
    EXPECT_EQ(P().Text(ids::kFarOffsetEdit), "-2");
    // The near offset is the low byte and the far offset the high byte, both in two's complement:
    // 3 is 0x03 and -2 is 0xFE, together 0xFE03. One entry means both ends went out in a single
    // write.
    EXPECT_EQ(WordsWritten(mark), std::vector<unsigned>{0xFE03});
    EXPECT_EQ(Measures(mark), 18u);
    EXPECT_EQ(Points(P().Chart(), 0).size(), 9u);
    EXPECT_EQ(Points(P().Chart(), 1).size(), 9u);
    // The bar gets ten steps a measure: 9 offsets at 2 ends are 18 measures, so 180.
    EXPECT_EQ(Bar().maximum(), 180);
    EXPECT_EQ(Bar().value(), 180);
    EXPECT_TRUE(ButtonsEnabled());
    // The run stores the window, not the typing: a refused run leaves the file's old -20 in place.
    EXPECT_EQ(Stored(ini::kFocusMin), "-4");
    EXPECT_EQ(Stored(ini::kFocusMax), "4");
    EXPECT_TRUE(m_prompter.messages.empty()) << Messages();
    Snapshot("offset-both-ends");
}

// The stored window with seeded noise on the measure: 41 measures an end, the bar at 820.
TEST_F(CurveOffsetPage, DefaultWindowWithNoise)
{
    // The fixed seed makes the noise the same in each run, so exact offsets can be expected
    // despite it.
    StartPage({"--near-offset", "-6", "--far-offset", "11", "--noise", "20", "--seed", "7"}, "-20", "20");
    const size_t mark = Mark();
    Click(ids::kCalibrateButton);
    EXPECT_EQ(Measures(mark), 82u);
    EXPECT_EQ(Bar().maximum(), 820);
    EXPECT_EQ(Bar().value(), 820);
    EXPECT_EQ(P().Text(ids::kNearOffsetEdit), "-6");
    EXPECT_EQ(P().Text(ids::kFarOffsetEdit), "11");
    // The near offset is the first argument. With -6 as 0xFA and 11 as 0x0B, the byte order seen
    // above makes this 0x0BFA.
    EXPECT_EQ(WordsWritten(mark), std::vector<unsigned>{PackOffsetWord(-6, 11)});
    Snapshot("offset-default-window");
}

// The offsets are kept as text because the edits are compared as text; farShown is what the far
// edit holds after a run in which the far end was not swept.
struct FarOffCase {
    const char* name;
    const char* trueNear;
    unsigned word;
    const char* nearShown;
    const char* farShown;
};

class CurveOffsetFarOff : public CurveOffsetPage, public testing::WithParamInterface<FarOffCase> {};

TEST_P(CurveOffsetFarOff, NearOffsetAloneAsSixteenBits)
{
    const FarOffCase& c = GetParam();
    StartPage({"--near-offset", c.trueNear, "--far-offset", "1"});
    // StartPage has checked all three boxes, so the far one can be cleared only after it.
    SetMode(ids::kFarModeCheck, false);
    const size_t mark = Mark();
    Click(ids::kCalibrateButton);
    // With the far end off the near offset fills the whole word, sign extended: -3 becomes 0xFFFD,
    // where packing it with a far offset of 0 would give 0x00FD.
    EXPECT_EQ(WordsWritten(mark), std::vector<unsigned>{c.word});
    EXPECT_EQ(P().Text(ids::kNearOffsetEdit), c.nearShown);
    // The far edit follows the high byte of the written word: 0xFF of 0xFFFD shows as -1 and 0x00
    // of 0x0003 as 0. The simulator's true far offset of 1 must not turn up.
    EXPECT_EQ(P().Text(ids::kFarOffsetEdit), c.farShown);
    EXPECT_EQ(Points(P().Chart(), 0).size(), 9u);
    EXPECT_TRUE(Points(P().Chart(), 1).empty());
    // One end of 9 measures at ten steps each.
    EXPECT_EQ(Bar().maximum(), 90);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signs, CurveOffsetFarOff,
                         testing::Values(FarOffCase{"NegativeGivesFFFD", "-3", 0xFFFD, "-3", "-1"},
                                         FarOffCase{"PositiveGives0003", "3", 0x0003, "3", "0"}), CaseName());
// clang-format on

TEST_F(CurveOffsetPage, NearOffUsesTheTypedOffsetAndPlotsFarOnLineZero)
{
    StartPage({"--near-offset", "1", "--far-offset", "-2"});
    SetMode(ids::kNearModeCheck, false);
    // The typed 7 differs from the simulator's true near offset of 1, so the low byte of the word
    // tells which of the two was used.
    Type(ids::kNearOffsetEdit, "7");
    const size_t mark = Mark();
    Click(ids::kCalibrateButton);
    // The far sweep found -2, byte 0xFE, and the typed 7 went below it unchanged.
    EXPECT_EQ(WordsWritten(mark), std::vector<unsigned>{0xFE07});
    EXPECT_EQ(P().Text(ids::kNearOffsetEdit), "7");
    EXPECT_EQ(P().Text(ids::kFarOffsetEdit), "-2");
    EXPECT_EQ(Points(P().Chart(), 0).size(), 9u);
    EXPECT_TRUE(Points(P().Chart(), 1).empty());
    Snapshot("offset-far-only");
}

TEST_F(CurveOffsetPage, MeasuresAllBelowZeroStillFindTheTrueOffsets)
{
    StartPage({"--measure-base", "-500", "--measure-peak", "500", "--near-offset", "3", "--far-offset", "-2"}, "-6",
              "6");
    Click(ids::kCalibrateButton);
    EXPECT_EQ(P().Text(ids::kNearOffsetEdit), "3");
    EXPECT_EQ(P().Text(ids::kFarOffsetEdit), "-2");
    // The measures lie far below 5000: the chart's minimum followed them down.
    EXPECT_LT(P().Chart().m_minValue, -400);
}

class CurveOffsetNearBox : public CurveOffsetPage, public testing::WithParamInterface<const char*> {};

// With the near end off, a box that holds no signed byte is no offset: the camera's own is
// written back, never 0 or the box's low bits.
TEST_P(CurveOffsetNearBox, UnusableBoxKeepsTheCamerasNearOffset)
{
    StartPage({"--offset-word", "05FD"});
    SetMode(ids::kNearModeCheck, false);
    SetMode(ids::kFarModeCheck, false);
    Type(ids::kNearOffsetEdit, GetParam());
    const size_t mark = Mark();
    Click(ids::kCalibrateButton);
    EXPECT_EQ(WordsWritten(mark), std::vector<unsigned>{NearOnlyOffsetWord(-3)}) << LogSince(mark);
    EXPECT_EQ(P().Text(ids::kNearOffsetEdit), "-3");
    EXPECT_TRUE(m_prompter.messages.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, CurveOffsetNearBox, testing::Values("", "300", "abc"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Empty" : info.index == 1 ? "AboveAByte" : "NotANumber"); });
// clang-format on

// A flat top two steps either side of the true offset: the first of the equal maxima wins.
TEST_F(CurveOffsetPage, FirstOfEqualMaximaWins)
{
    // In a window of -4 to 4 the near measure is flat from -1 to 3 and the far one from -2 to 2.
    // The sweep goes upwards and a later equal value does not replace the best, so -1 and -2 are
    // the results.
    StartPage({"--plateau", "2", "--near-offset", "1", "--far-offset", "0"});
    Click(ids::kCalibrateButton);
    EXPECT_EQ(P().Text(ids::kNearOffsetEdit), "-1");
    EXPECT_EQ(P().Text(ids::kFarOffsetEdit), "-2");
}

TEST_F(CurveOffsetPage, TypedWindowOutOfRangeIsCorrectedInEditsAndFile)
{
    StartPage({}, "60", "120");
    // Both ends off: the window rules run without the sweeps.
    SetMode(ids::kNearModeCheck, false);
    SetMode(ids::kFarModeCheck, false);
    Click(ids::kCalibrateButton);
    // Both ends are replaced, 60 by -20 and 120 by 20, and the corrected values go to the edits as
    // well as the file.
    EXPECT_EQ(P().Text(ids::kWindowMinEdit), "-20");
    EXPECT_EQ(P().Text(ids::kWindowMaxEdit), "20");
    EXPECT_EQ(Stored(ini::kFocusMin), "-20");
    EXPECT_EQ(Stored(ini::kFocusMax), "20");
}

TEST_F(CurveOffsetPage, LowerEndAboveUpperIsRefused)
{
    // Both numbers are accepted as they are, unlike 60 and 120 above, so it is their order alone
    // that stops the run.
    StartPage({}, "50", "-50");
    // Stands for an earlier result; the refused run must leave it in the edit.
    Type(ids::kNearOffsetEdit, "4");
    const size_t mark = Mark();
    Click(ids::kCalibrateButton);
    // The message quotes the lower end first and the upper end second, as typed.
    EXPECT_EQ(m_prompter.messages, std::vector<std::string>{"偏移量最小值(50)大于偏移量最大值(-50)!"});
    // No framed traffic after the mark: the window is checked before the camera is asked for
    // anything.
    EXPECT_TRUE(LogLines(mark, "framed").empty()) << LogSince(mark);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(P().Text(ids::kWindowMinEdit), "50");
    EXPECT_EQ(P().Text(ids::kNearOffsetEdit), "4");
    // The refused 50 is not stored; the file keeps the -20 it was created with.
    EXPECT_EQ(Stored(ini::kFocusMin), "-20");
}

TEST_F(CurveOffsetPage, WithoutAutoSaveNothingIsWritten)
{
    StartPage({"--near-offset", "2"});
    SetMode(ids::kAutoSaveCheck, false);
    SetMode(ids::kFarModeCheck, false);
    const size_t mark = Mark();
    Click(ids::kCalibrateButton);
    // The result is shown even though it is not sent to the camera.
    EXPECT_EQ(P().Text(ids::kNearOffsetEdit), "2");
    EXPECT_TRUE(WordsWritten(mark).empty());
    // Two checks: no word was stored, and the write command does not appear in the log either.
    EXPECT_TRUE(LogLines(mark, "write-curve-offset").empty());
}

TEST_F(CurveOffsetPage, CheckBoxesWriteTheirKeysAtOnce)
{
    StartPage();
    // A fresh file has the far end off, so this value comes from the click made in StartPage.
    EXPECT_EQ(Stored(ini::kFarMode), "是");
    // Each key is read straight after its click, with no calibration between that could have saved
    // it.
    SetMode(ids::kNearModeCheck, false);
    EXPECT_EQ(Stored(ini::kNearMode), "否");
    SetMode(ids::kFarModeCheck, false);
    EXPECT_EQ(Stored(ini::kFarMode), "否");
    SetMode(ids::kAutoSaveCheck, false);
    EXPECT_EQ(Stored(ini::kWriteFlash), "否");
    SetMode(ids::kNearModeCheck, true);
    EXPECT_EQ(Stored(ini::kNearMode), "是");
}

TEST_F(CurveOffsetPage, ReadBackShowsBothSignedBytes)
{
    // In 0x05FD the high byte 0x05 is far 5 and the low byte 0xFD is near -3. Reading the bytes
    // unsigned would show 253.
    StartPage({"--offset-word", "05FD"});
    Click(ids::kReadButton);
    EXPECT_EQ(P().Text(ids::kNearReadBackEdit), "-3");
    EXPECT_EQ(P().Text(ids::kFarReadBackEdit), "5");
}

// farMode decides how the word is built: both bytes packed when set, otherwise the near offset
// alone as 16 bits.
struct HandWriteCase {
    const char* name;
    const char* nearText;
    const char* farText;
    bool farMode;
    unsigned word;
};

class CurveOffsetHandWrite : public CurveOffsetPage, public testing::WithParamInterface<HandWriteCase> {};

TEST_P(CurveOffsetHandWrite, TypedOffsetsPackedOrAlone)
{
    const HandWriteCase& c = GetParam();
    StartPage();
    // The box state counts for a write by hand just as it does for a calibration run.
    SetMode(ids::kFarModeCheck, c.farMode);
    Type(ids::kNearOffsetEdit, c.nearText);
    Type(ids::kFarOffsetEdit, c.farText);
    const size_t mark = Mark();
    Click(ids::kWriteButton);
    // Typed 7 and -2 pack to 0xFE07. With the far box clear, -3 gives 0xFFFD and the typed 9 has
    // no effect.
    EXPECT_EQ(WordsWritten(mark), std::vector<unsigned>{c.word});
    EXPECT_TRUE(m_prompter.messages.empty()) << Messages();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Words, CurveOffsetHandWrite,
                         testing::Values(HandWriteCase{"Packed", "7", "-2", true, 0xFE07},
                                         HandWriteCase{"NearAloneSignExtends", "-3", "9", false, 0xFFFD}), CaseName());
// clang-format on

TEST_F(CurveOffsetPage, RefusedHandWriteAddsThePageMessage)
{
    StartPage({"--offset-status", "01"});
    Type(ids::kNearOffsetEdit, "1");
    Type(ids::kFarOffsetEdit, "1");
    Click(ids::kWriteButton);
    // Two messages for one refusal, compared in order: the page adds its own after the first.
    EXPECT_EQ(m_prompter.messages, (std::vector<std::string>{"写曲线偏移量失败!", "写入曲线偏移量失败!"}));
}

// No settings file at all: the console creates it whole, and its options set the boxes.
TEST_F(CurveOffsetPage, FreshSettingsFileLeavesTheFarEndOff)
{
    // Start is called directly because StartPage would check the boxes and overwrite the window
    // being looked at.
    Start(kOffsetTab);
    EXPECT_TRUE(P().IsChecked(ids::kNearModeCheck));
    EXPECT_FALSE(P().IsChecked(ids::kFarModeCheck));
    EXPECT_TRUE(P().IsChecked(ids::kAutoSaveCheck));
    EXPECT_EQ(P().Text(ids::kWindowMinEdit), "-20");
    EXPECT_EQ(P().Text(ids::kWindowMaxEdit), "20");
}

// The section missing from the file: initialisation writes every key with its fallback and
// checks all three boxes.
class CurveOffsetSettingsFile : public CurveOffsetPage {
protected:
    void SetUp() override
    {
        // No port number: the panel takes the first port it finds, camsim's.
        std::ofstream(SettingsPath()) << "[端口配置信息]\n波特率=9600\n";
    }
};

TEST_F(CurveOffsetSettingsFile, MissingSectionIsWrittenAtInitialisation)
{
    Start(kOffsetTab);
    EXPECT_EQ(Stored(ini::kFocusMin), "-20");
    EXPECT_EQ(Stored(ini::kFocusMax), "20");
    EXPECT_EQ(Stored(ini::kNearMode), "是");
    // The fallback for a missing section has the far end on, whereas a file created whole has it
    // off.
    EXPECT_EQ(Stored(ini::kFarMode), "是");
    EXPECT_EQ(Stored(ini::kWriteFlash), "是");
    for (int id : {ids::kNearModeCheck, ids::kFarModeCheck, ids::kAutoSaveCheck})
        EXPECT_TRUE(P().IsChecked(id)) << id;
    EXPECT_EQ(P().Text(ids::kWindowMinEdit), "-20");
    EXPECT_EQ(P().Text(ids::kWindowMaxEdit), "20");
}

TEST_F(CurveOffsetSettingsFile, StoredOptionsSetTheBoxes)
{
    std::ofstream(SettingsPath(), std::ios::app) << "[机芯曲线校准配置信息]\nFocus最小值=-7\nFocus最大值="
                                                    "9\n近端校准模式=否\n远端校准模式=是\n是否写入Flash=否\n";
    Start(kOffsetTab);
    EXPECT_EQ(P().Text(ids::kWindowMinEdit), "-7");
    EXPECT_EQ(P().Text(ids::kWindowMaxEdit), "9");
    EXPECT_FALSE(P().IsChecked(ids::kNearModeCheck));
    EXPECT_TRUE(P().IsChecked(ids::kFarModeCheck));
    EXPECT_FALSE(P().IsChecked(ids::kAutoSaveCheck));
}

// A lost measure ends the run: old results stay, nothing is written, the buttons come back.
TEST_F(CurveOffsetPage, LostMeasureEndsTheRunQuietly)
{
    StartPage({"--focus-code", "02"});
    // 5 and 6 stand for earlier results, which a failed run must not overwrite.
    Type(ids::kNearOffsetEdit, "5");
    Type(ids::kFarOffsetEdit, "6");
    const size_t mark = Mark();
    Click(ids::kCalibrateButton);
    EXPECT_EQ(P().Text(ids::kNearOffsetEdit), "5");
    EXPECT_EQ(P().Text(ids::kFarOffsetEdit), "6");
    EXPECT_TRUE(WordsWritten(mark).empty());
    EXPECT_TRUE(ButtonsEnabled());
    // Not even the first measure reached the chart.
    EXPECT_TRUE(Points(P().Chart(), 0).empty());
}

}  // namespace
