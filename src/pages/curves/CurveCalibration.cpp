#include "pages/curves/CurveCalibration.h"

#include <cstdint>

#include "camera/CameraConversation.h"
#include "camera/Console.h"
#include "jobs/FieldCheck.h"
#include "jobs/MotorLimits.h"
#include "pages/ActionOutcome.h"
#include "pages/FailureBox.h"
#include "pages/LineLoss.h"
#include "pages/curves/CurvePlot.h"
#include "platform/FileAppend.h"
#include "platform/Prompt.h"
#include "resources/Dialog132CurveCalibrationIds.h"
#include "resources/ResourceIds.h"
#include "settings/SettingsRules.h"
#include "widgets/Line.h"

namespace {

using namespace resources::curve_calibration;

// Disables a button for the length of an action and enables it again however the action
// ends, a failure raised by the port included; `stopId`, when given, is enabled meanwhile.
class ButtonBusy {
public:
    ButtonBusy(toolkit::Dialog& dialog, int id, int stopId = 0) : m_dialog(dialog), m_id(id), m_stopId(stopId)
    {
        m_dialog.Enable(m_id, false);
        if (m_stopId)
            m_dialog.Enable(m_stopId, true);
    }
    ~ButtonBusy()
    {
        m_dialog.Enable(m_id, true);
        if (m_stopId)
            m_dialog.Enable(m_stopId, false);
    }
    ButtonBusy(const ButtonBusy&) = delete;
    ButtonBusy& operator=(const ButtonBusy&) = delete;

private:
    toolkit::Dialog& m_dialog;
    int m_id;
    int m_stopId;
};

}  // namespace

CCurveCalibration::CCurveCalibration(IConsole& console) : Dialog(resources::kCurveCalibrationDialog), m_console(console)
{
    BindControl(kChart, &m_chart);
    OnClicked(kReadLimitsButton, CameraAction([this] { OnReadLimits(); }));
    OnClicked(kCalibrateButton, CameraAction([this] { OnCalibrate(); }));
    OnClicked(kStopButton, [] { CCameraConversation::RequestStop(); });
    OnClicked(kSaveButton, [this] { OnSave(); });
}

void CCurveCalibration::OnInitDialog()
{
    m_chart.AddLine(kPenSolid, QColor(255, 0, 0));
    m_chart.m_minValue = -215.0;
    m_chart.m_maxValue = 192.0;
    m_chart.m_axisColor = QColor(0, 255, 0);
    m_chart.RecalcLayout();

    ProgressSetRange(kProgressBar, 0, 100);
    ProgressSetStep(kProgressBar, 1);
    ProgressSetPos(kProgressBar, 0);

    // Beside the run's own button, where the template leaves room.
    AddControl({kStopButton, resources::ControlKind::PushButton, "停止", 340, 162, 62, 14, resources::kDisabled});

    m_pMsgHandle->Attach(&m_console, &m_console.SharedPort());

    // The range and step last typed; limits read from the camera are shown, never stored.
    m_remembered.Edit(kZoomMinEdit, "zoom_min");
    m_remembered.Edit(kZoomMaxEdit, "zoom_max");
    m_remembered.Edit(kStepEdit, "step");
}

void CCurveCalibration::OnReadLimits()
{
    if (!m_console.EnsurePortOpen())
        return;
    // After a failed read the edits and the chart show the limits held before.
    CMotorLimits limits;
    const bool read = Reported(FailureBox(), ReadLimits(*m_pMsgHandle, limits));
    if (read) {
        m_zoomMax = limits.zoomMax;
        m_zoomMin = limits.zoomMin;
        m_focusMax = limits.focusMax;
        m_focusMin = limits.focusMin;
    }
    m_console.ReportAction("读曲线极值", outcome::Of(read));
    SetText(kZoomMinEdit, std::to_string(m_zoomMin));
    SetText(kZoomMaxEdit, std::to_string(m_zoomMax));
    if (!Text(kStepEdit).empty())
        m_step = ParseProfileNumber(Text(kStepEdit));
    SetText(kStepEdit, std::to_string(m_step));

    m_chart.m_minValue = m_focusMin;
    m_chart.m_maxValue = m_focusMax;
    m_chart.RecalcLayout();
    m_chart.update();
}

