// "产线测试" in the real console, offscreen, against camsims on the console's port folder:
// labels typed as a scanner types them, every labelled port started at once, verdicts in
// colour, the results beneath and in the store, a stop between steps.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/StationDlg.h"
#include "gui/ConsoleOnCamsim.h"
#include "store/SqliteStore.h"

namespace {

using gui_test::ConsoleOnCamsim;
using gui_test::WaitUntil;

using enum CMorvenConsoleDlg::Tab;

// Gives the station window two cameras in one port folder: the fixture's own, which answers, and a
// second one started with --silent. The data folder is redirected for the whole test, so the
// results go into a temporary store.
class StationWindowTest : public ConsoleOnCamsim {
protected:
    void SetUp() override
    {
        // The console's own port stays closed, which leaves the port to the station. This call
        // also has to come first, because the next line needs Sim() for its folder.
        StartClosed(kControlTab);
        m_silent = std::make_unique<CamSimProcess>(std::vector<std::string>{"--silent"}, Sim().PortDir());
    }

    // Opens the window as a user does: the console's right-click menu.
    CStationDlg& OpenStation()
    {
        // The entry is found by its visible text, so renaming it in the menu fails the checks
        // below.
        for (QAction* action : Console().WindowMenu().actions())
            if (action->text() == QString::fromUtf8("产线测试"))
                action->trigger();
        CStationDlg* station = Console().Station();
        EXPECT_NE(station, nullptr);
        EXPECT_TRUE(station && station->isVisible());
        return *station;
    }

    // Each call writes the same file, so a test has one recipe at a time.
    std::string WriteRecipe(const char* text)
    {
        const std::string path = m_data.File("recipe.json");
        WriteBytes(path, text);
        return path;
    }

    // Builds the name under which RowOf() finds a port, for example "COM7" for number 7.
    static std::string Port(const CamSimProcess& sim) { return "COM" + std::to_string(sim.ComNumber()); }

