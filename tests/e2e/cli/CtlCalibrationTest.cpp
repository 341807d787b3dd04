// The two calibrations end to end: the focus curve run with its saved record, and the curve
// offset run finding the offsets camsim was given, with its options from flags or the file.
#include <gtest/gtest.h>

#include "CtlFixture.h"
#include "support/CaseName.h"

namespace {

// The record is UTF-16LE; its ASCII parts read as every other byte.
std::string AsciiOfUtf16(const std::string& bytes)
{
    std::string text;
    // Keeps the low byte of each unit whose high byte is zero, so the byte order mark and Chinese
    // text drop out. The bound skips an odd last byte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i + 1] == 0)
            text += bytes[i];
    }
    return text;
}

// Looks at even offsets only, where UTF-16 units begin, so an FF ending one unit and an FE
// starting the next do not count as a mark.
size_t CountByteOrderMarks(const std::string& bytes)
{
    size_t count = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == '\xFF' && bytes[i + 1] == '\xFE')
            ++count;
    }
    return count;
}

struct CurveCase {
    const char* name;
    int zoomMin;
    int zoomMax;
    int step;
    // The run starts at the maximum and goes down while it stays at or above the minimum: 0 to 100
    // by 30 gives 100, 70, 40, 10 and leaves 0 out, while a step of 50 lands on it.
    std::vector<int> zooms;  // calibrated, in order
};

class CtlCurveTest : public CtlTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(CtlCurveTest, CalibratesFromTheMaximumDown)
{
    const CurveCase& c = GetParam();
    const CtlResult r = CtlJson({"calibrate-curve", "--min", std::to_string(c.zoomMin), "--max",
                                 std::to_string(c.zoomMax), "--step", std::to_string(c.step)});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j.Keys(), (std::vector<std::string>{"zoom_min", "zoom_max", "step", "count", "results"}));
    EXPECT_EQ(j["zoom_min"].number, c.zoomMin);
    EXPECT_EQ(j["zoom_max"].number, c.zoomMax);
    EXPECT_EQ(j["step"].number, c.step);
    EXPECT_EQ(j["count"].number, static_cast<int64_t>(c.zooms.size()));
    EXPECT_EQ(j["results"].Numbers().size(), c.zooms.size());
    // Each search starts after the previous hit, so the zooms must appear in the log in the listed
    // order. The space after the number keeps zoom 10 from matching the entry for zoom 100.
    size_t searchFrom = 0;
    const std::string log = m_sim->LogText();
    for (const int zoom : c.zooms) {
        const size_t at = log.find("] calibrate zoom " + std::to_string(zoom) + " ", searchFrom);
        ASSERT_NE(at, std::string::npos) << "zoom " << zoom << " in order:\n" << log;
        searchFrom = at + 1;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CtlCurveTest,
                         ::testing::Values(CurveCase{"StepThirty", 0, 100, 30, {100, 70, 40, 10}},
                                           CurveCase{"StepFiftyReachesTheMinimum", 0, 100, 50, {100, 50, 0}},
                                           CurveCase{"MaximumEqualsMinimum", 40, 40, 5, {40}}), CaseName());
// clang-format on

