// The focus measure as the curve offset page uses it: a sweep around the curve value at each
// end must find the true offset camsim was given, the first of equal maxima winning.
#include "SimLine.h"
#include "support/CamSimProcess.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Finds the focus offset the way an operator's sweep would, by talking to camsim in framed
// requests. RunSweep reads the limits to choose a zoom, reads the focus curve there for a base
// value, then moves the motors and reads the measure at each step. The position of the best
// measure is compared with the offset given on the command line. Other tests look at the raw
// measures, the calibrated point and the repeatability of the noise.
Bytes Frame(uint8_t code, std::initializer_list<int> fields)
{
    // LEN counts the 08, the code and two bytes per field, but not the closing FF. Frame(0x09,
    // {900}) gives 5A A5 00 04 08 09 03 84 FF.
    Bytes frame = {0x5A, 0xA5, 0x00, uint8_t(2 + 2 * fields.size()), 0x08, code};
    for (const int v : fields) {
        frame.push_back(uint8_t((v >> 8) & 0xFF));
        frame.push_back(uint8_t(v & 0xFF));
    }
    frame.push_back(0xFF);
    return frame;
}

// Big-endian; the cast to int16_t brings the sign back, so FF 9C reads as -100.
int Signed16(const Bytes& b, size_t at) { return int16_t(uint16_t(b[at] << 8 | b[at + 1])); }

int Signed32(const Bytes& b, size_t at)
{
    // Each byte is widened to uint32_t before its shift, because a top byte of 80 or more shifted
    // by 24 would not fit in an int.
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

enum class End { Near, Far };

// measures[i] belongs to step lo + i, and offset is the step of the best measure, not its index.
struct Sweep {
    int offset = 0;
    std::vector<int> measures;
};

// The page's search: zoom max - 100 with curve value 4, or zoom min + 20 with curve value 0;
// the best measure strictly above the best so far, starting from 0 at the window's first step.
Sweep RunSweep(SimLine& line, End end, int lo, int hi)
{
    const Bytes limits = line.Transact(Frame(0x07, {}), 15);
    EXPECT_EQ(limits.size(), 15u);
    // The limits reply holds zoom maximum at byte 6 and zoom minimum at byte 8. With limits of
    // 1000 and 0 the near end is measured at zoom 900 and the far end at 20.
    const int zoom = end == End::Near ? Signed16(limits, 6) - 100 : Signed16(limits, 8) + 20;
    const Bytes curve = line.Transact(Frame(0x09, {zoom}), 41);
    EXPECT_EQ(curve.size(), 41u);
    // Curve values start at byte 8, after the 6-byte head and a 2-byte count, so value 4 lies at
    // byte 16.
    const int base = Signed16(curve, end == End::Near ? 8 + 2 * 4 : 8);

    Sweep sweep;
    int best = 0;
    size_t bestIndex = 0;
    for (int k = lo; k <= hi; ++k) {
        EXPECT_EQ(line.Transact(Frame(0x01, {zoom, base + k}), 8).size(), 8u);
        const Bytes value = line.Transact(Frame(0x02, {}), 27);
        EXPECT_EQ(value.size(), 27u);
        // A short reply ends the sweep here, before Signed32 would read past its end.
        if (value.size() != 27u)
            break;
        sweep.measures.push_back(Signed32(value, 10));
        if (sweep.measures.back() > best) {
            best = sweep.measures.back();
            bestIndex = sweep.measures.size() - 1;
        }
    }
    // If no measure was above zero, bestIndex is still 0 and the result is lo. That is why a base
    // of -500 with a peak of 500, which reaches 0 at best, expects -20.
    sweep.offset = lo + int(bestIndex);
    return sweep;
}

struct SweepCase {
    const char* name;
    std::vector<std::string> args;
    End end;
    int expected;
};

// clang-format off
const SweepCase kSweepCases[] = {
    {"NearEndFindsNearOffset", {"--near-offset", "7", "--far-offset", "-4"}, End::Near, 7},
    {"FarEndFindsFarOffset", {"--near-offset", "7", "--far-offset", "-4"}, End::Far, -4},
    {"NegativeNearOffset", {"--near-offset", "-13"}, End::Near, -13},
    {"OtherLimits", {"--limits", "2000,300,900,-100", "--near-offset", "3", "--far-offset", "11"}, End::Far, 11},
    {"SeededNoiseDoesNotMoveThePeak", {"--near-offset", "5", "--noise", "20", "--seed", "42"}, End::Near, 5},
    {"PlateauGivesFirstOfEqualMaxima", {"--near-offset", "5", "--plateau", "2"}, End::Near, 3},
    {"AllMeasuresAtOrBelowZeroGiveTheLowEnd", {"--near-offset", "5", "--measure-base", "-500", "--measure-peak", "500"},
     End::Near, -20},
};
// clang-format on

class CamSimFocusSweep : public testing::TestWithParam<SweepCase> {};

// The window of -20 to 20 must contain the expected offset of each case. For the plateau case, a
// true offset of 5 with a plateau of 2 makes 3 the first of the equal maxima.
TEST_P(CamSimFocusSweep, FindsTheOffsetCamsimWasGiven)
{
    CamSimProcess sim(GetParam().args);
    SimLine line(sim.DevicePath());
    const Sweep sweep = RunSweep(line, GetParam().end, -20, 20);
    EXPECT_EQ(sweep.offset, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, CamSimFocusSweep, testing::ValuesIn(kSweepCases), CaseName());

TEST(CamSimFocusMeasure, SharpPeakStandsOutOfAFlatBase)
{
    CamSimProcess sim({"--near-offset", "2"});
    SimLine line(sim.DevicePath());
    const Sweep sweep = RunSweep(line, End::Near, -20, 20);
    ASSERT_EQ(sweep.measures.size(), 41u);
    // Index 22 is step -20 + 22 = 2, the offset given to camsim; indexes 0 and 40 are the two ends
    // of the window.
    EXPECT_EQ(sweep.measures[22], 5800);
    EXPECT_EQ(sweep.measures[0], 5000);
    EXPECT_EQ(sweep.measures[40], 5000);
    for (size_t i = 1; i <= 22; ++i)
        EXPECT_LE(sweep.measures[i - 1], sweep.measures[i]) << "rising towards the peak at " << i;
}

TEST(CamSimFocusMeasure, CalibratedPointIsWhereTheMeasurePeaks)
{
    CamSimProcess sim({"--near-offset", "6", "--calib-ms", "0"});
    SimLine line(sim.DevicePath());
    const Bytes curve = line.Transact(Frame(0x09, {900}), 41);
    ASSERT_EQ(curve.size(), 41u);
    const Bytes point = line.Transact(Frame(0x00, {900}), 27);
    ASSERT_EQ(point.size(), 27u);
    // Zoom 900 is also where the near sweep works with these default limits, so the same curve
    // value 4 is the base and the calibrated focus must lie 6 above it.
    EXPECT_EQ(Signed16(point, 8), Signed16(curve, 8 + 2 * 4) + 6);
    EXPECT_EQ(Signed32(point, 10), 5800) << "the lens stays at the calibrated focus";
}

TEST(CamSimFocusMeasure, SameSeedSameNoise)
{
    std::vector<int> runs[2];
    for (auto& measures : runs) {
        // A new process for each run restarts the noise from the seed; a second sweep on the same
        // simulator would not test that.
        CamSimProcess sim({"--noise", "30", "--seed", "9"});
        SimLine line(sim.DevicePath());
        measures = RunSweep(line, End::Far, -3, 3).measures;
    }
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
