// The two lens calibrations of the curve pages: the focus curve run and the curve offset run,
// through the same jobs the pages run.
#include <cstdint>
#include <cstdio>
#include <limits>

#include "CliConsole.h"
#include "Commands.h"
#include "Interrupt.h"
#include "Progress.h"
#include "jobs/CurveCalibrationJob.h"
#include "jobs/CurveOffsetJob.h"
#include "jobs/CurveRecord.h"
#include "jobs/OffsetWord.h"
#include "platform/FileAppend.h"
#include "settings/CurveOffsetSettings.h"
#include "settings/PortSettings.h"

namespace cli {
namespace {

// The message names calibrate-curve in its fixed text, so the helper fits only that command's
// options.
std::string RequiredOption(CArgs& args, std::string_view name)
{
    if (auto value = args.TakeOption(name))
        return *value;
    throw UsageError("calibrate-curve needs --" + std::string(name));
}

// A run can take minutes: a result file that cannot be written is refused before it starts,
// and nothing is created or changed by asking.
void CheckSavePath(const std::string& path)
{
    if (const auto refusal = platform::WriteRefusal(path, true))
        throw OutputError("--save: cannot write " + path + ": " + *refusal);
}

// "--name" / "--no-name": nullopt when neither is given.
std::optional<bool> OnOffFlag(CArgs& args, std::string_view name)
{
    // Both spellings are asked for before either is judged, so giving both is noticed as a
    // conflict.
    const bool on = args.TakeFlag(name);
    const bool off = args.TakeFlag("no-" + std::string(name));
    if (on && off)
        throw UsageError("--" + std::string(name) + " and --no-" + std::string(name) + " exclude each other");
    // Here exactly one of the two is set, so the value of on answers for both: --near gives true,
    // --no-near gives false.
    if (on || off)
        return on;
    return std::nullopt;
}

}  // namespace

int RunCalibrateCurve(CommandContext& ctx)
{
    const int16_t zoomMin =
        static_cast<int16_t>(ParseDecimal(RequiredOption(ctx.args, "min"), "--min", kInt16Min, kInt16Max));
    const int16_t zoomMax =
        static_cast<int16_t>(ParseDecimal(RequiredOption(ctx.args, "max"), "--max", kInt16Min, kInt16Max));
    const int step = static_cast<int>(ParseDecimal(RequiredOption(ctx.args, "step"), "--step", kIntMin, kIntMax));
    const auto saveText = ctx.args.TakeOption("save");
    ctx.args.ExpectEnd();
    if (const auto refusal = CCurveCalibrationJob::Refusal(zoomMin, zoomMax, step))
        throw UsageError(*refusal);
    if (saveText && saveText->empty())
        throw UsageError("--save needs a file name");
    const std::string savePath = saveText ? WithTextExtension(*saveText) : std::string();
    if (saveText)
        CheckSavePath(savePath);

    CCameraLink link(ctx);
    CCurveCalibrationJob job(link.handle);
    CProgress progress("calibrate-curve");
    CCurveCalibrationJob::Hooks hooks;
    hooks.onRange = [&](int count) { progress.SetRange(count); };
    hooks.onPoint = [&](int index, int, int16_t, bool) { progress.SetPosition(index + 1); };
    hooks.onFailure = ctx.Failures();
    const CInterruptCatcher catcher;
    hooks.stopRequested = &CInterruptCatcher::Interrupted;
    const CCurveCalibrationJob::Result result = job.Run(zoomMin, zoomMax, step, hooks);
    if (result.outcome == CCurveCalibrationJob::Outcome::Stopped)
        ReportStopped("calibrate-curve");
    if (result.outcome != CCurveCalibrationJob::Outcome::Done)
        return kExitCamera;
    // Only a run that gave every point reaches here: a failed one writes no file.
    const std::string saveFailure =
        savePath.empty() ? std::string() : AppendCurveRecord(savePath, result.record, LocalTimeNow());
    CReport r;
    r.Add("zoom_min", result.record.zoomMin);
    r.Add("zoom_max", result.record.zoomMax);
    r.Add("step", result.record.step);
    r.Add("count", result.record.Count());
    r.Add("results", ArrayOf(result.record.results));
    ctx.out.Print(r);
    // The results are shown all the same; the record that was lost is no success.
    if (!saveFailure.empty())
        throw OutputError("--save: " + saveFailure);
    return kExitDone;
}

int RunCalibrateOffset(CommandContext& ctx)
{
    const auto minText = ctx.args.TakeOption("min");
    const auto maxText = ctx.args.TakeOption("max");
    const std::optional<bool> nearFlag = OnOffFlag(ctx.args, "near");
    const std::optional<bool> farFlag = OnOffFlag(ctx.args, "far");
    const std::optional<bool> writeFlag = OnOffFlag(ctx.args, "write");
    const auto nearOffsetText = ctx.args.TakeOption("near-offset");
    ctx.args.ExpectEnd();
    // The page corrects a limit outside its range silently; typed on a command line it is a mistake.
    const std::optional<int64_t> lo =
        minText ? std::optional<int64_t>(ParseDecimal(*minText, "--min", kFocusMinLowest, kFocusMinHighest))
                : std::nullopt;
    const std::optional<int64_t> hi =
        maxText ? std::optional<int64_t>(ParseDecimal(*maxText, "--max", kFocusMaxLowest, kFocusMaxHighest))
                : std::nullopt;
    // The page's near offset box: one signed byte of the offset word.
    std::optional<int> typedNearOffset;
    if (nearOffsetText)
        typedNearOffset = static_cast<int>(ParseDecimal(*nearOffsetText, "--near-offset", INT8_MIN, INT8_MAX));

    // A window refused on the typed values alone is refused before the settings file is touched.
    if (lo && hi) {
        if (const auto refusal =
                CCurveOffsetJob::Refusal(CCurveOffsetJob::CorrectWindow(std::to_string(*lo), std::to_string(*hi))))
            throw UsageError(*refusal);
    }
    // The console's start-up reading, then the page's own reading of its section.
    LoadPortSettings();
    const CurveOffsetSettings stored = LoadCurveOffsetSettings();
    const bool nearMode = nearFlag.value_or(stored.nearMode);
    const bool farMode = farFlag.value_or(stored.farMode);
    const bool writeFlash = writeFlag.value_or(stored.writeFlash);
    // Without it the word written would hold a near offset nobody chose.
    if (!nearMode && writeFlash && !typedNearOffset)
        throw UsageError("calibrate-offset with the near end off and --write needs --near-offset");
    const CCurveOffsetJob::Window window = CCurveOffsetJob::CorrectWindow(std::to_string(lo.value_or(stored.focusMin)),
                                                                          std::to_string(hi.value_or(stored.focusMax)));
    if (const auto refusal = CCurveOffsetJob::Refusal(window))
        throw UsageError(*refusal);

    CCameraLink link(ctx);
    CCurveOffsetJob job(link.handle);
    CProgress progress("calibrate-offset");
    CCurveOffsetJob::Hooks hooks;
    hooks.nearMode = [&] { return nearMode; };
    hooks.farMode = [&] { return farMode; };
    hooks.writeFlash = [&] { return writeFlash; };
    hooks.typedNearOffset = [&] { return typedNearOffset; };
    hooks.onRange = [&](int maximum) { progress.SetRange(maximum); };
    hooks.onMeasure = [&] { progress.Step(CCurveOffsetJob::kProgressPerMeasure); };
    hooks.onFailure = ctx.Failures();
    const CInterruptCatcher catcher;
    hooks.stopRequested = &CInterruptCatcher::Interrupted;
    const CCurveOffsetJob::Result result = job.Run(window.loText, window.hiText, hooks);
    switch (result.outcome) {
    case CCurveOffsetJob::Outcome::Done: break;
    case CCurveOffsetJob::Outcome::Stopped: ReportStopped("calibrate-offset"); return kExitCamera;
    case CCurveOffsetJob::Outcome::MeasureFailed:
        // The focus measure fails silently: say why the run ended.
        BreakProgressLine();
        std::fprintf(stderr, "morvenctl: a focus measure did not come; the run ended\n");
        return kExitCamera;
    default: return kExitCamera;
    }
    CReport r;
    r.Add("near", NearOffsetOf(result.word));
    r.Add("far", FarOffsetOf(result.word));
    r.Add("word", result.word);
    r.Add("written", result.written);
    r.Add("near_measures", ArrayOf(result.nearMeasures));
    r.Add("far_measures", ArrayOf(result.farMeasures));
    ctx.out.Print(r);
    // A move or the write that failed on the way was reported: the run is no clean one.
    return ctx.failureReported ? kExitCamera : kExitDone;
}

}  // namespace cli
