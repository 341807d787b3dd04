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
    static constexpr int kChart = 1027;
    static constexpr int kWindowMinEdit = 1029;
    static constexpr int kWindowMaxEdit = 1030;
    static constexpr int kNearOffsetEdit = 1033;
    static constexpr int kFarOffsetEdit = 1036;
    static constexpr int kNearReadBackEdit = 1038;
    static constexpr int kFarReadBackEdit = 1040;
    static constexpr int kAutoSaveCheck = 1167;
    static constexpr int kNearModeCheck = 1168;
    static constexpr int kFarModeCheck = 1169;
    static constexpr int kCalibrateButton = 1024;
    static constexpr int kReadButton = 1025;
    static constexpr int kWriteButton = 1026;
    static constexpr int kProgressBar = 1109;
    static constexpr double kInitialMinValue = 5000.0;
    static constexpr double kInitialMaxValue = 6000.0;

    CCurveOffset();

    CLineChartCtrl& Chart() { return m_chart; }

protected:
    void OnInitDialog() override;

private:
    void OnCalibrateOffset();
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
    IConsole* m_pConsole = nullptr;
};
