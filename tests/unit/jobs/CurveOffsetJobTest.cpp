/*
 * Checks the search for the focus offsets at the near and far zoom: focus is swept around the
 * stored curve, the offset with the highest measure wins, and both offsets are packed into one
 * 16-bit word that may be written to the camera. Tables cover the pure rules first. The runs then
 * go through the OffsetRun fixture, whose simulated camera peaks at a chosen true offset and whose
 * hooks record what the job reports. Tests set the fixture's fields before calling Run, then
 * compare the result, the recorded reports and the camera's request log. The last tests read and
 * write the word without a sweep.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "LensCamera.h"
#include "jobs/CurveOffsetJob.h"
#include "jobs/OffsetWord.h"
#include "platform/PrivateProfile.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsNames.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"

namespace {

using End = CCurveOffsetJob::End;
using Outcome = CCurveOffsetJob::Outcome;

// Request codes, used to pick one kind of request out of the camera's log or to choose which reply
// to spoil.
constexpr uint8_t kMotor = 0x01;
constexpr uint8_t kMeasure = 0x02;
constexpr uint8_t kWriteOffset = 0x04;
constexpr uint8_t kCurve = 0x09;

// --- the pure rules -------------------------------------------------------------------------

struct BestCase {
    const char* name;
    int lo;
    // The measure at index i belongs to offset lo + i.
    std::vector<int32_t> measures;
    int offset;
};

class BestOffsetRule : public testing::TestWithParam<BestCase> {};

// On a tie the earlier offset wins: from -1, {5100, 5600, 5600, 5300} peaks first at index 1,
// which gives 0. The all-negative rows guard against a search whose running maximum starts at 0.
// From 5, {-7, -1, -300} must give 5 + 1 = 6, while such a search would never leave 5. With no
// measure there is nothing to compare and the lower end comes back.
TEST_P(BestOffsetRule, FirstOfTheHighestMeasuresTaken)
{
    EXPECT_EQ(CCurveOffsetJob::BestOffset(GetParam().lo, GetParam().measures), GetParam().offset);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Measures, BestOffsetRule,
                         testing::Values(BestCase{"FirstOfEqualMaxima", -1, {5100, 5600, 5600, 5300}, 0},
                                         BestCase{"AllZeroGivesLowerEnd", -20, {0, 0, 0}, -20},
                                         BestCase{"AllNegativeTakesTheHighest", 5, {-7, -1, -300}, 6},
                                         BestCase{"PeakAtUpperEnd", -2, {1, 2, 3, 4, 5}, 2},
                                         BestCase{"NegativeBeforePositive", -3, {-9, -8, 1, -2}, -1},
                                         BestCase{"NoMeasureGivesLowerEnd", -4, {}, -4}), CaseName());
// clang-format on

struct WordCase {
    const char* name;
    int nearOffset;
    int farOffset;
    // When false, farOffset is ignored and the near offset fills all 16 bits.
    bool farMode;
    uint16_t word;
    // What unpacking the word gives, which can differ from what was typed: with the far end off, a
    // near offset of -3 fills the high byte with ones, so the far offset reads back as -1 although
    // 0 was typed.
    int nearShown;
    int farShown;
};

class OffsetWordRule : public testing::TestWithParam<WordCase> {};

// The near offset sits in the low byte and the far one in the high byte, both as two's complement.
// For -3 and 5 that is 0xFD and 0x05, together 0x05FD.
TEST_P(OffsetWordRule, PackedOrNearAlone)
{
    const WordCase& c = GetParam();
    const uint16_t word = TypedOffsetWord(c.nearOffset, c.farOffset, c.farMode);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(NearOffsetOf(word), c.nearShown);
    EXPECT_EQ(FarOffsetOf(word), c.farShown);
}

// The last row needs -128 to become 0x80 and -1 to become 0xFF. The C++ remainder of a negative
// number stays negative, so % 256 alone would not yield these byte values.
INSTANTIATE_TEST_SUITE_P(Offsets, OffsetWordRule,
                         testing::Values(WordCase{"BothEnds", -3, 5, true, 0x05FD, -3, 5},
                                         WordCase{"FarOffNegativeNearSignExtends", -3, 0, false, 0xFFFD, -3, -1},
                                         WordCase{"FarOffPositiveNear", 3, 0, false, 0x0003, 3, 0},
                                         WordCase{"TypedNearNegativeFar", 7, -2, true, 0xFE07, 7, -2},
                                         WordCase{"FarOffIgnoresTypedFar", 4, 9, false, 0x0004, 4, 0},
                                         WordCase{"ResiduesNotRemainders", -128, -1, true, 0xFF80, -128, -1}),
                         CaseName());

struct WindowCase {
    const char* name;
    const char* loText;
    const char* hiText;
    int lo;
    int hi;
    // The text to be stored for this end. It stays exactly as typed when its number is accepted,
    // so "5abc" is kept although it counts as 5, and it becomes the default "-20" or "20" when the
    // number is corrected.
    const char* storedLo;
    const char* storedHi;
    bool refused;
};

class OffsetWindowRule : public testing::TestWithParam<WindowCase> {};

// Each end is checked against its own range: 60 is replaced as a lower end while 50 is kept, and
// -100 passes where -101 does not. Text without a leading number counts as 0, so "5abc" and "x"
// become 5 and 0 and are refused for their order. Equal ends are a valid window of one offset.
TEST_P(OffsetWindowRule, CorrectedThenChecked)
{
    const WindowCase& c = GetParam();
    const auto window = CCurveOffsetJob::CorrectWindow(c.loText, c.hiText);
    EXPECT_EQ(window.lo, c.lo);
    EXPECT_EQ(window.hi, c.hi);
    EXPECT_EQ(window.loText, c.storedLo);
    EXPECT_EQ(window.hiText, c.storedHi);
    EXPECT_EQ(CCurveOffsetJob::Refusal(window).has_value(), c.refused);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Windows, OffsetWindowRule,
    testing::Values(WindowCase{"Default", "-20", "20", -20, 20, "-20", "20", false},
                    WindowCase{"BothOutOfRangeCorrected", "60", "120", -20, 20, "-20", "20", false},
                    WindowCase{"WidestAccepted", "-100", "100", -100, 100, "-100", "100", false},
                    WindowCase{"JustOutside", "-101", "101", -20, 20, "-20", "20", false},
                    WindowCase{"TypedTextKeptWhenAccepted", "5abc", "x", 5, 0, "5abc", "x", true},
                    WindowCase{"LowerAboveUpperRefused", "50", "-50", 50, -50, "50", "-50", true},
                    WindowCase{"OneStepWindow", "7", "7", 7, 7, "7", "7", false}), CaseName());
// clang-format on

TEST(OffsetProgress, TenPerMeasureForEachEnabledEnd)
{
    // From -20 to 20 there are 41 offsets, both ends included, so one end contributes 410 and two
    // contribute 820.
    const auto window = CCurveOffsetJob::CorrectWindow("-20", "20");
    EXPECT_EQ(CCurveOffsetJob::ProgressRange(window, true, true), 820);
    EXPECT_EQ(CCurveOffsetJob::ProgressRange(window, false, true), 410);
    EXPECT_EQ(CCurveOffsetJob::ProgressRange(window, false, false), 0);
}

// --- runs against the lens camera ------------------------------------------------------------

// The two zoom positions of the lens camera's default limits 1000 and 0.
constexpr int kNearZoom = 1000 - 100;
constexpr int kFarZoom = 0 + 20;

// A sharp peak at the stored curve plus a true offset at each end, so the search can find it.
class OffsetRun : public testing::Test {
protected:
    // The model function reads m_trueNear, m_trueFar and m_level anew at each measure, so a test
    // may still change them in its body, after SetUp has run.
    void SetUp() override
    {
        LensCamera::Model& model = m_line.m_camera.m_model;
        model.measure = [this](int zoom, int focus) {
            // At a zoom that is neither end the peak is put far out of reach, so a measure taken
            // there is just the flat level and cannot look like a result.
            const int peak = zoom == kNearZoom  ? NearBase() + m_trueNear
                             : zoom == kFarZoom ? FarBase() + m_trueFar
                                                : 100000;
            // The peak stands 600 above the level and loses 150 per focus step: 600, 450, 300,
            // 150, then 0 from the fourth step on. With the level at 5000 the highest measure is
            // 5600, and it occurs at one focus only.
            return int32_t(m_level + std::max(0, 600 - 150 * std::abs(focus - peak)));
        };
    }

    // The offsets are added to these base positions. The indices 4 and 0 must match the curve
    // values the job sweeps around, or the simulated peak would move away from the expected
    // offset.
    int NearBase() const { return m_line.m_camera.m_model.curve(kNearZoom, 4); }
    int FarBase() const { return m_line.m_camera.m_model.curve(kFarZoom, 0); }

    // The questions are answered from the fixture's members at the moment the job asks, so a mode
    // changed during a run takes effect. The reports are appended to the recording members. All of
    // the lambdas set here refer to the fixture and must not outlive it. stopRequested stays
    // unset, and runs go through without it.
    CCurveOffsetJob::Hooks Hooks()
    {
        CCurveOffsetJob::Hooks hooks;
        hooks.nearMode = [this] { return m_nearMode; };
        hooks.farMode = [this] { return m_farMode; };
        hooks.writeFlash = [this] { return m_writeFlash; };
        // An empty optional tells the job that no usable near offset was typed.
        hooks.typedNearOffset = [this] { return m_typedNear; };
        hooks.onWindow = [this](const CCurveOffsetJob::Window& window) { m_windows.push_back(window); };
        hooks.onRange = [this](int maximum) { m_ranges.push_back(maximum); };
        hooks.onMeasure = [this] { ++m_measureSteps; };
        hooks.onBusy = [this](bool busy) { m_busy.push_back(busy); };
        hooks.onSweep = [this](End end, int line, const std::vector<int32_t>& measures) {
            m_sweeps.push_back({end, line, measures.size()});
        };
        hooks.onWord = [this](uint16_t word) { m_words.push_back(word); };
        // Failure texts arrive in m_line.m_prompter.m_messages, where the tests look for them.
        hooks.onFailure = m_line.Failures();
        return hooks;
    }

    // The default window -3 to 3 holds seven offsets. The counts of 7 and 14 measures and the
    // ranges 70 and 140 in the tests all follow from it.
    CCurveOffsetJob::Result Run(const char* lo = "-3", const char* hi = "3")
    {
        CCurveOffsetJob job(m_line.m_handle);
        return job.Run(lo, hi, Hooks());
    }

    std::string Stored(std::string_view key) const
    {
        return platform::GetProfileString(SettingsFilePath(), ini::kCurveSection, key, "<none>", 10);
    }

    // One finished sweep as reported for plotting, with the count of its measures in place of
    // their values. The defaulted comparison lets whole vectors of sweeps be compared.
    struct Sweep {
        End end;
        int line;
        size_t measures;
        bool operator==(const Sweep&) const = default;
    };

    // Declared before m_line, so the folder is in place before the camera line is built and is
    // removed only after that is gone.
    TempWorkDir m_dir{"morven-curves"};
    LensLine m_line;
    // Where the simulated peaks lie, as offsets from the bases. A swept end can find its peak only
    // if the value lies inside the window.
    int m_trueNear = 2;
    int m_trueFar = -1;
    int m_level = 5000;
    bool m_nearMode = true;
    bool m_farMode = true;
    bool m_writeFlash = true;
    std::optional<int> m_typedNear;

    // From here on the members are filled by the hooks. They start empty for each test, so an
    // empty vector proves that the job never made that report.
    std::vector<CCurveOffsetJob::Window> m_windows;
    std::vector<int> m_ranges;
    int m_measureSteps = 0;
    std::vector<bool> m_busy;
    std::vector<Sweep> m_sweeps;
    std::vector<uint16_t> m_words;
};

// The near offset 2 gives the low byte 0x02 and the far offset -1 the high byte 0xFF, hence
// 0xFF02. The progress range is 2 ends times 7 offsets times 10, or 140, announced once for the
// whole run. Busy is likewise set and cleared once around both sweeps, not once per end.
TEST_F(OffsetRun, BothEndsFindTheTrueOffsetsAndWriteTheWord)
{
    const auto result = Run();

    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.nearOffset, 2);
    EXPECT_EQ(result.farOffset, -1);
    EXPECT_EQ(result.word, 0xFF02);
    EXPECT_EQ(m_words, std::vector<uint16_t>{0xFF02});
    EXPECT_TRUE(result.written);
    EXPECT_EQ(m_line.m_camera.OffsetWord(), 0xFF02);
    EXPECT_EQ(result.nearMeasures.size(), 7u);
    EXPECT_EQ(result.farMeasures.size(), 7u);
    EXPECT_EQ(m_ranges, std::vector<int>{140});
    EXPECT_EQ(m_measureSteps, 14);
    EXPECT_EQ(m_sweeps, (std::vector<Sweep>{{End::Near, 0, 7}, {End::Far, 1, 7}}));
    EXPECT_EQ(m_busy, (std::vector<bool>{true, false}));
    // The lens is left at the near result.
    EXPECT_EQ(m_line.m_camera.Position(), std::make_pair(kNearZoom, NearBase() + 2));
    EXPECT_EQ(Stored(ini::kFocusMin), "-3");
    EXPECT_EQ(Stored(ini::kFocusMax), "3");
    EXPECT_TRUE(m_line.m_prompter.m_messages.empty());
}

TEST_F(OffsetRun, SweepVisitsEveryOffsetOfTheWindowInOrder)
{
    m_farMode = false;
    ASSERT_EQ(Run().outcome, Outcome::Done);
    std::vector<int> focuses;
    // Word 0 of a motor request is the zoom and word 2 the focus. Subtracting the base turns the
    // focus back into an offset, so the list can be read against the window.
    for (const LensRequest& request : m_line.m_camera.Requests(kMotor))
        if (request.Word(0) == kNearZoom)
            focuses.push_back(request.Word(2) - NearBase());
    // The settle move, then each offset twice: moved to, and moved to again by the measure;
    // last the move to the result.
    EXPECT_EQ(focuses, (std::vector<int>{0, -3, -3, -2, -2, -1, -1, 0, 0, 1, 1, 2, 2, 3, 3, 2}));
}

struct FarOffCase {
    const char* name;
    int trueNear;
    uint16_t word;
};

// TestWithParam would bring in a second testing::Test base beside the one OffsetRun already has,
// so the parameter comes through WithParamInterface.
class OffsetRunFarOff : public OffsetRun, public testing::WithParamInterface<FarOffCase> {};

// The word holds the near offset over its full width, so -3 is written as 0xFFFD and 3 as 0x0003.
// The far end must leave no trace: no measures, no plot, no share in the progress range of 70 and
// no read of its curve.
TEST_P(OffsetRunFarOff, NearOffsetAloneAsSixteenBits)
{
    m_trueNear = GetParam().trueNear;
    m_farMode = false;
    const auto result = Run();
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.word, GetParam().word);
    EXPECT_EQ(m_line.m_camera.OffsetWord(), GetParam().word);
    EXPECT_TRUE(result.farMeasures.empty());
    EXPECT_EQ(m_sweeps, (std::vector<Sweep>{{End::Near, 0, 7}}));
    EXPECT_EQ(m_ranges, std::vector<int>{70});
    for (const LensRequest& request : m_line.m_camera.Requests(kCurve))
        EXPECT_EQ(request.Word(), kNearZoom) << "far curve read with the far end off";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signs, OffsetRunFarOff,
                         testing::Values(FarOffCase{"NegativeGivesFFFD", -3, 0xFFFD},
                                         FarOffCase{"PositiveGives0003", 3, 0x0003}), CaseName());
// clang-format on

TEST_F(OffsetRun, NearOffUsesTheTypedOffsetAndFarGoesOnLineZero)
{
    // The typed 7 lies outside the window of -3 to 3 and is still used, because the window limits
    // only what is swept. With the far result -2 the word becomes 0xFE07, and the lens finishes at
    // the near zoom, 7 steps from the base.
    m_nearMode = false;
    m_typedNear = 7;
    m_trueFar = -2;
    const auto result = Run();
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.word, 0xFE07);
    EXPECT_TRUE(result.nearMeasures.empty());
    EXPECT_EQ(m_sweeps, (std::vector<Sweep>{{End::Far, 0, 7}}));
    EXPECT_EQ(m_line.m_camera.Position(), std::make_pair(kNearZoom, NearBase() + 7));
}

struct SweepCase {
    const char* name;
    // With -1000 even the peak is negative, at -400. With -600 the peak measure is exactly 0,
    // which a search starting its maximum at 0 would miss.
    int level;  // the measure away from the peak; the peak stands 600 above it
    int trueNear;
    int trueFar;
};

class OffsetRunSweep : public OffsetRun, public testing::WithParamInterface<SweepCase> {};

// Whatever the sign of the measures, the offset is where the sharpest one was taken.
TEST_P(OffsetRunSweep, FindsTheTrueOffsets)
{
    const SweepCase& c = GetParam();
    m_level = c.level;
    m_trueNear = c.trueNear;
    m_trueFar = c.trueFar;
    const auto result = Run("-3", "3");
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.nearOffset, c.trueNear);
    EXPECT_EQ(result.farOffset, c.trueFar);
    // Packing the expected offsets again checks that the word in the camera carries both ends, not
    // just that the result fields are right.
    EXPECT_EQ(m_line.m_camera.OffsetWord(), PackOffsetWord(c.trueNear, c.trueFar));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Measures, OffsetRunSweep,
                         testing::Values(SweepCase{"AllNegative", -1000, 3, -2}, SweepCase{"AllPositive", 5000, 3, -2},
                                         SweepCase{"NegativeUpToZero", -600, -1, 1},
                                         SweepCase{"PeaksAtTheWindowEnds", 5000, 3, -3},
                                         SweepCase{"NegativePeaksAtTheWindowEnds", -1000, -3, 3}), CaseName());
// clang-format on

// With the near end off and nothing usable typed, the near offset is the one the camera holds,
// never an invented 0.
TEST_F(OffsetRun, NearOffWithoutATypedOffsetKeepsTheCamerasOwn)
{
    // Both ends are off and m_typedNear is empty, so the near offset has to come from the camera.
    // The low byte of 0x05FD is 0xFD, or -3. Written back as a near-only word it becomes 0xFFFD,
    // so the far offset 5 held before is not preserved.
    m_nearMode = false;
    m_farMode = false;
    m_line.m_camera.m_model.offsetWord = 0x05FD;
    const auto result = Run();
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.nearOffset, -3);
    EXPECT_EQ(m_line.m_camera.OffsetWord(), NearOnlyOffsetWord(-3));
    EXPECT_EQ(m_line.m_camera.Position(), std::make_pair(kNearZoom, NearBase() - 3));
}

TEST_F(OffsetRun, NearOffWhoseStoredOffsetCannotBeReadWritesNothing)
{
    // Nothing is typed, so the job must read the camera's word, and the reply to that read is
    // spoiled. The run ends there even though the far end is still enabled: without a near offset
    // no complete word could be built, so the far end is not swept either.
    m_nearMode = false;
    m_line.m_camera.m_spoiler = [](const LensRequest& request) -> std::optional<Bytes> {
        if (request.code == 0x03)
            return Bytes{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x03};
        return std::nullopt;
    };
    const auto result = Run();
    EXPECT_EQ(result.outcome, Outcome::OffsetReadFailed);
    EXPECT_TRUE(m_words.empty());
    EXPECT_TRUE(m_line.m_camera.Requests(kWriteOffset).empty());
    EXPECT_TRUE(result.farMeasures.empty());
}

struct LimitsCase {
    const char* name;
    int focusMaxAboveNearBase;  // the focus limit, as an offset at the near end
    int focusMinBelowFarBase;   // and as an offset below the far end's base
    bool nearMode;
    std::optional<int> typedNear;
    Outcome outcome;
    // Sweeps finished before the run ended. A near window past the limits leaves 0, a far one
    // leaves 1, because the far window is checked only after the near sweep is done.
    size_t sweeps;
    bool lensAtNearResult;
};

// The limits are inclusive: a window reaching offset 3 is swept when the limit is exactly 3 from
// the base and rejected when it is 2. A typed offset is not rejected this way. With the limit at
// 100, a typed 120 still ends as Done, but the lens is not driven to it.
class OffsetRunLimits : public OffsetRun, public testing::WithParamInterface<LimitsCase> {};

// No sweep and no move at the end takes the lens past the focus limits the camera reported.
TEST_P(OffsetRunLimits, NeverMovesPastTheLimits)
{
    const LimitsCase& c = GetParam();
    LensCamera::Model& model = m_line.m_camera.m_model;
    // Both limits are laid relative to the curve bases, so the rows state distances in offsets and
    // do not depend on the curve's actual values.
    model.focusMax = static_cast<int16_t>(NearBase() + c.focusMaxAboveNearBase);
    model.focusMin = static_cast<int16_t>(FarBase() - c.focusMinBelowFarBase);
    m_nearMode = c.nearMode;
    m_typedNear = c.typedNear;
    const auto result = Run("-3", "3");

    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(m_sweeps.size(), c.sweeps);
    // Looks at all logged moves, not just the last position, so a brief excursion past a limit
    // fails as well.
    for (const LensRequest& request : m_line.m_camera.Requests(kMotor)) {
        EXPECT_LE(request.Word(2), model.focusMax);
        EXPECT_GE(request.Word(2), model.focusMin);
    }
    if (c.outcome != Outcome::Done) {
        ASSERT_EQ(m_line.m_prompter.m_messages.size(), 1u);
        EXPECT_NE(m_line.m_prompter.m_messages[0].find("超出马达极限"), std::string::npos);
        EXPECT_TRUE(m_line.m_camera.Requests(kWriteOffset).empty());
    }
    // Being at the result means both the near zoom and the near offset's focus, so a lens left at
    // the far zoom does not count.
    const bool atResult = m_line.m_camera.Position() == std::make_pair(kNearZoom, NearBase() + result.nearOffset);
    EXPECT_EQ(atResult, c.lensAtNearResult);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Windows, OffsetRunLimits,
    testing::Values(LimitsCase{"NearSweepPastTheUpperLimit", 2, 300, true, std::nullopt, Outcome::OutsideLimits, 0, false},
                    LimitsCase{"FarSweepPastTheLowerLimit", 300, 2, true, std::nullopt, Outcome::OutsideLimits, 1, false},
                    LimitsCase{"WindowEndsOnTheLimits", 3, 3, true, std::nullopt, Outcome::Done, 2, true},
                    LimitsCase{"TypedNearOffsetPastTheLimitIsWrittenNotDrivenTo", 100, 300, false, 120, Outcome::Done,
                               1, false}), CaseName());
// clang-format on

TEST_F(OffsetRun, OutOfRangeWindowIsCorrectedAndStored)
{
    // With both ends off no sweep takes place, and the run still has to correct the window, report
    // it and store the corrected texts.
    m_farMode = false;
    m_nearMode = false;
    const auto result = Run("60", "120");
    ASSERT_EQ(result.outcome, Outcome::Done);
    ASSERT_EQ(m_windows.size(), 1u);
    EXPECT_TRUE(m_windows[0].loCorrected);
    EXPECT_TRUE(m_windows[0].hiCorrected);
    EXPECT_EQ(Stored(ini::kFocusMin), "-20");
    EXPECT_EQ(Stored(ini::kFocusMax), "20");
}

// 50 and -50 are each acceptable as numbers, so nothing is corrected and only their order is
// refused. The refusal comes before the settings are stored and before the first camera request,
// which leaves earlier settings untouched.
TEST_F(OffsetRun, LowerEndAboveUpperIsRefusedBeforeAnything)
{
    const auto result = Run("50", "-50");
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(m_line.m_prompter.m_messages, std::vector<std::string>{"偏移量最小值(50)大于偏移量最大值(-50)!"});
    EXPECT_TRUE(m_line.m_camera.Requests().empty());
    EXPECT_TRUE(m_ranges.empty());
    EXPECT_TRUE(m_busy.empty());
    EXPECT_EQ(Stored(ini::kFocusMin), "<none>");
}

TEST_F(OffsetRun, WithoutWriteFlashTheWordStaysInThePage)
{
    // The switch affects the write alone. The word is still worked out and reported through
    // onWord, and writeTried tells this case apart from a write that was attempted and failed.
    m_writeFlash = false;
    const auto result = Run();
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_FALSE(result.writeTried);
    EXPECT_TRUE(m_line.m_camera.Requests(kWriteOffset).empty());
    EXPECT_EQ(m_words, std::vector<uint16_t>{0xFF02});
}

// A far-end box cleared while the near end is swept counts for the far part of that run.
TEST_F(OffsetRun, ModeChangedDuringTheRunCountsForWhatFollows)
{
    CCurveOffsetJob::Hooks hooks = Hooks();
    // Replaces the counting hook and clears the far mode from the first near measure on. The range
    // was already announced as 140 and is not announced again. The job asks for the mode again
    // after the near sweep, so the far end is skipped and the word is the near-only 0x0002.
    hooks.onMeasure = [this] { m_farMode = false; };
    CCurveOffsetJob job(m_line.m_handle);
    const auto result = job.Run("-3", "3", hooks);
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(m_ranges, std::vector<int>{140});
    EXPECT_FALSE(result.farSwept);
    EXPECT_EQ(result.word, NearOnlyOffsetWord(2));
}

struct FailureCase {
    const char* name;
    uint8_t code;
    int zoom;        // of the request to spoil; 0 for any
    int afterCount;  // the spoiled request is the (afterCount + 1)-th of its kind
    Outcome outcome;
    bool busy;  // the sweeps had begun
};

// The request counts place the loss: each end takes 7 measures, so skipping 4 spoils the fifth
// near measure and skipping 9 spoils the third far one. The near curve is read before busy is set
// and the far curve after the near sweep, which is why only the far curve's failure has a busy
// pair.
class OffsetRunFailure : public OffsetRun, public testing::WithParamInterface<FailureCase> {};

TEST_P(OffsetRunFailure, EndsWithoutResultOrWrite)
{
    const FailureCase& c = GetParam();
    // The counter is shared through a pointer because the lambda is not mutable, and because
    // copies of it must go on counting together.
    auto seen = std::make_shared<int>(0);
    m_line.m_camera.m_spoiler = [c, seen](const LensRequest& request) -> std::optional<Bytes> {
        // Requests that do not match are let through before the counter is touched, so afterCount
        // counts matching requests only.
        if (request.code != c.code || (c.zoom != 0 && request.Word() != c.zoom))
            return std::nullopt;
        if ((*seen)++ != c.afterCount)
            return std::nullopt;
        // The length follows the kind of request. The table uses three codes, so the last value is
        // the one for a measure.
        const uint8_t len = c.code == 0x07 ? 0x0A : c.code == kCurve ? 0x18 : 0x16;
        return LensCamera::WrongCode(c.code, len);
    };
    const auto result = Run();
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_TRUE(m_words.empty());
    EXPECT_TRUE(m_line.m_camera.Requests(kWriteOffset).empty());
    // A failure after busy was set must still clear it, hence the pair. A failure before that must
    // not report busy at all.
    EXPECT_EQ(m_busy, c.busy ? (std::vector<bool>{true, false}) : std::vector<bool>());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Transactions, OffsetRunFailure,
    testing::Values(FailureCase{"LimitsNotRead", 0x07, 0, 0, Outcome::LimitsFailed, false},
                    FailureCase{"NearCurveNotRead", kCurve, kNearZoom, 0, Outcome::CurveReadFailed, false},
                    FailureCase{"NearMeasureLost", kMeasure, 0, 4, Outcome::MeasureFailed, true},
                    FailureCase{"FarCurveNotRead", kCurve, kFarZoom, 0, Outcome::CurveReadFailed, true},
                    FailureCase{"FarMeasureLost", kMeasure, 0, 9, Outcome::MeasureFailed, true}), CaseName());
// clang-format on

struct ShortCurveCase {
    const char* name;
    int nearCount;
    int farCount;
    Outcome outcome;
    bool busy;  // the sweeps had begun
};

// Five near values and one far value are the fewest that work, since the indices used are 4 and 0.
// A missing far value shows up only after the near sweep, so busy has been set by then and must be
// cleared again.
class OffsetRunShortCurve : public OffsetRun, public testing::WithParamInterface<ShortCurveCase> {};

// The near end sweeps around the curve's fifth value, the far end around its first.
TEST_P(OffsetRunShortCurve, FailsAsAFailedCurveReadWithNothingWritten)
{
    const ShortCurveCase& c = GetParam();
    // The capture copies the case, so the function kept in the model does not depend on the local
    // reference.
    m_line.m_camera.m_model.curveCount = [c](int zoom) { return zoom == kNearZoom ? c.nearCount : c.farCount; };
    const auto result = Run();
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(m_busy, c.busy ? (std::vector<bool>{true, false}) : std::vector<bool>());
    if (c.outcome == Outcome::Done) {
        EXPECT_TRUE(m_line.m_prompter.m_messages.empty());
        return;
    }
    EXPECT_EQ(m_line.m_prompter.m_messages, std::vector<std::string>{"读取Focus曲线失败!"});
    EXPECT_TRUE(m_words.empty());
    EXPECT_TRUE(m_line.m_camera.Requests(kWriteOffset).empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Counts, OffsetRunShortCurve,
    testing::Values(ShortCurveCase{"EmptyNearCurve", 0, 16, Outcome::CurveReadFailed, false},
                    ShortCurveCase{"NearCurveWithoutItsFifthValue", 4, 16, Outcome::CurveReadFailed, false},
                    ShortCurveCase{"EmptyFarCurve", 16, 0, Outcome::CurveReadFailed, true},
                    ShortCurveCase{"FiveNearValuesAndOneFarValueAreEnough", 5, 1, Outcome::Done, true}), CaseName());
// clang-format on

struct StopCase {
    const char* name;
    int afterMeasures;  // the stop is asked once this many measures came
    size_t sweeps;      // finished before the stop
};

// With 7 measures per end, a stop after 7 falls between the sweeps and leaves one finished, and a
// stop after 10 falls three measures into the far sweep. After 14 both sweeps are finished and
// reported, yet the stop still wins over the word, the last move and the write.
class OffsetRunStop : public OffsetRun, public testing::WithParamInterface<StopCase> {};

// A stopped run ends before its next measure: no word, no last lens move, nothing written.
TEST_P(OffsetRunStop, EndsAtTheNextMeasureWithoutWordMoveOrWrite)
{
    const StopCase& c = GetParam();
    CCurveOffsetJob::Hooks hooks = Hooks();
    int measures = 0;
    hooks.onMeasure = [&] { ++measures; };
    // Once the count is reached the answer stays true, so it does not matter how often or at which
    // point the job asks.
    hooks.stopRequested = [&] { return measures >= c.afterMeasures; };
    CCurveOffsetJob job(m_line.m_handle);
    const auto result = job.Run("-3", "3", hooks);

    EXPECT_EQ(result.outcome, Outcome::Stopped);
    // Counted from the camera's log rather than from the hook, so a measure sent after the stop
    // would show up even if it was never reported.
    EXPECT_EQ(int(m_line.m_camera.Requests(kMeasure).size()), c.afterMeasures);
    EXPECT_EQ(m_sweeps.size(), c.sweeps);
    EXPECT_TRUE(m_words.empty());
    EXPECT_TRUE(m_line.m_camera.Requests(kWriteOffset).empty());
    EXPECT_EQ(m_busy, (std::vector<bool>{true, false}));
    // A stop is not a failure, so nothing is prompted.
    EXPECT_TRUE(m_line.m_prompter.m_messages.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Moments, OffsetRunStop,
                         testing::Values(StopCase{"BeforeTheFirstMeasure", 0, 0}, StopCase{"InTheNearSweep", 3, 0},
                                         StopCase{"BetweenTheSweeps", 7, 1}, StopCase{"InTheFarSweep", 10, 1},
                                         StopCase{"AfterTheLastMeasure", 14, 2}), CaseName());
// clang-format on

TEST_F(OffsetRun, NearSweepPlotStaysWhenTheFarSweepFails)
{
    auto seen = std::make_shared<int>(0);
    m_line.m_camera.m_spoiler = [seen](const LensRequest& request) -> std::optional<Bytes> {
        // The code is compared first, so only measures advance the counter. Skipping 8 spoils the
        // ninth measure, the second of the far sweep. A sweep is reported only when complete, so
        // the near plot is there and the far one is not.
        if (request.code == kMeasure && (*seen)++ == 8)
            return LensCamera::WrongCode(kMeasure, 0x16);
        return std::nullopt;
    };
    EXPECT_EQ(Run().outcome, Outcome::MeasureFailed);
    EXPECT_EQ(m_sweeps, (std::vector<Sweep>{{End::Near, 0, 7}}));
}

// --- reading and writing the word by hand ---------------------------------------------------

TEST(OffsetWordByHand, ReadBackGivesTheCameraWord)
{
    LensLine line;
    line.m_camera.m_model.offsetWord = 0x05FD;
    CCurveOffsetJob job(line.m_handle);
    uint16_t word = 0;
    ASSERT_TRUE(job.ReadOffset(word).ok);
    EXPECT_EQ(word, 0x05FD);
    EXPECT_EQ(NearOffsetOf(word), -3);
    EXPECT_EQ(FarOffsetOf(word), 5);
}

// The second write replaces the whole word. With the far end off the typed 9 is ignored, and the
// high byte 0xFF comes from the sign of -3, not from the 0xFE left by the first write.
TEST(OffsetWordByHand, TypedOffsetsWrittenPackedOrAlone)
{
    LensLine line;
    CCurveOffsetJob job(line.m_handle);
    EXPECT_TRUE(job.WriteTypedOffset(7, -2, true, line.Failures()));
    EXPECT_EQ(line.m_camera.OffsetWord(), 0xFE07);
    EXPECT_TRUE(job.WriteTypedOffset(-3, 9, false, line.Failures()));
    EXPECT_EQ(line.m_camera.OffsetWord(), 0xFFFD);
    EXPECT_TRUE(line.m_prompter.m_messages.empty());
}

TEST(OffsetWordByHand, RefusedWriteAddsThePageMessage)
{
    // Only the write is answered with a refusal. Two messages must follow in this order, first the
    // one for the failed transaction and then the one WriteTypedOffset adds.
    LensLine line;
    line.m_camera.m_spoiler = [](const LensRequest& request) -> std::optional<Bytes> {
        if (request.code == kWriteOffset)
            return Bytes{0x5A, 0xA5, 0x00, 0x03, 0x08, 0x04, 0x01};
        return std::nullopt;
    };
    CCurveOffsetJob job(line.m_handle);
    EXPECT_FALSE(job.WriteTypedOffset(1, 1, true, line.Failures()));
    EXPECT_EQ(line.m_prompter.m_messages, (std::vector<std::string>{"写曲线偏移量失败!", "写入曲线偏移量失败!"}));
}

}  // namespace
