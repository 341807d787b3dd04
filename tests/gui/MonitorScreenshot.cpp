// Renders the README's picture: the camera control page beside the traffic monitor after a
// few actions against camsim. Not a test: monitor_screenshot OUTPUT.png, under xvfb-run with
// a screen wide enough for both windows (-s "-screen 0 2040x660x24").
#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/MorvenConsoleDlg.h"
#include "app/TrafficMonitorDlg.h"
#include "platform/Display.h"
#include "resources/Dialog102ConsoleIds.h"
#include "resources/Dialog129CameraParamsIds.h"
#include "resources/Dialog130CameraControlIds.h"
#include "support/CamSimProcess.h"
#include "toolkit/DialogFont.h"

namespace {

// tabRect is in the bar's own coordinates, so its centre can serve directly as the click position.
// The wait runs the event loop, letting the page change and repaint before the next step.
void ShowTab(CMorvenConsoleDlg& console, int tab)
{
    QTabBar& bar = console.TabSheet().Bar();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(tab).center());
    QTest::qWait(100);
}

void Click(toolkit::Dialog& dialog, int id)
{
    QTest::mouseClick(dialog.Control(id), Qt::LeftButton);
    QTest::qWait(150);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    if (!platform::HasDisplay()) {
        std::fprintf(stderr, "%s: no display; run it under xvfb-run\n", argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setFont(toolkit::DialogFont(9));
    // Taken before the console's working folder becomes the current one.
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    TempFolder work("monitor-shot");
    if (chdir(work.Path().c_str()) != 0)
        return 1;
    CamSimProcess sim;
    setenv("MORVEN_PORT_DIR", sim.PortDir().c_str(), 1);
    const std::string empty = work.Path() + "/empty";
    CMorvenConsoleDlg console(platform::PortDirectory(empty, empty, sim.PortDir()));
    console.Create();
    console.move(0, 0);
    console.show();
    if (!QTest::qWaitForWindowExposed(&console))
        return 1;
    QTest::mouseClick(console.Control(resources::console::kOpenButton), Qt::LeftButton);

    // A parameter read, then the lens held in Pelco-D, a preset call and a Hitachi zoom.
    ShowTab(console, CMorvenConsoleDlg::kParamsTab);
    Click(*console.TabSheet().Page(1), resources::camera_params::kReadButton);
    ShowTab(console, CMorvenConsoleDlg::kControlTab);
    toolkit::Dialog& control = *console.TabSheet().Page(0);
    using namespace resources::camera_control;
    Click(control, kRadioPelcoD);
    QWidget* tele = control.Control(kZoomTele);
    const QPoint at = tele->mapTo(&console, tele->rect().center());
    QTest::mousePress(console.windowHandle(), Qt::LeftButton, {}, at);
    QTest::qWait(400);
    QTest::mouseRelease(console.windowHandle(), Qt::LeftButton, {}, at);
    QTest::qWait(150);
    Click(control, kPreset1);
    Click(control, kRadioHitachi);
    Click(control, kFocusFar);

    console.ShowTrafficMonitor();
    CTrafficMonitorDlg& monitor = *console.TrafficMonitor();
    monitor.resize(1060, console.frameGeometry().height());
    monitor.move(console.frameGeometry().right() + 8, 0);
    QTest::qWait(600);

    const QRect both = console.frameGeometry().united(monitor.frameGeometry());
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, both.x(), both.y(), both.width(), both.height());
    if (!shot.save(output))
        return 1;
    std::printf("%s\n", output.toLocal8Bit().constData());
    return 0;
}
