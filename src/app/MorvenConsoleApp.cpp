#include "app/MorvenConsoleApp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/MorvenConsoleDlg.h"
#include "app/TerminationSignals.h"
#include "platform/Display.h"
#include "platform/MessagePump.h"
#include "platform/Prompt.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "toolkit/DialogFont.h"
#include "toolkit/Icons.h"
#include "toolkit/MessagePump.h"
#include "toolkit/QtPrompter.h"
#include "toolkit/QtTranslations.h"

namespace {

constexpr const char* kUsage = "Usage: MorvenConsole [QT OPTIONS]\n"
                               "Opens the test and service console for zoom camera modules; its settings file,\n"
                               "MorvenConsole.ini, is the one in the current directory.\n"
                               "\n"
                               "Options:\n"
                               "  --help          this text\n"
                               "  --version       the version\n"
                               "  -platform NAME  Qt's platform plugin (xcb, wayland, windows, offscreen);\n"
                               "                  Qt's other options are Qt's own\n";

}  // namespace

std::string CMorvenConsoleApp::DesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() + "/Morven";
}

bool CMorvenConsoleApp::EnterDesktopFolder()
{
    const QString folder = QString::fromStdString(DesktopFolder());
    const QFileInfo info(folder);
    if (!info.isDir()) {
        constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (!QDir().mkpath(info.absolutePath()) || !QDir().mkdir(folder, kOwnerOnly))
            return false;
    }
    return QDir::setCurrent(folder);
}

int CMorvenConsoleApp::Run(int argc, char** argv)
{
    // Answered before Qt starts, so that it needs no display.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::puts("MorvenConsole " MORVEN_VERSION);
            return 0;
        }
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (!platform::HasDisplay()) {
        std::fprintf(stderr,
                     "MorvenConsole: no display (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                     "Run it on a virtual X server instead:\n"
                     "  xvfb-run -a -s \"-screen 0 1280x900x24\" %s\n",
                     argc > 0 ? argv[0] : "MorvenConsole");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MorvenConsole"));
    // Lets the desktop match the window to the installed menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.morven.MorvenConsole"));
    QApplication::setWindowIcon(toolkit::LoadIcon(resources::kAppIcon));
    QApplication::setFont(toolkit::DialogFont(9));
    toolkit::InstallQtTranslations();

    for (int i = 1; i < argc; ++i) {
        // Where that fails the console stays where it was; its settings notice says so if the
        // file cannot be kept there.
        if (std::string_view(argv[i]) == kDesktopOption)
            EnterDesktopFolder();
    }

    toolkit::QtPrompter prompter{std::string(resources::kProductTitle)};
    platform::InstallPrompter(&prompter);
    toolkit::InstallQtMessagePump();
    {
        CMorvenConsoleDlg console;
        const CTerminationSignals termination([&console] { console.CloseConsole(resources::kIdCancel); });
        console.DoModal();
        // The window goes at once, before the port closes: its worker may still be sending
        // what is queued, within the line's allowance for it, and the process ends after.
        console.hide();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    platform::InstallMessagePump({});
    platform::InstallPrompter(nullptr);
    return 0;
}
