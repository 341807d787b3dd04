// The focus curve calibration page (tab "曲线校准"): has the camera calibrate its
// tracking curve point by point, plots the result and appends it to a text file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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

    CCurveCalibration();

    CLineChartCtrl& Chart() { return m_chart; }
    // What "保存" writes now: the last completed run, or before any run an empty record of
    // the page's current range and step.
    CCurveRecord RecordToSave() const;

protected:
    void OnInitDialog() override;

private:
    void OnReadLimits();
    void OnCalibrate();
    void OnSave();
    // The chosen result file with ".txt" added to a name without extension; empty: cancelled.
    std::string AskSavePath();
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
    // The results of the last completed run, with the range and step they were made with.
    std::optional<CCurveRecord> m_lastRun;
    IConsole* m_pConsole = nullptr;
    toolkit::RememberedValues m_remembered{*this, "curve_calibration"};
};
