// The focus curve calibration page (tab "曲线校准"): has the camera calibrate its
// tracking curve point by point, plots the result and appends it to a text file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "camera/MorvenMsgHandle.h"
#include "jobs/CurveCalibrationJob.h"
#include "jobs/CurveRecord.h"
#include "toolkit/Dialog.h"
#include "toolkit/RememberedValues.h"
#include "widgets/LineChartCtrl.h"

class IConsole;

class CCurveCalibration : public toolkit::Dialog {
public:
    static constexpr const char* kResultFilter = "文本文件 (*.txt)|*.txt|All Files (*.*)|*.*||";

    explicit CCurveCalibration(IConsole& console);

    static constexpr const char* kNothingToSaveText = "没有已完成的曲线校准结果，未保存";
    // Asked, behind "文件 <path> 已存在。", when the chosen file exists.
    static constexpr const char* kExistingFileText = "追加：本次结果加在文件末尾；覆盖：文件只留本次结果。";
    static constexpr const char* kAppendChoice = "追加";
    static constexpr const char* kReplaceChoice = "覆盖";

    CLineChartCtrl& Chart() { return m_chart; }
    // What "保存" writes now: the run completed last, if the last run since the page opened
    // completed; nothing after a stopped or failed one.
    const std::optional<CCurveRecord>& RecordToSave() const { return m_lastRun; }

protected:
    void OnInitDialog() override;

private:
    void OnReadLimits();
    void OnCalibrate();
    void OnSave();
    // The chosen result file with ".txt" added to a name without extension, and what to do
    // with it when it exists; nullopt: cancelled.
    std::optional<std::pair<std::string, RecordWrite>> AskSavePath();
    static constexpr const char* kRunName = "曲线校准";
    void ReportRun(const CCurveCalibrationJob::Result& result);
    // The first `measured` points of `record`, in calibration order, lowest zoom on the left.
    void PlotResults(const CCurveRecord& record, int measured);

    std::unique_ptr<CMorvenMsgHandle> m_pMsgHandle = std::make_unique<CMorvenMsgHandle>();
    CLineChartCtrl m_chart;
    int16_t m_zoomMax = 0;
    int16_t m_zoomMin = 0;
    int16_t m_focusMax = 0;
    int16_t m_focusMin = 0;
    std::string m_savePath;
    int m_step = 1;
    CCurveCalibrationJob m_job{*m_pMsgHandle};
    // The results of the last run, with the range and step they were made with, when it
    // completed; a run that starts measuring clears them.
    std::optional<CCurveRecord> m_lastRun;
    // The chart's value range as the run in progress found it.
    std::pair<double, double> m_rangeBeforeRun;
    IConsole& m_console;
    toolkit::RememberedValues m_remembered{*this, "curve_calibration"};
};