    // The order of these members matters. The folder has to exist before the environment variable
    // can point to it, and destruction runs backwards: the silent camera stops, the variable's
    // guard goes, and the folder is last.
    TempFolder m_data{"station-gui"};
    gui_test::ScopedEnv m_dataHome{"XDG_DATA_HOME", m_data.Path()};
    std::unique_ptr<CamSimProcess> m_silent;
};

TEST_F(StationWindowTest, ScannedPortsRunAtOnceEachWithItsOwnVerdictAndTheResultsAreStored)
{
    CStationDlg& station = OpenStation();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the console stays usable";
    const int good = station.RowOf(Port(Sim()));
    const int silent = station.RowOf(Port(*m_silent));
    // A negative row means that the port is not listed; the calls below need a real row.
    ASSERT_GE(good, 0);
    ASSERT_GE(silent, 0);
    station.RecipeEdit().setText(QString::fromStdString(
        WriteRecipe(R"({"steps": [{"step": "params", "expect": {"curve_valid": 1}}, {"step": "limits"}]})")));

    // A scanner types the code and presses Enter.
    QTest::keyClicks(&station.LabelEdit(good), "SN-GOOD");
    QTest::keyClick(&station.LabelEdit(good), Qt::Key_Return);
    // Set directly, so that only the first label goes through key events.
    station.LabelEdit(silent).setText("SN-SILENT");
    QTest::mouseClick(&station.StartAllButton(), Qt::LeftButton);
    EXPECT_TRUE(station.Running());
    EXPECT_TRUE(station.StopButton().isEnabled());
    EXPECT_FALSE(station.StartButton(good).isEnabled()) << "a busy port is not started twice";

    ASSERT_TRUE(WaitUntil([&] { return !station.Running(); }, 60000));
    EXPECT_EQ(station.VerdictLabel(good).text(), QString::fromUtf8("合格"));
    EXPECT_TRUE(station.VerdictLabel(good).styleSheet().contains("#1b7f2a"));
    // Both steps of the recipe were run.
    EXPECT_EQ(station.Progress(good).value(), 2);
    EXPECT_EQ(station.VerdictLabel(silent).text(), QString::fromUtf8("不合格"));
    EXPECT_TRUE(station.VerdictLabel(silent).styleSheet().contains("#c0161d"));
    // The first step fails on the silent camera and ends its run, so "limits" is not tried there.
    EXPECT_EQ(station.Progress(silent).value(), 1);
    for (int r = 0; r < station.RowCount(); ++r) {
        if (r != good && r != silent) {
            EXPECT_TRUE(station.VerdictLabel(r).text().isEmpty()) << "an unlabelled port is left alone";
        }
    }

    QTableWidget& table = station.ResultsTable();
    // Two steps for the good camera and one for the silent one.
    ASSERT_EQ(table.rowCount(), 3);
    int goodRows = 0;
    // Column 2 holds the label.
    for (int r = 0; r < table.rowCount(); ++r)
        goodRows += table.item(r, 2)->text() == "SN-GOOD";
    EXPECT_EQ(goodRows, 2);

    // The path lies beneath XDG_DATA_HOME, which the fixture points to m_data. Opening the file
    // separately shows that the rows were written to disk and not just to the table.
    CSqliteStore store(m_data.File("Morven/results.sqlite"));
    const std::vector<ResultRow> rows = store.Query({.label = "SN-GOOD", .since = {}, .run = {}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cameraVerdict, "pass");
    EXPECT_EQ(rows[1].stepRecord.step, "limits");
    // at() throws when there is no row, so a missing result fails the test instead of reading past
    // the end.
    EXPECT_EQ(store.Query({.label = "SN-SILENT", .since = {}, .run = {}}).at(0).cameraVerdict, "fail");
}

TEST_F(StationWindowTest, StopEndsTheRunAfterItsCurrentStep)
{
    CStationDlg& station = OpenStation();
    const int good = station.RowOf(Port(Sim()));
    // The first step covers the offsets from -4 to 4 for both near and far, which gives the stop
    // time to arrive while it is still running.
    station.RecipeEdit().setText(QString::fromStdString(WriteRecipe(R"({"steps": [
        {"step": "calibrate-offset", "args": {"min": -4, "max": 4, "near": true, "far": true, "write": false}},
        {"step": "offset read"}]})")));
    station.LabelEdit(good).setText("SN-STOP");
    QTest::mouseClick(&station.StartButton(good), Qt::LeftButton);
    // A step name on the row shows that the run has reached its first step. A stop before that
    // could end it with no step done, and the counts below would not hold.
    ASSERT_TRUE(WaitUntil([&] { return !station.StepLabel(good).text().isEmpty(); }, 10000));
    QTest::mouseClick(&station.StopButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !station.Running(); }, 60000));
    EXPECT_EQ(station.VerdictLabel(good).text(), QString::fromUtf8("已停止"));
    // The step that was running is finished and counted; the second of the two never starts.
    EXPECT_EQ(station.Progress(good).value(), 1);
    EXPECT_EQ(station.ResultsTable().rowCount(), 1);
}

TEST_F(StationWindowTest, MalformedRecipeStartsNothing)
{
    CStationDlg& station = OpenStation();
    const int good = station.RowOf(Port(Sim()));
    station.RecipeEdit().setText(QString::fromStdString(WriteRecipe(R"({"steps": [{"step": "reboot"}]})")));
    station.LabelEdit(good).setText("SN-X");
    // Taken before the click, so that the log check below covers only what the click caused.
    const size_t mark = Mark();
    QTest::mouseClick(&station.StartAllButton(), Qt::LeftButton);
    EXPECT_FALSE(station.Running());
    // The message has to name the unknown step, so that the user can find it in the recipe.
    EXPECT_NE(Messages().find("reboot"), std::string::npos) << Messages();
    // Looks for framed commands only; other log lines are allowed here.
    EXPECT_EQ(LogSince(mark).find("framed "), std::string::npos);
}

}  // namespace
