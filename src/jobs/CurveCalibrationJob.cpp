#include "jobs/CurveCalibrationJob.h"

#include "camera/MorvenMsgHandle.h"
#include "platform/MessagePump.h"

int CCurveCalibrationJob::PointCount(int zoomMin, int zoomMax, int step)
{
    // In 64 bits: a step typed near INT_MAX must not overflow the sum.
    const long long sum = static_cast<long long>(zoomMax) - zoomMin + step;
    // From 0 to 1000 with step 300 this is 1300 / 300 = 4 points: 1000, 700, 400 and 100. The
    // minimum itself is measured only when the step divides the range evenly.
    return static_cast<int>(sum / step);
}

std::optional<std::string> CCurveCalibrationJob::Refusal(int zoomMin, int zoomMax, int step)
{
    // Must come first, because PointCount divides by the step.
    if (step <= 0)
        return kStepRefusedText;
    const int count = PointCount(zoomMin, zoomMax, step);
    if (count < 0)
        return kNegativeCountText;
    if (count > kMaxPoints)
        return kTooManyPointsText;
    return std::nullopt;
}

namespace {
bool Asked(const std::function<bool()>& stopRequested) { return stopRequested && stopRequested(); }
}  // namespace

CCurveCalibrationJob::Result CCurveCalibrationJob::Run(int16_t zoomMin, int16_t zoomMax, int step, const Hooks& hooks)
{
    Result result;
    if (const auto refusal = Refusal(zoomMin, zoomMax, step)) {
        Report(hooks.onFailure, *refusal);
        return result;
    }

    if (!Reported(hooks.onFailure, ReadCurveHolding(m_handle, zoomMax, kStartCurveIndex, m_refCurve))) {
        result.outcome = m_handle.WaitStopped() ? Outcome::Stopped : Outcome::CurveReadFailed;
        return result;
    }
    if (Asked(hooks.stopRequested)) {
        result.outcome = Outcome::Stopped;
        return result;
    }
    if (!Reported(hooks.onFailure, m_handle.SetMotorPosition(zoomMax, m_refCurve[kStartCurveIndex]))) {
        result.outcome = m_handle.WaitStopped() ? Outcome::Stopped : Outcome::MotorFailed;
        return result;
    }
    PumpMessagesUnlessStopped(kSettleMs);

    const int count = PointCount(zoomMin, zoomMax, step);
    if (hooks.onRange)
        hooks.onRange(count);
    CCurveRecord& record = result.record;
    record.zoomMin = zoomMin;
    record.zoomMax = zoomMax;
    record.step = step;
    record.results.assign(static_cast<size_t>(count), 0);
    for (int k = 0; k < count; ++k) {
        if (Asked(hooks.stopRequested)) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        const int zoom = record.ZoomAt(k);
        int16_t focus = 0;
        if (!Reported(hooks.onFailure, m_handle.CalibrateCurvePoint(zoom, focus))) {
            if (m_handle.WaitStopped()) {
                result.outcome = Outcome::Stopped;
                return result;
            }
            if (!m_handle.LineLoss().empty()) {
                result.outcome = Outcome::LineLost;
                return result;
            }
            if (hooks.onPoint)
                hooks.onPoint(k, zoom, 0, false);
            result.outcome = Outcome::PointFailed;
            return result;
        }
        record.results[static_cast<size_t>(k)] = focus;
        result.measured = k + 1;
        if (hooks.onPoint)
            hooks.onPoint(k, zoom, focus, true);
    }
    result.outcome = Outcome::Done;
    return result;
}