void CCurveCalibration::OnCalibrate()
{
    if (!m_console.EnsurePortOpen())
        return;
    const ButtonBusy busy(*this, kCalibrateButton, kStopButton);
    ProgressSetPos(kProgressBar, 0);

    // Positions are 16-bit on the wire, signed as the camera's limits: a wider number would
    // reach another zoom position. An empty box is position 0.
    for (const int id : {kZoomMinEdit, kZoomMaxEdit}) {
        const int label = id == kZoomMinEdit ? kZoomMinLabel : kZoomMaxLabel;
        if (Text(id).empty())
            continue;
        if (const auto refusal = RangeRefusal(Text(label), Text(id), INT16_MIN, INT16_MAX)) {
            platform::ShowMessage(*refusal);
            return;
        }
    }
    // Taken on every run, also one that fails or is refused: a later "读曲线极值" shows them.
    m_step = ParseProfileNumber(Text(kStepEdit));
    m_zoomMin = static_cast<int16_t>(ParseProfileNumber(Text(kZoomMinEdit)));
    m_zoomMax = static_cast<int16_t>(ParseProfileNumber(Text(kZoomMaxEdit)));

    CCurveCalibrationJob::Hooks hooks;
    // The points as they come, so that the chart shows them however the run ends.
    CCurveRecord measuring{m_zoomMin, m_zoomMax, m_step, {}};
    hooks.onRange = [this, &measuring](int count) {
        // Measuring begins: what the chart and "保存" held belongs to the run before.
        m_lastRun.reset();
        m_rangeBeforeRun = {m_chart.m_minValue, m_chart.m_maxValue};
        measuring.results.assign(static_cast<size_t>(count), 0);
        PlotResults(measuring, 0);
        ProgressSetRange(kProgressBar, 0, count);
        m_console.ReportAction(kRunName, outcome::InProgress(0, count));
    };
    hooks.onPoint = [this, &measuring](int index, int, int16_t focus, bool ok) {
        if (!ok)
            return;  // the run ends there: a point without a value is not drawn
        measuring.results[static_cast<size_t>(index)] = focus;
        PlotResults(measuring, index + 1);
        ProgressStepIt(kProgressBar);
        m_console.ReportAction(kRunName, outcome::InProgress(index + 1, measuring.Count()));
    };
    hooks.stopRequested = [] { return CCameraConversation::StopRequested(); };
    hooks.onFailure = FailureBox();
    CCurveCalibrationJob::Result result;
    if (!RunWatchingTheLine(m_console, kRunName, [&] { result = m_job.Run(m_zoomMin, m_zoomMax, m_step, hooks); }))
        return;
    ReportRun(result);
    // After a stop, a failed point or a lost line what was measured stays in sight, with
    // nothing for "保存".
    if (result.outcome == CCurveCalibrationJob::Outcome::LineLost)
        platform::ShowMessage(outcome::kLineLost);
    if (result.outcome != CCurveCalibrationJob::Outcome::Done)
        return;
    // The record keeps the range and step it was made with, so a save never mixes two runs.
    m_lastRun = std::move(result.record);
}

void CCurveCalibration::ReportRun(const CCurveCalibrationJob::Result& result)
{
    using Outcome = CCurveCalibrationJob::Outcome;
    switch (result.outcome) {
    case Outcome::Refused: return;
    case Outcome::Done:
        m_console.ReportAction(kRunName, std::to_string(result.record.Count()) + " 点" + outcome::kDone);
        return;
    case Outcome::Stopped:
        m_console.ReportAction(kRunName, outcome::StoppedAt(result.measured, result.record.Count()));
        return;
    case Outcome::LineLost: m_console.ReportAction(kRunName, outcome::kLineLost); return;
    case Outcome::CurveReadFailed:
    case Outcome::MotorFailed:
    case Outcome::PointFailed: m_console.ReportAction(kRunName, outcome::kFailed); return;
    }
}

void CCurveCalibration::PlotResults(const CCurveRecord& record, int measured)
{
    // Drawn anew as each point comes, widened from the range the run began with: the chart
    // ends as one pass over all the points would leave it.
    m_chart.m_lines[0].ClearPoints();
    m_chart.m_minValue = m_rangeBeforeRun.first;
    m_chart.m_maxValue = m_rangeBeforeRun.second;
    m_chart.RecalcLayout();
    const int count = record.Count();
    // Lowest zoom on the left; the run starts at the highest. The chart spreads a line's points
    // over its width by their number, so the points of a stopped run are placed at i of count.
    const double scale = count > 0 ? double(measured) / double(count) : 1.0;
    for (int i = count - measured; i < count; ++i)
        AddPointWidening(m_chart, 0, i * scale, record.results[static_cast<size_t>(count - 1 - i)]);
    m_chart.update();
}

void CCurveCalibration::OnSave()
{
    const ButtonBusy busy(*this, kSaveButton);
    if (!m_lastRun) {
        platform::ShowMessage(kNothingToSaveText);
        return;
    }
    const auto chosen = AskSavePath();
    if (!chosen)
        return;
    m_savePath = chosen->first;
    const std::string failure = AppendCurveRecord(m_savePath, *m_lastRun, LocalTimeNow(), chosen->second);
    if (!failure.empty())
        platform::ShowMessage(failure);
    m_console.ReportAction("保存", outcome::Of(failure.empty()));
}

std::optional<std::pair<std::string, RecordWrite>> CCurveCalibration::AskSavePath()
{
    const std::string chosen = platform::ChooseFileToWrite(kResultFilter);
    if (chosen.empty())
        return std::nullopt;
    const std::string path = WithTextExtension(chosen);
    if (!platform::FileExists(path))
        return std::pair{path, RecordWrite::Append};
    const std::string question = "文件 " + path + " 已存在。\n" + kExistingFileText;
    switch (platform::AskChoice(question, {kAppendChoice, kReplaceChoice})) {
    case 0: return std::pair{path, RecordWrite::Append};
    case 1: return std::pair{path, RecordWrite::Replace};
    default: return std::nullopt;
    }
}
