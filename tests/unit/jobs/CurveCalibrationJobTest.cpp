/*
 * Runs the curve calibration job against a simulated lens camera and compares what the job
 * reports, what the camera was asked and what the result holds. A run first checks its parameters,
 * then reads the curve at the maximum zoom, moves the lens there, announces its number of points
 * and measures them downwards. The tests break that chain at each stage and check that nothing
 * later happens. Hooks feed an Observed, the camera keeps its own log of requests, and failure
 * texts end up in the prompter, so each stage can be checked from more than one side.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "LensCamera.h"
#include "jobs/CurveCalibrationJob.h"
#include "platform/MessagePump.h"
#include "support/CaseName.h"

namespace {

// Request codes, used both to pick requests out of the camera's log and to choose which request a
// spoiler answers badly.
constexpr uint8_t kCalibrate = 0x00;
constexpr uint8_t kMotor = 0x01;
constexpr uint8_t kCurve = 0x09;

// What the hooks reported, in call order. The ranges are a list so that a second announcement
// would show, and oks runs parallel to zooms.
struct Observed {
    std::vector<int> ranges;
    std::vector<int> zooms;
    std::vector<bool> oks;
};

// The hooks are filled by position, so their order here must follow the members of Hooks. They
// hold references to the Observed, which must outlive the run.
CCurveCalibrationJob::Hooks Record(Observed& seen, LensLine& line)
{
    return {[&seen](int count) { seen.ranges.push_back(count); },
            [&seen](int index, int zoom, int16_t, bool ok) {
                // Indexes must run from 0 without gaps: the index of a point equals the number of
                // points reported before it, a failed one included.
                EXPECT_EQ(index, int(seen.zooms.size()));
                seen.zooms.push_back(zoom);
                seen.oks.push_back(ok);
            },
            {},
            line.Failures()};
}

struct PointsCase {
    const char* name;
    int16_t zoomMin;
    int16_t zoomMax;
    int step;
    // The expected zooms in measuring order; their number is also the count the run must announce.
    std::vector<int> zooms;
};

class CurveRunPoints : public testing::TestWithParam<PointsCase> {
protected:
    LensLine m_line;
};

// The same list of zooms is checked at the hook, in the camera's requests and through the record,
// so a point skipped or repeated on one side shows up.
TEST_P(CurveRunPoints, FromMaximumDownInSteps)
{
    const PointsCase& c = GetParam();
    Observed seen;
    CCurveCalibrationJob job(m_line.m_handle);
    const auto result = job.Run(c.zoomMin, c.zoomMax, c.step, Record(seen, m_line));

    ASSERT_EQ(result.outcome, CCurveCalibrationJob::Outcome::Done);
    // The count comes exactly once, even when it is 0: with minimum 100, maximum 95 and step 10
    // the run is still Done, with no points.
    EXPECT_EQ(seen.ranges, std::vector<int>{int(c.zooms.size())});
    EXPECT_EQ(seen.zooms, c.zooms);
    std::vector<int> asked;
    for (const LensRequest& request : m_line.m_camera.Requests(kCalibrate))
        asked.push_back(request.Word());
    EXPECT_EQ(asked, c.zooms);

    const CCurveRecord& record = result.record;
    EXPECT_EQ(record.zoomMin, c.zoomMin);
    EXPECT_EQ(record.zoomMax, c.zoomMax);
    EXPECT_EQ(record.step, c.step);
    ASSERT_EQ(record.Count(), int(c.zooms.size()));
    // Result k belongs to zoom maximum - k * step, so with 0, 100 and 30 the result at index 2 is
    // the one for 40.
    for (int k = 0; k < record.Count(); ++k)
        EXPECT_EQ(record.results[size_t(k)], m_line.m_camera.m_model.calibrate(c.zooms[size_t(k)])) << "point " << k;
    EXPECT_TRUE(m_line.m_prompter.m_messages.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ranges, CurveRunPoints,
                         testing::Values(PointsCase{"StepThirtyStopsAboveMinimum", 0, 100, 30, {100, 70, 40, 10}},
                                         PointsCase{"StepFiftyReachesMinimum", 0, 100, 50, {100, 50, 0}},
                                         PointsCase{"MaximumEqualsMinimumOnePoint", 500, 500, 7, {500}},
                                         PointsCase{"MaximumJustBelowMinimumNoPoint", 100, 95, 10, {}},
                                         PointsCase{"NegativePositions", -40, -10, 15, {-10, -25, -40}}), CaseName());
// clang-format on

TEST(CurveRun, LensSettlesAtTheCurveOfTheMaximumFirst)
{
    LensLine line;
    CCurveCalibrationJob job(line.m_handle);
    // Empty hooks are allowed; the run must get through without any of them set.
    ASSERT_EQ(job.Run(0, 100, 50, {}).outcome, CCurveCalibrationJob::Outcome::Done);

    const std::vector<LensRequest> requests = line.m_camera.Requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0].code, kCurve);
    EXPECT_EQ(requests[0].Word(), 100);
    EXPECT_EQ(requests[1].code, kMotor);
    // The motor request carries two 16-bit words: the zoom at byte 0 and, at byte 2, the focus
    // position taken from index 4 of the curve.
    EXPECT_EQ(requests[1].Word(0), 100);
    EXPECT_EQ(requests[1].Word(2), line.m_camera.m_model.curve(100, 4));
    EXPECT_EQ(job.RefCurve()[4], line.m_camera.m_model.curve(100, 4));
    EXPECT_EQ(requests[2].code, kCalibrate);
}

// A point without a value would put an invented one into the curve: the run ends there,
// failed, with the points before it.
TEST(CurveRun, FailedPointEndsTheRunWithoutInventingItsValue)
{
    LensLine line;
    // An empty reply means the camera stays silent for this request, while nullopt leaves the
    // model's normal answer in place.
    line.m_camera.m_spoiler = [](const LensRequest& request) -> std::optional<Bytes> {
        if (request.code == kCalibrate && request.Word() == 40)
            return Bytes{};
        return std::nullopt;
    };
    // The silent point's wait runs out at once.
    platform::InstallMessagePump([&](unsigned ms) {
        // Until the third calibrate request, the one for 40, is logged, the pump really sleeps,
        // which gives the camera time to answer the earlier points. After that it returns at once.
        if (line.m_camera.Requests(kCalibrate).size() < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms + 1));
    });
    Observed seen;
    CCurveCalibrationJob job(line.m_handle);
    const auto result = job.Run(0, 100, 30, Record(seen, line));
    // The pump refers to the local line, so it is taken out before the ASSERT below, which leaves
    // the test on failure and would otherwise keep a dangling reference installed.
    platform::InstallMessagePump({});

    ASSERT_EQ(result.outcome, CCurveCalibrationJob::Outcome::PointFailed);
    // The failed point is still reported, with ok false, but does not count as measured. Zoom 10,
    // which would have come next, is never asked for.
    EXPECT_EQ(seen.zooms, (std::vector<int>{100, 70, 40}));
    EXPECT_EQ(seen.oks, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(line.m_camera.Requests(kCalibrate).size(), 3u);
    EXPECT_EQ(result.measured, 2);
    EXPECT_EQ(result.record.results[1], line.m_camera.m_model.calibrate(70));
    EXPECT_EQ(line.m_prompter.m_messages, std::vector<std::string>{"曲线校准失败! zoom = 40"});
}

// The lens starts at the curve's fifth value: a curve without one is a failed read.
TEST(CurveRun, CurveWithoutItsFifthValueFailsBeforeTheLensMoves)
{
    LensLine line;
    // Four values end at index 3, so the read at index 4 has nothing to use.
    line.m_camera.m_model.curveCount = [](int) { return 4; };
    CCurveCalibrationJob job(line.m_handle);
    CCurveCalibrationJob::Hooks hooks;
    hooks.onFailure = line.Failures();
    EXPECT_EQ(job.Run(0, 100, 50, hooks).outcome, CCurveCalibrationJob::Outcome::CurveReadFailed);
    EXPECT_TRUE(line.m_camera.Requests(kMotor).empty());
    EXPECT_TRUE(line.m_camera.Requests(kCalibrate).empty());
    EXPECT_EQ(line.m_prompter.m_messages, std::vector<std::string>{"读取Focus曲线失败!"});
}

// The port watch closes a port whose device has gone; a run inside a point's wait ends there.
TEST(CurveRun, LineLostDuringAPointEndsTheRunAtThatPoint)
{
    LensLine line;
    line.m_camera.m_spoiler = [](const LensRequest& request) -> std::optional<Bytes> {
        if (request.code == kCalibrate && request.Word() == 70)
            return Bytes{};
        return std::nullopt;
    };
    platform::InstallMessagePump([&](unsigned ms) {
        // Two calibrate requests mean 100 is done and the one for 70 has reached the camera, so
        // the port closes while the job waits for that silent point. The IsOpen check keeps it to
        // a single close.
        if (line.m_port.IsOpen() && line.m_camera.Requests(kCalibrate).size() == 2)
            line.m_port.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms + 1));
    });
    Observed seen;
    CCurveCalibrationJob job(line.m_handle);
    const auto result = job.Run(0, 100, 30, Record(seen, line));
    platform::InstallMessagePump({});

    EXPECT_EQ(result.outcome, CCurveCalibrationJob::Outcome::LineLost);
    // Unlike a point that fails on an open line, the point cut off by the loss is not reported to
    // the hook at all.
    EXPECT_EQ(seen.zooms, std::vector<int>{100});
    EXPECT_EQ(line.m_camera.Requests(kCalibrate).size(), 2u);
    EXPECT_EQ(line.m_handle.LineLoss(), CMorvenMsgHandle::kPortClosedText);
    // The run says in its own words that the line went; no box of the point's comes first.
    EXPECT_EQ(line.m_prompter.m_messages, std::vector<std::string>{});
}

// A stop ends the run before its next point; the points measured so far stay in the result.
TEST(CurveRun, StopEndsBeforeTheNextPointAndKeepsWhatWasMeasured)
{
    for (const int stopAfter : {0, 1, 3}) {
        LensLine line;
        Observed seen;
        CCurveCalibrationJob::Hooks hooks = Record(seen, line);
        // The condition counts reported points, so with 0 it holds from the first time it is
        // asked, and with 3 it turns true after 100, 90 and 80.
        hooks.stopRequested = [&] { return int(seen.zooms.size()) >= stopAfter; };
        CCurveCalibrationJob job(line.m_handle);
        const auto result = job.Run(0, 100, 10, hooks);

        EXPECT_EQ(result.outcome, CCurveCalibrationJob::Outcome::Stopped) << stopAfter;
        // Count() keeps the planned 11 points after a stop at 1 or 3, so only measured tells how
        // many leading results hold real values.
        EXPECT_EQ(result.measured, stopAfter);
        EXPECT_EQ(int(line.m_camera.Requests(kCalibrate).size()), stopAfter);
        // Stopped before the first point, the run never got to its range.
        ASSERT_EQ(result.record.Count(), stopAfter == 0 ? 0 : 11);
        for (int k = 0; k < stopAfter; ++k)
            EXPECT_EQ(result.record.results[size_t(k)], line.m_camera.m_model.calibrate(100 - 10 * k));
        EXPECT_TRUE(line.m_prompter.m_messages.empty());
    }
}

struct EarlyFailureCase {
    const char* name;
    // The request with this code gets a reply carrying a wrong code; replyLen is the length handed
    // to the builder of that reply.
    uint8_t spoiledCode;
    uint8_t replyLen;
    CCurveCalibrationJob::Outcome outcome;
    const char* message;
};

class CurveRunEarlyFailure : public testing::TestWithParam<EarlyFailureCase> {};

TEST_P(CurveRunEarlyFailure, StopsBeforeAnyPoint)
{
    const EarlyFailureCase& c = GetParam();
    LensLine line;
    line.m_camera.m_spoiler = [&c](const LensRequest& request) -> std::optional<Bytes> {
        if (request.code == c.spoiledCode)
            return LensCamera::WrongCode(c.spoiledCode, c.replyLen);
        return std::nullopt;
    };
    Observed seen;
    CCurveCalibrationJob job(line.m_handle);
    const auto result = job.Run(0, 100, 30, Record(seen, line));
    EXPECT_EQ(result.outcome, c.outcome);
    // No range is announced even when only the motor move fails, which fixes the announcement
    // after the move.
    EXPECT_TRUE(seen.ranges.empty());
    EXPECT_TRUE(line.m_camera.Requests(kCalibrate).empty());
    EXPECT_EQ(result.record.Count(), 0);
    ASSERT_EQ(line.m_prompter.m_messages.size(), 1u);
    // A search by rfind limited to position 0 tests for a prefix, so the message may go on with
    // details after the expected text.
    EXPECT_EQ(line.m_prompter.m_messages[0].rfind(c.message, 0), 0u) << line.m_prompter.m_messages[0];
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Transactions, CurveRunEarlyFailure,
    testing::Values(EarlyFailureCase{"CurveNotRead", kCurve, 0x18, CCurveCalibrationJob::Outcome::CurveReadFailed,
                                     "读取Focus曲线失败!"},
                    EarlyFailureCase{"LensNotMoved", kMotor, 0x03, CCurveCalibrationJob::Outcome::MotorFailed,
                                     "设置马达失败!"}), CaseName());
// clang-format on

struct RefusalCase {
    const char* name;
    int16_t zoomMin;
    int16_t zoomMax;
    // The expected counts fit (maximum - minimum + step) / step, cut toward zero. For minimum 100
    // and step 10, a maximum of 81 gives -9 / 10 = 0, a valid empty run, while 80 gives -10 / 10 =
    // -1 and is refused. A range of 0 to 1535 in steps of 1 gives 1536 points, the most allowed.
    // With a step of INT_MAX the sum no longer fits an int, so it needs a wider type or another
    // form.
    int step;
    const char* message;  // nullptr: accepted
};

class CurveRunRefusal : public testing::TestWithParam<RefusalCase> {};

// The static check is tried first, then a full run with the same parameters, which must refuse
// with the same text and send nothing, not even the curve read.
TEST_P(CurveRunRefusal, BadParametersNeverReachTheCamera)
{
    const RefusalCase& c = GetParam();
    const auto refusal = CCurveCalibrationJob::Refusal(c.zoomMin, c.zoomMax, c.step);
    // Accepted cases end here without a run; the largest would otherwise measure 1536 points over
    // the simulated line.
    if (!c.message) {
        EXPECT_FALSE(refusal) << *refusal;
        return;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, c.message);

    LensLine line;
    Observed seen;
    CCurveCalibrationJob job(line.m_handle);
    const auto result = job.Run(c.zoomMin, c.zoomMax, c.step, Record(seen, line));
    EXPECT_EQ(result.outcome, CCurveCalibrationJob::Outcome::Refused);
    EXPECT_EQ(line.m_prompter.m_messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(seen.ranges.empty());
    EXPECT_TRUE(line.m_camera.Requests().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Parameters, CurveRunRefusal,
    testing::Values(RefusalCase{"ZeroStep", 0, 100, 0, CCurveCalibrationJob::kStepRefusedText},
                    RefusalCase{"NegativeStep", 0, 100, -5, CCurveCalibrationJob::kStepRefusedText},
                    RefusalCase{"NegativeCount", 100, 0, 10, CCurveCalibrationJob::kNegativeCountText},
                    RefusalCase{"CountZeroIsARun", 100, 81, 10, nullptr},
                    RefusalCase{"CountMinusOne", 100, 80, 10, CCurveCalibrationJob::kNegativeCountText},
                    RefusalCase{"CountOneAboveTheArray", 0, 1536, 1, CCurveCalibrationJob::kTooManyPointsText},
                    RefusalCase{"CountFillsTheArray", 0, 1535, 1, nullptr},
                    RefusalCase{"WholeSixteenBitRange", -32768, 32767, 1, CCurveCalibrationJob::kTooManyPointsText},
                    RefusalCase{"HugeStepDoesNotOverflow", -32768, 32767, INT_MAX, nullptr}), CaseName());
// clang-format on

}  // namespace
