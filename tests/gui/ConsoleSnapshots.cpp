// Renders the console with each of its tabs, and the About box, to PNG files for a person to
// look at: console_snapshots OUTPUT_FOLDER (under xvfb-run or QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <cstdio>
#include <string>

#include "app/AboutDlg.h"
#include "app/MorvenConsoleDlg.h"
#include "platform/Display.h"
#include "toolkit/DialogFont.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    if (!platform::HasDisplay()) {
        std::fprintf(stderr, "%s: no display; run it under xvfb-run or with QT_QPA_PLATFORM=offscreen\n", argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setFont(toolkit::DialogFont(9));
    const std::string folder = argv[1];

    CMorvenConsoleDlg console;
    console.Create();
    console.show();
    if (!QTest::qWaitForWindowExposed(&console))
        return 1;
    for (int i = 0; i < console.TabSheet().ItemCount(); ++i) {
        console.TabSheet().Bar().setCurrentIndex(i);
        QTest::qWait(100);
        const std::string path = folder + "/tab" + std::to_string(i) + ".png";
        if (!console.grab().save(QString::fromStdString(path)))
            return 1;
        std::printf("%s\n", path.c_str());
    }

    // The whole screen as well, where the platform can show it (not offscreen).
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && QGuiApplication::platformName() != "offscreen") {
        const std::string path = folder + "/screen.png";
        screen->grabWindow(0).save(QString::fromStdString(path));
        std::printf("%s\n", path.c_str());
    }

    CAboutDlg about;
    about.Create(&console);
    about.show();
    QTest::qWait(100);
    const std::string aboutPath = folder + "/about.png";
    about.grab().save(QString::fromStdString(aboutPath));
    std::printf("%s\n", aboutPath.c_str());
    return 0;
}
