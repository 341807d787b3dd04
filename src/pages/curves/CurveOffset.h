// The curve offset calibration page (tab "偏移量校准"): finds the near-end and far-end
// curve offsets by focus sweeps, plots the sweeps and writes the offsets to the camera.
#pragma once

#include <cstdint>
#include <memory>

#include "camera/MorvenMsgHandle.h"
#include "jobs/CurveOffsetJob.h"
#include "toolkit/Dialog.h"
#include "widgets/LineChartCtrl.h"

class IConsole;

class CCurveOffset : public toolkit::Dialog {
public:
    static constexpr double kInitialMinValue = 5000.0;
    static constexpr double kInitialMaxValue = 6000.0;

    explicit CCurveOffset(IConsole& console);

    CLineChartCtrl& Chart() { return m_chart; }

protected:
    void OnInitDialog() override;

private:
    static constexpr const char* kRunName = "偏移量校准";
    void OnCalibrateOffset();
    void ReportRun(const CCurveOffsetJob::Result& result);
    // True, with a message naming the box and its range, when an offset box does not hold
    // what its byte of the offset word carries.
    bool RefusedOffset(int editId);
    void OnReadOffset();
    void OnWriteOffset();
    void OnNearMode();
    void OnFarMode();
    void OnAutoSave();
    void ResetChart();
    void PlotSweep(size_t line, const std::vector<int32_t>& measures);
    void ShowOffsets(int nearId, int farId, uint16_t word);

    std::unique_ptr<CMorvenMsgHandle> m_pMsgHandle = std::make_unique<CMorvenMsgHandle>();
    CLineChartCtrl m_chart;
    CCurveOffsetJob m_job{*m_pMsgHandle};
    uint16_t m_readBack = 0;
    bool m_writeFlash = true;
    bool m_nearMode = true;
    bool m_farMode = true;
    IConsole& m_console;
};
