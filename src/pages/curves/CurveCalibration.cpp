#include "pages/curves/CurveCalibration.h"

#include <cstdint>

#include "camera/CameraConversation.h"
#include "camera/Console.h"
#include "jobs/FieldCheck.h"
#include "jobs/MotorLimits.h"
#include "pages/ActionOutcome.h"
#include "pages/ConsoleOf.h"
#include "pages/LineLoss.h"
#include "pages/curves/CurvePlot.h"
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

CCurveCalibration::CCurveCalibration() : Dialog(resources::kCurveCalibrationDialog)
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

    m_pConsole = &ConsoleOf(*this);
    m_pMsgHandle->Attach(m_pConsole, &m_pConsole->SharedPort());

    // The range and step last typed; limits read from the camera are shown, never stored.
    m_remembered.Edit(kZoomMinEdit, "zoom_min");
    m_remembered.Edit(kZoomMaxEdit, "zoom_max");
    m_remembered.Edit(kStepEdit, "step");
}

CCurveRecord CCurveCalibration::RecordToSave() const
{
    if (m_lastRun)
        return *m_lastRun;
    return CCurveRecord{m_zoomMin, m_zoomMax, m_step, {}};
}

void CCurveCalibration::OnReadLimits()
{
    if (!m_pConsole->EnsurePortOpen())
        return;
    // After a failed read the edits and the chart show the limits held before.
    const auto limits = ReadLimits(*m_pMsgHandle);
    if (limits) {
        m_zoomMax = limits->zoomMax;
        m_zoomMin = limits->zoomMin;
        m_focusMax = limits->focusMax;
        m_focusMin = limits->focusMin;
    }
    m_pConsole->ReportAction("读曲线极值", outcome::Of(limits.has_value()));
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
    if (!m_pConsole->EnsurePortOpen())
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
    hooks.onRange = [this](int count) { ProgressSetRange(kProgressBar, 0, count); };
    hooks.onPoint = [this](int, int, int16_t, bool) { ProgressStepIt(kProgressBar); };
    hooks.stopRequested = [] { return CCameraConversation::StopRequested(); };
    CCurveCalibrationJob::Result result;
    if (!RunWatchingTheLine(*m_pConsole, kRunName, [&] { result = m_job.Run(m_zoomMin, m_zoomMax, m_step, hooks); }))
        return;
    ReportRun(result);
    if (result.outcome == CCurveCalibrationJob::Outcome::Stopped ||
        result.outcome == CCurveCalibrationJob::Outcome::PointFailed) {
        // What was measured stays in sight; "保存" still keeps to the last completed run.
        PlotResults(result.record, result.measured);
        return;
    }
    if (result.outcome != CCurveCalibrationJob::Outcome::Done)
        return;

    // The record keeps the range and step it was made with, so a save never mixes two runs.
    m_lastRun = std::move(result.record);
    PlotResults(*m_lastRun, m_lastRun->Count());
}

void CCurveCalibration::ReportRun(const CCurveCalibrationJob::Result& result)
{
    using Outcome = CCurveCalibrationJob::Outcome;
    switch (result.outcome) {
    case Outcome::Refused: return;
    case Outcome::Done:
        m_pConsole->ReportAction(kRunName, std::to_string(result.record.Count()) + " 点" + outcome::kDone);
        return;
    case Outcome::Stopped:
        m_pConsole->ReportAction(kRunName, outcome::StoppedAt(result.measured, result.record.Count()));
        return;
    case Outcome::LineLost: m_pConsole->ReportAction(kRunName, outcome::kLineLost); return;
    case Outcome::CurveReadFailed:
    case Outcome::MotorFailed:
    case Outcome::PointFailed: m_pConsole->ReportAction(kRunName, outcome::kFailed); return;
    }
}

void CCurveCalibration::PlotResults(const CCurveRecord& record, int measured)
{
    m_chart.m_lines[0].ClearPoints();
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
    m_savePath = AskSavePath();
    if (m_savePath.empty())
        return;
    const std::string failure = AppendCurveRecord(m_savePath, RecordToSave(), LocalTimeNow());
    if (!failure.empty())
        platform::ShowMessage(failure);
}

std::string CCurveCalibration::AskSavePath()
{
    const std::string chosen = platform::ChooseFile(kResultFilter);
    return chosen.empty() ? chosen : WithTextExtension(chosen);
}
