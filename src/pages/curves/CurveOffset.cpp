#include "pages/curves/CurveOffset.h"

#include <cstdint>

#include "camera/CameraConversation.h"
#include "camera/Console.h"
#include "jobs/FieldCheck.h"
#include "jobs/OffsetWord.h"
#include "pages/ActionOutcome.h"
#include "pages/FailureBox.h"
#include "pages/LineLoss.h"
#include "pages/curves/CurvePlot.h"
#include "platform/Prompt.h"
#include "resources/Dialog131CurveOffsetIds.h"
#include "resources/ResourceIds.h"
#include "settings/CurveOffsetSettings.h"
#include "settings/SettingsRules.h"
#include "widgets/Line.h"

using namespace resources::curve_offset;

CCurveOffset::CCurveOffset(IConsole& console) : Dialog(resources::kCurveOffsetDialog), m_console(console)
{
    BindControl(kChart, &m_chart);
    OnClicked(kCalibrateButton, CameraAction([this] { OnCalibrateOffset(); }));
    OnClicked(kReadButton, CameraAction([this] { OnReadOffset(); }));
    OnClicked(kWriteButton, CameraAction([this] { OnWriteOffset(); }));
    OnClicked(kStopButton, [] { CCameraConversation::RequestStop(); });
    OnClicked(kNearModeCheck, [this] { OnNearMode(); });
    OnClicked(kFarModeCheck, [this] { OnFarMode(); });
    OnClicked(kAutoSaveCheck, [this] { OnAutoSave(); });
}

void CCurveOffset::OnInitDialog()
{
    const CurveOffsetSettings settings = LoadCurveOffsetSettings();
    SetText(kWindowMinEdit, std::to_string(settings.focusMin));
    SetText(kWindowMaxEdit, std::to_string(settings.focusMax));
    m_nearMode = settings.nearMode;
    m_farMode = settings.farMode;
    m_writeFlash = settings.writeFlash;
    SetCheck(kNearModeCheck, m_nearMode);
    SetCheck(kFarModeCheck, m_farMode);
    SetCheck(kAutoSaveCheck, m_writeFlash);

    m_chart.AddLine(kPenSolid, QColor(255, 0, 0));
    m_chart.AddLine(kPenDash, QColor(255, 255, 255));
    m_chart.m_minValue = kInitialMinValue;
    m_chart.m_maxValue = kInitialMaxValue;
    m_chart.m_axisColor = QColor(0, 255, 0);
    m_chart.RecalcLayout();

    // Below the run's own button, where the template leaves room.
    AddControl({kStopButton, resources::ControlKind::PushButton, "停止", 300, 200, 62, 14, resources::kDisabled});

    m_pMsgHandle->Attach(&m_console, &m_console.SharedPort());

    ProgressSetRange(kProgressBar, 0, 100);
    ProgressSetStep(kProgressBar, CCurveOffsetJob::kProgressPerMeasure);
    ProgressSetPos(kProgressBar, 0);
}

// Plotting only ever widens the range, so without this reset a new run would be drawn on the scale
// left by the last one.
void CCurveOffset::ResetChart()
{
    m_chart.m_minValue = kInitialMinValue;
    m_chart.m_maxValue = kInitialMaxValue;
    m_chart.RecalcLayout();
    m_chart.m_lines[0].ClearPoints();
    m_chart.m_lines[1].ClearPoints();
    m_chart.update();
}

void CCurveOffset::PlotSweep(size_t line, const std::vector<int32_t>& measures)
{
    // Cleared first, so a repeated sweep on the same line replaces the earlier one. The x value is
    // the index of the measure.
    m_chart.m_lines[line].ClearPoints();
    for (size_t i = 0; i < measures.size(); ++i)
        AddPointWidening(m_chart, line, double(i), measures[i]);
    m_chart.update();
}

void CCurveOffset::ShowOffsets(int nearId, int farId, uint16_t word)
{
    SetText(nearId, std::to_string(NearOffsetOf(word)));
    SetText(farId, std::to_string(FarOffsetOf(word)));
}

