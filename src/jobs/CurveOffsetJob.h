// The curve offset calibration: at the near and the far end of the zoom range the focus sweeps
// a window around the stored curve; the sharpest step is that end's offset in the offset word.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/FailureHook.h"
#include "jobs/FocusCurve.h"
#include "jobs/MotorLimits.h"

class CMorvenMsgHandle;

class CCurveOffsetJob {
public:
    // The near end is measured this far below the zoom maximum, the far end this far above
    // the minimum: there the stored curves are still apart and the camera keeps its offsets.
    static constexpr int kNearZoomBelowMax = 100;
    static constexpr int kFarZoomAboveMin = 20;
    static constexpr int kProgressPerMeasure = 10;
    static constexpr unsigned kSettleMs = 200;
    static constexpr const char* kWriteFailedText = "写入曲线偏移量失败!";

    enum class End { Near, Far };
    // OutsideLimits: a sweep would take a motor past the limits the camera reported (its text
    // reported, nothing moved for it). OffsetReadFailed: the near end was off, no usable near
    // offset was typed, and the camera's stored one could not be read.
    enum class Outcome {
        Refused,
        LimitsFailed,
        CurveReadFailed,
        OutsideLimits,
        OffsetReadFailed,
        MeasureFailed,
        Stopped,
        Done
    };

    // The offset window as a run uses it; a limit outside its accepted range is replaced by
    // the fallback, and its text with it.
    struct Window {
        int lo = 0;
        int hi = 0;
        std::string loText;
        std::string hiText;
        bool loCorrected = false;
        bool hiCorrected = false;

        int Size() const { return hi - lo + 1; }
    };

    struct Hooks {
        // Asked at the moment the run reaches the choice, so a box clicked during a run
        // counts for the parts not yet started. A hook left empty counts as off (or 0).
        std::function<bool()> nearMode;
        std::function<bool()> farMode;
        std::function<bool()> writeFlash;
        // The near offset used when the near end is not calibrated (the page's kNearOffsetEdit);
        // nullopt when none was typed that fits a signed byte: the run then takes the near
        // offset the camera holds.
        std::function<std::optional<int>()> typedNearOffset;

        // After the window limits were checked: a corrected limit is to be shown.
        std::function<void(const Window&)> onWindow;
        // The bar runs from 0 to `maximum`; it advances by kProgressPerMeasure a measure.
        std::function<void(int maximum)> onRange;
        std::function<void()> onMeasure;
        // True when the sweeps begin (the camera has answered the limits and the near curve);
        // false when the run ends after that, however it ends.
        std::function<void(bool busy)> onBusy;
        // A finished sweep, to be plotted on chart line `line`: the first sweep of a run goes
        // on line 0, the far one on line 1 when the near one was swept before it.
        std::function<void(End end, int line, const std::vector<int32_t>& measures)> onSweep;
        // The word found, before the lens moves to the near result and the word is written.
        std::function<void(uint16_t word)> onWord;
        // Asked before every step: true ends the run there (Outcome::Stopped), before any
        // word is shown, the lens moved to it or anything written to the camera.
        std::function<bool()> stopRequested;
        // A refusal's or a failed transaction's text, as it happens: a failed move does not
        // end the run.
        FailureHook onFailure;
    };

    struct Result {
        Outcome outcome = Outcome::Refused;
        CMotorLimits limits;
        int nearOffset = 0;  // as calibrated, else as typed or as the camera held it
        int farOffset = 0;   // 0 when the far end was off
        bool nearSwept = false;
        bool farSwept = false;
        uint16_t word = 0;
        bool writeTried = false;
        bool written = false;
        std::vector<int32_t> nearMeasures;
        std::vector<int32_t> farMeasures;
    };

    explicit CCurveOffsetJob(CMorvenMsgHandle& handle) : m_handle(handle) {}

    // The limits as typed ("%d" text, read as a decimal number), corrected to the fallbacks
    // when out of range.
    static Window CorrectWindow(std::string_view loText, std::string_view hiText);
    // The text that refuses the (corrected) window, or nullopt: the lower end must not lie
    // above the upper one.
    static std::optional<std::string> Refusal(const Window& window);
    // (window size) × 10 for each end that is on.
    static int ProgressRange(const Window& window, bool nearMode, bool farMode);
    // lo + the index of the highest measure taken, whatever its sign (the first of equal
    // maxima); lo when there is none.
    static int BestOffset(int lo, std::span<const int32_t> measures);
    // The message that refuses a sweep of `end` at `zoom` around focus `base` through
    // base+lo .. base+hi when a position it goes to lies outside the limits; nullopt when all
    // lie inside.
    static std::optional<std::string> LimitsRefusal(End end, const CMotorLimits& limits, int zoom, int base, int lo,
                                                    int hi);

    // "偏移量校准" after the port check: the window corrected, refused or stored in the settings
    // file, the limits, the near curve, the enabled sweeps, the word; then the lens goes to
    // the near result and, with writeFlash, the word is written to the camera.
    Result Run(std::string_view loText, std::string_view hiText, const Hooks& hooks);

    // One sweep at zoom `zoom` around focus `base` through lo..hi: `measures` gets hi - lo + 1
    // values. nullopt when a measure failed or `stopRequested` said so before one (the sweep
    // ends there and `measures` keeps what it got).
    std::optional<int> SearchOffset(int zoom, int base, int lo, int hi, std::vector<int32_t>& measures,
                                    const std::function<void()>& onMeasure = {},
                                    const std::function<bool()>& stopRequested = {}, const FailureHook& onFailure = {});

    // "读取偏移量": `word` set to the camera's when it succeeded.
    TransactionResult ReadOffset(uint16_t& word);
    // "写入偏移量": TypedOffsetWord of the two typed offsets; a failure reports kWriteFailedText
    // after the transaction's own text.
    bool WriteTypedOffset(int nearOffset, int farOffset, bool farMode, const FailureHook& onFailure);

    // The values of the last successful ReadFocusCurve (16, zero where none came).
    const FocusCurveValues& RefCurve() const { return m_refCurve; }

private:
    // The near end takes the curve's fifth value, the far end its first.
    static constexpr int kNearCurveIndex = 4;
    static constexpr int kFarCurveIndex = 0;

    // The typed near offset, else the near byte of the word the camera holds.
    std::optional<int> NearOffsetWithoutSweep(const Hooks& hooks);

    CMorvenMsgHandle& m_handle;
    FocusCurveValues m_refCurve{};
};
