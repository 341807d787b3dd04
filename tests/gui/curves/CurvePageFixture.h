// The real console window offscreen on camsim's port, with one of the two curve pages shown:
// what a test clicks runs to its end before the click returns, camera traffic included.
#pragma once

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MorvenConsoleDlg.h"
#include "gui/GuiSupport.h"
#include "support/CamSimProcess.h"
#include "widgets/LineChartCtrl.h"

class CurvePageFixture : public testing::Test {
protected:
    static constexpr int kOpen = 1008;
    static constexpr int kClose = 1009;
    static constexpr int kOffsetTab = 3;
    static constexpr int kCurveTab = 4;

    CurvePageFixture();
    ~CurvePageFixture() override;

    // Starts camsim with `simArgs`, builds the console on its port alone, opens the port
    // through the panel and shows tab `tab`.
    void Start(int tab, std::vector<std::string> simArgs = {});

    toolkit::Dialog& PageDialog() { return *m_page; }
    void Click(int id) { gui_test::Click(*m_page, id); }
    void Type(int id, const std::string& text) { m_page->SetText(id, text); }

    size_t Mark() const { return m_sim->LogText().size(); }
    std::string LogSince(size_t mark) const { return m_sim->LogText().substr(mark); }
    // camsim's log lines after `mark` that contain `what`, in order.
    std::vector<std::string> LogLines(size_t mark, const std::string& what) const;

    // The settings file of the console's working folder.
    std::string SettingsPath() const { return m_work + "/MorvenConsole.ini"; }
    std::string Stored(std::string_view key) const;

    // The points of a chart line as (x, y).
    static std::vector<std::pair<double, double>> Points(const CLineChartCtrl& chart, size_t line);

    // For a person to look at: the page as a PNG file when MORVEN_SCREENSHOT_DIR names a folder.
    void Snapshot(const std::string& name);

    std::string Messages() const;

    gui_test::TempFolder m_temp;
    std::string m_work = m_temp.Make("work");
    gui_test::ScopedCurrentDirectory m_cwd{m_work};
    gui_test::RecordingPrompter m_prompter;
    std::unique_ptr<CamSimProcess> m_sim;
    std::optional<gui_test::ScopedEnv> m_portFolderEnv;
    std::unique_ptr<CMorvenConsoleDlg> m_console;
    toolkit::Dialog* m_page = nullptr;
};