TEST_F(CtlTest, CurveSaveAppendsOneRecordPerRunWithTxtAdded)
{
    // Both runs name the same file, so the second meets one that already has its byte order mark.
    // A run that wrote its own mark again would bring the count below to 2.
    for (int run = 0; run < 2; ++run) {
        const CtlResult r = Ctl({"calibrate-curve", "--min", "0", "--max", "100", "--step", "30", "--save", "result"});
        ASSERT_EQ(r.exitCode, 0) << Describe(r);
    }
    const std::string bytes = ReadBytes(m_work.File("result.txt"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(CountByteOrderMarks(bytes), 1u) << "the mark starts the file only";
    const std::string text = AsciiOfUtf16(bytes);
    // The count is the whole steps in the range plus the starting point: 100 / 30 gives 3, plus 1
    // makes 4.
    EXPECT_NE(text.find("Min ZOOM = 0, Max ZOOM = 100, Step = 30, Curve Count = 4"), std::string::npos) << text;
}

TEST_F(CtlTest, CurveSaveIntoAMissingFolderIsRefusedBeforeTheRun)
{
    // The save path is checked first, so a long calibration cannot end with nowhere to put its
    // record. The empty request list shows that the camera was not addressed.
    const CtlResult r = Ctl({"calibrate-curve", "--min", "0", "--max", "100", "--step", "30", "--save",
                             m_work.File("no/such/folder/result")});
    EXPECT_EQ(r.exitCode, 4) << Describe(r);
    EXPECT_EQ(RequestsBeforeSentinel(), std::vector<std::string>{}) << m_sim->LogText();
}

TEST_F(CtlTest, CurveRunWithASilentCameraEndsWithTheCurveReadsMessage)
{
    // No reply at all gives the same message and exit code as a curve reply that is too short,
    // which the next test covers.
    StartSim({"--silent"});
    const CtlResult r = Ctl({"calibrate-curve", "--min", "0", "--max", "100", "--step", "50"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("读取Focus曲线失败!"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// The lens starts at the curve's fifth value: a reply with three is a failed read, before any move.
TEST_F(CtlTest, CurveRunOnACurveWithoutItsFifthValueMovesNothing)
{
    // Three values have the indexes 0 to 2, so the fifth, at index 4, is missing. The log must
    // hold no motor command, because the lens would have no valid place to start from.
    StartSim({"--curve-count", "3"});
    const CtlResult r = Ctl({"calibrate-curve", "--min", "0", "--max", "100", "--step", "50"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("读取Focus曲线失败!"), std::string::npos) << r.err;
    EXPECT_EQ(m_sim->LogText().find("set-motor"), std::string::npos) << m_sim->LogText();
}

// Arguments that must be turned down on their own merits, without asking the camera. The test puts
// the command name in front, so a case lists just its options.
struct CurveRefusal {
    const char* name;
    std::vector<std::string> args;
};

class CtlCurveRefusalTest : public CtlTest, public ::testing::WithParamInterface<CurveRefusal> {};

// Exit code 2 marks bad arguments, as against 1 for a failed camera exchange and 4 for the missing
// folder above. NegativeCount has its ends swapped, and 0 to 2000 by 1 would be 2001 points.
// ZoomPastSixteenBits asks for 401 points, well under 1536, so it is the zoom that is refused:
// 40000 exceeds 32767, the highest signed 16-bit value.
TEST_P(CtlCurveRefusalTest, ExitsTwoBeforeAnythingIsSent)
{
    std::vector<std::string> args = {"calibrate-curve"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CtlResult r = Ctl(args);
    EXPECT_EQ(r.exitCode, 2) << Describe(r);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(RequestsBeforeSentinel(), std::vector<std::string>{}) << m_sim->LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CtlCurveRefusalTest,
    ::testing::Values(CurveRefusal{"StepZero", {"--min", "0", "--max", "100", "--step", "0"}},
                      CurveRefusal{"StepNegative", {"--min", "0", "--max", "100", "--step", "-5"}},
                      CurveRefusal{"NegativeCount", {"--min", "100", "--max", "0", "--step", "30"}},
                      CurveRefusal{"MoreThan1536Points", {"--min", "0", "--max", "2000", "--step", "1"}},
                      CurveRefusal{"StepMissing", {"--min", "0", "--max", "100"}},
                      CurveRefusal{"ZoomPastSixteenBits", {"--min", "0", "--max", "40000", "--step", "100"}}),
    CaseName());

class CtlOffsetTest : public CtlTest {
protected:
    // Does not call the base SetUp: the simulator starts here with known offsets, near 3 and far
    // -2, which the runs below must find. A test that needs another camera calls StartSim again
    // with a full set of options.
    void SetUp() override { StartSim({"--near-offset", "3", "--far-offset", "-2"}); }
};

TEST_F(CtlOffsetTest, BothEndsFindTheTrueOffsetsAndWriteTheWord)
{
    // The window from -5 to 5 includes both ends, which makes 11 offsets and one measure for each
    // at either end of the zoom.
    const CtlResult r = CtlJson({"calibrate-offset", "--min", "-5", "--max", "5", "--near", "--far", "--write"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j.Keys(), (std::vector<std::string>{"near", "far", "word", "written", "near_measures", "far_measures"}));
    EXPECT_EQ(j["near"].number, 3);
    EXPECT_EQ(j["far"].number, -2);
    // The far offset is the high byte and the near offset the low one, each as a signed byte: -2
    // is 0xFE and 3 is 0x03, together 0xFE03.
    EXPECT_EQ(j["word"].number, 0xFE03);
    EXPECT_TRUE(j["written"].boolean);
    EXPECT_EQ(j["near_measures"].Numbers().size(), 11u);
    EXPECT_EQ(j["far_measures"].Numbers().size(), 11u);
    // Waits for the entry instead of reading the log once, since the simulator may log the write
    // slightly after the command has ended.
    EXPECT_TRUE(m_sim->WaitForLog("write-curve-offset word 0xFE03", 5000)) << m_sim->LogText();
    // The window of the run is stored, as the page stores it.
    const std::string ini = ReadBytes(SettingsPath());
    EXPECT_NE(ini.find("Focus最小值=-5"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Focus最大值=5"), std::string::npos) << ini;
}

// Every measure at or below zero: the sharpest is still the highest one taken.
TEST_F(CtlOffsetTest, MeasuresAllBelowZeroStillFindTheTrueOffsets)
{
    // A search that started its best measure at zero would find nothing higher here and miss the
    // peak. It has to start from the first measure or from something lower than any.
    StartSim({"--near-offset", "3", "--far-offset", "-2", "--measure-base", "-500", "--measure-peak", "500"});
    const CtlResult r = CtlJson({"calibrate-offset", "--min", "-6", "--max", "6", "--near", "--far", "--no-write"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j["near"].number, 3);
    EXPECT_EQ(j["far"].number, -2);
}

TEST_F(CtlOffsetTest, FarOffSendsTheNearOffsetAsASixteenBitWord)
{
    StartSim({"--near-offset", "-3"});
    const CtlResult r = CtlJson({"calibrate-offset", "--min", "-5", "--max", "5", "--no-far", "--no-write"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j["near"].number, -3);
    // With the far end off, the near offset fills the whole word: -3 as 16 bits is 0xFFFD. The
    // high byte 0xFF then reads back as a far offset of -1, although no far measure was taken.
    // Packing two separate bytes with a far offset of 0 would give 0x00FD instead.
    EXPECT_EQ(j["far"].number, -1);
    EXPECT_EQ(j["word"].number, 0xFFFD);
    EXPECT_FALSE(j["written"].boolean);
    EXPECT_TRUE(j["far_measures"].items.empty());
    EXPECT_EQ(m_sim->LogText().find("write-curve-offset"), std::string::npos) << m_sim->LogText();
}

TEST_F(CtlOffsetTest, NearOffTakesTheTypedNearOffset)
{
    // The near end is not measured, so the typed 7 goes into the low byte beside the measured far
    // offset of -2, giving 0xFE07. Neither write option is passed, so the test leaves "written"
    // unchecked.
    const CtlResult r =
        CtlJson({"calibrate-offset", "--min", "-5", "--max", "5", "--no-near", "--far", "--near-offset", "7"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j["word"].number, 0xFE07);
    EXPECT_EQ(j["near"].number, 7);
    EXPECT_TRUE(j["near_measures"].items.empty());
    EXPECT_EQ(j["far_measures"].Numbers().size(), 11u);
}

TEST_F(CtlOffsetTest, OmittedOptionsComeFromTheSettingsFile)
{
    // The file sets a window of -4 to 4, which makes 9 far measures, with flash writing and the
    // near end off and the far end on. No near offset is given; that is accepted because nothing
    // is written, whereas the refusal cases below show the same choice with --write turned down.
    WriteBytes(SettingsPath(), "[端口配置信息]\n端口号=COM0\n[机芯曲线校准配置信息]\nFocus最小值=-4\n"
                               "Focus最大值=4\n是否写入Flash=否\n近端校准模式=否\n远端校准模式=是\n");
    const CtlResult r = CtlJson({"calibrate-offset"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_TRUE(j["near_measures"].items.empty());
    EXPECT_EQ(j["far_measures"].Numbers().size(), 9u);
    EXPECT_EQ(j["far"].number, -2);
    EXPECT_FALSE(j["written"].boolean);
}

TEST_F(CtlOffsetTest, AFailedMeasureEndsTheRunAndSaysSo)
{
    // The simulator answers focus reads with a code the command takes as a failure. Standard
    // output stays empty, so a script cannot mistake a partial sweep for a result, and no offset
    // reaches the camera.
    StartSim({"--focus-code", "02"});
    const CtlResult r = CtlJson({"calibrate-offset", "--min", "-2", "--max", "2", "--no-far"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("focus measure"), std::string::npos) << r.err;
    EXPECT_EQ(m_sim->LogText().find("write-curve-offset"), std::string::npos) << m_sim->LogText();
}

// The run goes on to its end and shows its result; the write the camera refused makes it no
// success all the same.
TEST_F(CtlOffsetTest, AWriteTheCameraRefusesExitsOneAfterTheResult)
{
    StartSim({"--near-offset", "3", "--offset-status", "01"});
    const CtlResult r = CtlJson({"calibrate-offset", "--min", "-5", "--max", "5", "--near", "--no-far", "--write"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("写曲线偏移量失败!"), std::string::npos) << r.err;
    // Unlike a failed measure, a refused write still leaves the full JSON on standard output, so
    // the offset found is not lost. The exit code and "written" both report that the camera did
    // not take it.
    const Json j = ParseObject(r);
    EXPECT_EQ(j["near"].number, 3);
    EXPECT_FALSE(j["written"].boolean);
}

// Sweeping around a curve value the camera never sent would write an offset found near focus 0.
TEST_F(CtlOffsetTest, AnEmptyCurveReplyEndsTheRunAndWritesNothing)
{
    StartSim({"--curve-count", "0"});
    const CtlResult r = CtlJson({"calibrate-offset", "--min", "-2", "--max", "2", "--write"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("读取Focus曲线失败!"), std::string::npos) << r.err;
    EXPECT_EQ(m_sim->LogText().find("write-curve-offset"), std::string::npos) << m_sim->LogText();
    // No focus value was read either, so the run stopped at the curve reply, before its first
    // measure.
    EXPECT_EQ(m_sim->LogText().find("read-focus-value"), std::string::npos) << m_sim->LogText();
}

// Option sets that contradict themselves, leave their range or lack a value the write needs.
struct OffsetRefusal {
    const char* name;
    std::vector<std::string> args;
};

class CtlOffsetRefusalTest : public CtlTest, public ::testing::WithParamInterface<OffsetRefusal> {};

// The window 60 to 120 is in order, so its refusal comes from the range alone. A near offset of
// 300 does not fit the signed byte it gets in the word, which ends at 127. The last two cases ask
// for a write with the near end off and no typed near offset, which leaves nothing to put in the
// near part of the word.
TEST_P(CtlOffsetRefusalTest, ExitsTwoBeforeAnythingIsSent)
{
    std::vector<std::string> args = {"calibrate-offset"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CtlResult r = Ctl(args);
    EXPECT_EQ(r.exitCode, 2) << Describe(r);
    // Checked besides the exit code, because a command that failed after its first request could
    // also return 2.
    EXPECT_EQ(RequestsBeforeSentinel(), std::vector<std::string>{}) << m_sim->LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CtlOffsetRefusalTest,
    ::testing::Values(OffsetRefusal{"WindowAboveItsRanges", {"--min", "60", "--max", "120"}},
                      OffsetRefusal{"LowerEndAboveUpperEnd", {"--min", "50", "--max", "-50"}},
                      OffsetRefusal{"NearAndNoNear", {"--near", "--no-near"}},
                      OffsetRefusal{"NearOffsetNotANumber", {"--near-offset", "x"}},
                      OffsetRefusal{"NearOffsetAboveASignedByte", {"--near-offset", "300"}},
                      OffsetRefusal{"NearOffWriteWithoutANearOffset", {"--no-near", "--no-far", "--write"}},
                      OffsetRefusal{"NearOffFarOnWriteWithoutANearOffset", {"--no-near", "--far", "--write"}}),
    CaseName());

}  // namespace