void CCurveOffset::OnCalibrateOffset()
{
    ResetChart();
    ProgressSetPos(kProgressBar, 0);
    if (!m_console.EnsurePortOpen())
        return;

    CCurveOffsetJob::Hooks hooks;
    // The boxes are read when the run reaches them: a click during a run counts for the rest.
    hooks.nearMode = [this] { return m_nearMode; };
    hooks.farMode = [this] { return m_farMode; };
    hooks.writeFlash = [this] { return m_writeFlash; };
    hooks.typedNearOffset = [this]() -> std::optional<int> {
        const auto typed = StrictDecimal(Text(kNearOffsetEdit));
        if (!typed || *typed < INT8_MIN || *typed > INT8_MAX)
            return std::nullopt;
        return static_cast<int>(*typed);
    };
    hooks.onWindow = [this](const CCurveOffsetJob::Window& window) {
        if (window.loCorrected)
            SetText(kWindowMinEdit, window.loText);
        if (window.hiCorrected)
            SetText(kWindowMaxEdit, window.hiText);
    };
    hooks.onRange = [this](int maximum) { ProgressSetRange(kProgressBar, 0, maximum); };
    hooks.onMeasure = [this] { ProgressStepIt(kProgressBar); };
    hooks.onBusy = [this](bool busy) {
        for (const int id : {kCalibrateButton, kReadButton, kWriteButton})
            Enable(id, !busy);
        Enable(kStopButton, busy);
    };
    hooks.stopRequested = [] { return CCameraConversation::StopRequested(); };
    hooks.onSweep = [this](CCurveOffsetJob::End, int line, const std::vector<int32_t>& measures) {
        PlotSweep(static_cast<size_t>(line), measures);
    };
    hooks.onWord = [this](uint16_t word) { ShowOffsets(kNearOffsetEdit, kFarOffsetEdit, word); };
    hooks.onFailure = FailureBox();
    CCurveOffsetJob::Result result;
    if (!RunWatchingTheLine(m_console, kRunName,
                            [&] { result = m_job.Run(Text(kWindowMinEdit), Text(kWindowMaxEdit), hooks); }))
        return;
    ReportRun(result);
}

void CCurveOffset::ReportRun(const CCurveOffsetJob::Result& result)
{
    using Outcome = CCurveOffsetJob::Outcome;
    switch (result.outcome) {
    case Outcome::Refused: return;
    case Outcome::Done:
        m_console.ReportAction(kRunName, result.writeTried && !result.written ? "完成，写入失败" : outcome::kDone);
        return;
    case Outcome::Stopped: m_console.ReportAction(kRunName, outcome::kStopped); return;
    case Outcome::OutsideLimits: m_console.ReportAction(kRunName, outcome::kFailed); return;
    case Outcome::LimitsFailed:
    case Outcome::CurveReadFailed:
    case Outcome::OffsetReadFailed:
    case Outcome::MeasureFailed:
        m_console.ReportAction(kRunName, LineLost(m_console) ? outcome::kLineLost : outcome::kFailed);
        return;
    }
}

// Checks against -128 to 127, so 130 is refused. An id other than kNearOffsetEdit gets the far-end
// name in the message.
bool CCurveOffset::RefusedOffset(int editId)
{
    const char* field = editId == kNearOffsetEdit ? "近端校准偏移量" : "远端校准偏移量";
    // One signed byte each in the offset word; an empty box would write 0 and wipe the stored one.
    const auto refusal = RangeRefusal(field, Text(editId), INT8_MIN, INT8_MAX);
    if (refusal)
        platform::ShowMessage(*refusal);
    return refusal.has_value();
}

void CCurveOffset::OnReadOffset()
{
    if (!m_console.EnsurePortOpen())
        return;
    // After a failed read the edits show the word read before.
    uint16_t word = 0;
    const bool read = Reported(FailureBox(), m_job.ReadOffset(word));
    if (read)
        m_readBack = word;
    m_console.ReportAction("读取偏移量", outcome::Of(read));
    ShowOffsets(kNearReadBackEdit, kFarReadBackEdit, m_readBack);
}

void CCurveOffset::OnWriteOffset()
{
    if (!m_console.EnsurePortOpen())
        return;
    if (RefusedOffset(kNearOffsetEdit) || (m_farMode && RefusedOffset(kFarOffsetEdit)))
        return;
    const bool written = m_job.WriteTypedOffset(ParseProfileNumber(Text(kNearOffsetEdit)),
                                                ParseProfileNumber(Text(kFarOffsetEdit)), m_farMode, FailureBox());
    m_console.ReportAction("写入偏移量", outcome::Of(written));
}

void CCurveOffset::OnNearMode()
{
    // The flag takes effect in a running job through its hook, and is stored at once rather than
    // when the page closes.
    m_nearMode = IsChecked(kNearModeCheck);
    StoreNearMode(m_nearMode);
}

void CCurveOffset::OnFarMode()
{
    // Besides steering a run, this flag decides whether OnWriteOffset checks the far box.
    m_farMode = IsChecked(kFarModeCheck);
    StoreFarMode(m_farMode);
}

void CCurveOffset::OnAutoSave()
{
    m_writeFlash = IsChecked(kAutoSaveCheck);
    StoreWriteFlash(m_writeFlash);
}
