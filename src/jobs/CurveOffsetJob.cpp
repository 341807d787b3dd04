#include "jobs/CurveOffsetJob.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "camera/MorvenMsgHandle.h"
#include "jobs/OffsetWord.h"
#include "platform/MessagePump.h"
#include "settings/CurveOffsetSettings.h"
#include "settings/SettingsRules.h"

namespace {

// Hands the buttons back however the run ends, a failure raised by the port included.
class BusyScope {
public:
    explicit BusyScope(const std::function<void(bool)>& onBusy) : m_onBusy(onBusy)
    {
        if (m_onBusy)
            m_onBusy(true);
    }
    ~BusyScope()
    {
        if (m_onBusy)
            m_onBusy(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    // A reference, not a copy: the hooks passed to Run must outlive this object.
    const std::function<void(bool)>& m_onBusy;
};

// An empty hook answers false, so callers need no test of their own.
bool Ask(const std::function<bool()>& question) { return question && question(); }

}  // namespace

CCurveOffsetJob::Window CCurveOffsetJob::CorrectWindow(std::string_view loText, std::string_view hiText)
{
    // The texts travel with the numbers, so an accepted limit is later stored exactly as it was
    // typed.
    Window window{ParseProfileNumber(loText), ParseProfileNumber(hiText), std::string(loText), std::string(hiText)};
    if (!IsAcceptedFocusMin(window.lo)) {
        window.lo = kFallbackFocusMin;
        window.loText = std::to_string(kFallbackFocusMin);
        window.loCorrected = true;
    }
    if (!IsAcceptedFocusMax(window.hi)) {
        window.hi = kFallbackFocusMax;
        window.hiText = std::to_string(kFallbackFocusMax);
        window.hiCorrected = true;
    }
    return window;
}

std::optional<std::string> CCurveOffsetJob::Refusal(const Window& window)
{
    // Equal limits are accepted and give a sweep of a single step.
    if (window.lo <= window.hi)
        return std::nullopt;
    return "偏移量最小值(" + std::to_string(window.lo) + ")大于偏移量最大值(" + std::to_string(window.hi) + ")!";
}

int CCurveOffsetJob::ProgressRange(const Window& window, bool nearMode, bool farMode)
{
    // A window of -5 to 5 has 11 steps, which makes 110 for one end and 220 for both.
    const int perEnd = window.Size() * kProgressPerMeasure;
    return (nearMode ? perEnd : 0) + (farMode ? perEnd : 0);
}

int CCurveOffsetJob::BestOffset(int lo, std::span<const int32_t> measures)
{
    // Only a measure taken can be the sharpest: a camera whose measures are all below zero
    // still has its peak.
    const auto best = std::max_element(measures.begin(), measures.end());
    return lo + static_cast<int>(best == measures.end() ? 0 : best - measures.begin());
}

std::optional<std::string> CCurveOffsetJob::LimitsRefusal(End end, const CMotorLimits& limits, int zoom, int base,
                                                          int lo, int hi)
{
    // The sweep first settles at the base itself.
    const int lowest = base + std::min(lo, 0);
    const int highest = base + std::max(hi, 0);
    if (zoom >= limits.zoomMin && zoom <= limits.zoomMax && lowest >= limits.focusMin && highest <= limits.focusMax)
        return std::nullopt;
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s校准超出马达极限：zoom = %d, focus = %d 到 %d（极限 zoom %d 到 %d, focus %d 到 %d）！",
                  end == End::Near ? "近端" : "远端", zoom, lowest, highest, limits.zoomMin, limits.zoomMax,
                  limits.focusMin, limits.focusMax);
    return text;
}

std::optional<int> CCurveOffsetJob::NearOffsetWithoutSweep(const Hooks& hooks)
{
    if (hooks.typedNearOffset)
        if (const auto typed = hooks.typedNearOffset())
            return typed;
    // An empty or unusable box must not become an offset nobody chose: keep the camera's own.
    uint16_t word = 0;
    if (!Reported(hooks.onFailure, ReadOffset(word)))
        return std::nullopt;
    return NearOffsetOf(word);
}

std::optional<int> CCurveOffsetJob::SearchOffset(int zoom, int base, int lo, int hi, std::vector<int32_t>& measures,
                                                 const std::function<void()>& onMeasure,
                                                 const std::function<bool()>& stopRequested,
                                                 const FailureHook& onFailure)
{
    measures.assign(static_cast<size_t>(hi - lo + 1), 0);
    Report(onFailure, m_handle.SetMotorPosition(zoom, base).failure);
    PumpMessagesUnlessStopped(kSettleMs);
    for (int k = lo; k <= hi; ++k) {
        if (Ask(stopRequested)) {
            measures.resize(static_cast<size_t>(k - lo));
            return std::nullopt;
        }
        Report(onFailure, m_handle.SetMotorPosition(zoom, base + k).failure);
        int32_t measure = 0;
        if (!Reported(onFailure, m_handle.ReadFocusValue(zoom, base + k, measure))) {
            measures.resize(static_cast<size_t>(k - lo));
            return std::nullopt;
        }
        measures[static_cast<size_t>(k - lo)] = measure;
        if (onMeasure)
            onMeasure();
    }
    return BestOffset(lo, measures);
}

CCurveOffsetJob::Result CCurveOffsetJob::Run(std::string_view loText, std::string_view hiText, const Hooks& hooks)
{
    Result result;
    const Window window = CorrectWindow(loText, hiText);
    if (hooks.onWindow)
        hooks.onWindow(window);
    if (const auto refusal = Refusal(window)) {
        Report(hooks.onFailure, *refusal);
        return result;
    }
    if (hooks.onRange)
        hooks.onRange(ProgressRange(window, Ask(hooks.nearMode), Ask(hooks.farMode)));
    StoreFocusRange(window.loText, window.hiText);

    CMotorLimits limits;
    if (!Reported(hooks.onFailure, ReadLimits(m_handle, limits))) {
        result.outcome = Outcome::LimitsFailed;
        return result;
    }
    result.limits = limits;
    const int nearZoom = limits.zoomMax - kNearZoomBelowMax;
    if (!Reported(hooks.onFailure, ReadCurveHolding(m_handle, nearZoom, kNearCurveIndex, m_refCurve))) {
        result.outcome = Outcome::CurveReadFailed;
        return result;
    }
    const int nearBase = m_refCurve[kNearCurveIndex];
    const auto refused = [&](const std::optional<std::string>& refusal) {
        if (!refusal)
            return false;
        Report(hooks.onFailure, *refusal);
        result.outcome = Outcome::OutsideLimits;
        return true;
    };
    const auto stopped = [&] {
        if (!Ask(hooks.stopRequested))
            return false;
        result.outcome = Outcome::Stopped;
        return true;
    };

    BusyScope busy(hooks.onBusy);
    if (stopped())
        return result;
    if (Ask(hooks.nearMode)) {
        if (refused(LimitsRefusal(End::Near, limits, nearZoom, nearBase, window.lo, window.hi)))
            return result;
        const auto offset = SearchOffset(nearZoom, nearBase, window.lo, window.hi, result.nearMeasures, hooks.onMeasure,
                                         hooks.stopRequested, hooks.onFailure);
        if (!offset) {
            if (!stopped())
                result.outcome = Outcome::MeasureFailed;
            return result;
        }
        result.nearOffset = *offset;
        result.nearSwept = true;
        if (hooks.onSweep)
            hooks.onSweep(End::Near, 0, result.nearMeasures);
    } else {
        const auto offset = NearOffsetWithoutSweep(hooks);
        if (!offset) {
            result.outcome = Outcome::OffsetReadFailed;
            return result;
        }
        result.nearOffset = *offset;
    }

    if (stopped())
        return result;
    if (Ask(hooks.farMode)) {
        const int farZoom = limits.zoomMin + kFarZoomAboveMin;
        if (!Reported(hooks.onFailure, ReadCurveHolding(m_handle, farZoom, kFarCurveIndex, m_refCurve))) {
            result.outcome = Outcome::CurveReadFailed;
            return result;
        }
        const int farBase = m_refCurve[kFarCurveIndex];
        if (refused(LimitsRefusal(End::Far, limits, farZoom, farBase, window.lo, window.hi)) || stopped())
            return result;
        const auto offset = SearchOffset(farZoom, farBase, window.lo, window.hi, result.farMeasures, hooks.onMeasure,
                                         hooks.stopRequested, hooks.onFailure);
        if (!offset) {
            if (!stopped())
                result.outcome = Outcome::MeasureFailed;
            return result;
        }
        result.farOffset = *offset;
        result.farSwept = true;
        if (hooks.onSweep)
            hooks.onSweep(End::Far, result.nearSwept ? 1 : 0, result.farMeasures);
        result.word = PackOffsetWord(result.nearOffset, result.farOffset);
    } else {
        result.word = NearOnlyOffsetWord(result.nearOffset);
    }

    if (stopped())
        return result;
    if (hooks.onWord)
        hooks.onWord(result.word);
    // An offset that was not swept may lie past the focus limits: the lens then stays put.
    if (!LimitsRefusal(End::Near, limits, nearZoom, nearBase, result.nearOffset, result.nearOffset))
        Report(hooks.onFailure, m_handle.SetMotorPosition(nearZoom, nearBase + result.nearOffset).failure);
    if (Ask(hooks.writeFlash)) {
        result.writeTried = true;
        result.written = Reported(hooks.onFailure, m_handle.WriteCurveOffset(result.word));
    }
    result.outcome = Outcome::Done;
    return result;
}

TransactionResult CCurveOffsetJob::ReadOffset(uint16_t& word)
{
    int16_t offset = 0;
    TransactionResult result = m_handle.ReadCurveOffset(offset);
    if (result)
        word = static_cast<uint16_t>(offset);
    return result;
}

bool CCurveOffsetJob::WriteTypedOffset(int nearOffset, int farOffset, bool farMode, const FailureHook& onFailure)
{
    if (Reported(onFailure, m_handle.WriteCurveOffset(TypedOffsetWord(nearOffset, farOffset, farMode))))
        return true;
    Report(onFailure, kWriteFailedText);
    return false;
}
