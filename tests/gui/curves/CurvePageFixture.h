// The shared console fixture with one of the two curve pages in mind: what a test clicks runs to
// its end before the click returns, camera traffic included; adds chart and settings lookups.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/ConsoleOnCamsim.h"
#include "widgets/LineChartCtrl.h"

class CurvePageFixture : public gui_test::ConsoleOnCamsim {
protected:
    static constexpr int kOffsetTab = CMorvenConsoleDlg::kOffsetTab;
    static constexpr int kCurveTab = CMorvenConsoleDlg::kCurveTab;

    CurvePageFixture() : ConsoleOnCamsim("curves-") {}

    // camsim's log lines after `mark` that contain `what`, in order.
    std::vector<std::string> LogLines(size_t mark, const std::string& what) const;

    // A key of the curve section of the settings file.
    std::string Stored(std::string_view key) const;

    // The points of a chart line as (x, y).
    static std::vector<std::pair<double, double>> Points(const CLineChartCtrl& chart, size_t line);
};
