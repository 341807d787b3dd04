// The focus curve calibration run: the camera calibrates one zoom position after the other,
// from the zoom maximum down to the minimum, and answers each with its focus value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "jobs/CurveRecord.h"
#include "jobs/FailureHook.h"
#include "jobs/FocusCurve.h"

class CMorvenMsgHandle;

class CCurveCalibrationJob {
public:
    // The page's result array holds this many values.
    static constexpr int kMaxPoints = 1536;
    // The lens settles at the first point before the camera is asked to calibrate.
    static constexpr unsigned kSettleMs = 1000;

    static constexpr const char* kStepRefusedText = "步径必须大于0!";
    static constexpr const char* kNegativeCountText = "ZOOM最大值小于ZOOM最小值, 校准点数为负!";
    static constexpr const char* kTooManyPointsText = "校准点数超过1536个, 请加大步径或缩小ZOOM范围!";

    // PointFailed: the camera gave no value for a point (its text reported); a run
    // with a hole is no curve, so the points after it are not tried. LineLost: a point's wait
    // ended because the shared port lost its line or was closed (the handle's LineLoss() says
    // which).
    enum class Outcome { Refused, CurveReadFailed, MotorFailed, PointFailed, LineLost, Stopped, Done };

    struct Hooks {
        // Once the point count is known: the bar runs from 0 to `count`.
        std::function<void(int count)> onRange;
        // After each point, in calibration order (index 0 = zoom maximum); `ok` false when
        // the camera gave no value, which ends the run.
        std::function<void(int index, int zoom, int16_t focus, bool ok)> onPoint;
        // Asked before every step: true ends the run there (Outcome::Stopped).
        std::function<bool()> stopRequested;
        // A refusal's or a failed transaction's text, before the run goes on or ends.
        FailureHook onFailure;
    };

    struct Result {
        Outcome outcome = Outcome::Refused;
        // Filled when Done; after a later end its range, and values in the `measured` first
        // results only.
        CCurveRecord record;
        int measured = 0;
    };

    explicit CCurveCalibrationJob(CMorvenMsgHandle& handle) : m_handle(handle) {}

    // (zoomMax - zoomMin + step) / step, truncated toward zero, without overflow; step > 0.
    static int PointCount(int zoomMin, int zoomMax, int step);
    // The text that refuses these run parameters, or nullopt when they make a run.
    static std::optional<std::string> Refusal(int zoomMin, int zoomMax, int step);

    // "曲线校准": refuses bad parameters with their text and no camera traffic; reads the
    // focus curve at the zoom maximum, moves the lens to its fifth value, waits, then
    // calibrates every point. A refusal or a failure before the first point changes nothing;
    // a stop ends the run before its next transaction or point, a failed point at that point.
    Result Run(int16_t zoomMin, int16_t zoomMax, int step, const Hooks& hooks);

    // The values of the last successful ReadFocusCurve (16, zero where none came).
    const FocusCurveValues& RefCurve() const { return m_refCurve; }

private:
    // The lens starts at the curve's fifth value.
    static constexpr int kStartCurveIndex = 4;

    CMorvenMsgHandle& m_handle;
    FocusCurveValues m_refCurve{};
};
