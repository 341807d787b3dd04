// The console window on the offscreen platform: the port panel against pseudo-terminals
// linked into a port folder of the test's own, the tabs, the keys it swallows, the About box.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include "GuiSupport.h"
#include "app/AboutDlg.h"
#include "app/MorvenConsoleApp.h"
#include "app/MorvenConsoleDlg.h"
#include "app/StatusLine.h"
#include "platform/Display.h"
#include "resources/Dialog102ConsoleIds.h"
#include "resources/Dialog137SensorRegistersIds.h"
#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "serial/RuntimeException.h"
#include "settings/SettingsFile.h"
#include "support/CamSimProcess.h"
#include "support/CaseName.h"
#include "support/PtyPair.h"
#include "support/TermiosFields.h"
#include "toolkit/ActionGuard.h"
#include "toolkit/QtPrompter.h"

namespace {

using gui_test::Choose;
using gui_test::Click;
using gui_test::WaitUntil;

using namespace resources::console;

// These five lists are free while the port is closed and locked while it is open; ExpectPanel
// checks them together, so a list added to the panel belongs here too.
constexpr int kPanelLists[] = {kPortList, kBaudList, kDataBitsList, kParityList, kStopBitsList};

// Follows symbolic links to the device itself, so that a COM<number> link and its pseudo-terminal
// compare equal. A path that cannot be resolved comes back unchanged, and the caller's comparison
// then fails with a readable text instead of an exception.
std::string RealPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

constexpr char kNoPortsKey[] = "Software\\MorvenTests\\NoPorts";

// Each test gets its own work folder, port folder and recording prompter, and starts the console
// itself with StartConsole. Whatever the console is to find at its start, links from Plug or a
// settings file, has to be in place before that call. The members depend on each other in the
// order they are declared.
class ConsoleWindowTest : public testing::Test {
protected:
    ConsoleWindowTest()
        : m_workDir(m_temp.Make("work")),
          m_portDir(m_temp.Make("ports")),
          m_cwd(m_workDir),
          m_portFolderEnv("MORVEN_PORT_DIR", m_portDir)
    {
    }

    // Links `pty` into the port folder as COM<number>.
    void Plug(int number, const PtyPair& pty) const
    {
        // Throws if the link already exists, so a number has to be unplugged before it is plugged
        // in again.
        std::filesystem::create_symlink(pty.SlavePath(), LinkPath(number));
    }
    // Takes away both signs of the port: first its name in the folder, then the master end,
    // without which the slave is hung up. Tests that want the name gone but the line alive remove
    // LinkPath themselves.
    void Unplug(int number, PtyPair& pty) const
    {
        std::filesystem::remove(LinkPath(number));
        pty.CloseMaster();
    }
    std::string LinkPath(int number) const { return m_portDir + "/COM" + std::to_string(number); }
    std::string SettingsFile() const { return m_workDir + "/MorvenConsole.ini"; }

    // The console on the test's ports only: no /dev devices, the port folder above (on
    // Windows a key of the test's own, which lists none).
    platform::PortDirectory Ports() const
    {
#ifdef _WIN32
        // Creating the key also opens one left by an earlier run. The handle can be closed at
        // once, because PortDirectory is given the key's name and not the handle.
        HKEY key = nullptr;
        ::RegCreateKeyExA(HKEY_CURRENT_USER, kNoPortsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        ::RegCloseKey(key);
        return platform::PortDirectory(kNoPortsKey);
#else
        // One empty folder serves as both of the first two directories, so ports of the machine
        // running the test cannot get into the lists and upset the counts.
        const std::string empty = m_temp.Make("empty");
        return platform::PortDirectory(empty, empty, m_portDir);
#endif
    }
    CMorvenConsoleDlg& StartConsole() { return StartConsole(Ports()); }
    // The fixture owns the console and the reference is valid until the next call or the end of
    // the test. The wait is checked with EXPECT, since ASSERT returns without a value and does not
    // compile in a function that returns one.
    CMorvenConsoleDlg& StartConsole(platform::PortDirectory ports)
    {
        m_console = std::make_unique<CMorvenConsoleDlg>(std::move(ports));
        m_console->Create();
        m_console->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_console.get()));
        return *m_console;
    }

    // Checks that everything showing the panel's state agrees: the flag, the two opposite buttons,
    // the lists and the watch timer, which runs just while the panel is open.
    // SharedPort().IsOpen() is left to the tests, because the port can be closed behind an open
    // panel, as the EnsurePortOpen tests do.
    void ExpectPanel(bool open) const
    {
        CMorvenConsoleDlg& c = *m_console;
        EXPECT_EQ(c.PortOpen(), open);
        EXPECT_EQ(c.IsEnabled(kOpenButton), !open);
        EXPECT_EQ(c.IsEnabled(kCloseButton), open);
        for (int list : kPanelLists)
            EXPECT_EQ(c.IsEnabled(list), !open) << "list " << list;
        EXPECT_EQ(c.HasTimer(CMorvenConsoleDlg::kPortWatchTimer), open);
    }

    // Has to stay first: the folders named by the next two members are made inside it by the
    // constructor, and being built first it is also destroyed last.
    TempFolder m_temp{"morven-gui"};
    std::string m_workDir;
    std::string m_portDir;
    ScopedCurrentDirectory m_cwd;
    gui_test::ScopedEnv m_portFolderEnv;
    gui_test::RecordingPrompter m_prompter;
    // Has to stay last, so that it is destroyed first, while the prompter, the port folder
    // variable and the working directory it ran with are still in place.
    std::unique_ptr<CMorvenConsoleDlg> m_console;
};

#ifndef _WIN32  // termios line fields
// Follows one port through its whole life: listed with the default settings, opened by the button,
// read back from the terminal driver and closed again.
TEST_F(ConsoleWindowTest, FreshDirectoryShowsDefaultsAndOpensAt9600EightNoneOne)
{
    PtyPair pty;
    Plug(3, pty);
    CMorvenConsoleDlg& console = StartConsole();

    EXPECT_EQ(console.Text(kPortList), "COM3");
    EXPECT_EQ(console.Text(kBaudList), "9600");
    EXPECT_EQ(console.Text(kDataBitsList), "8");
    EXPECT_EQ(console.Text(kParityList), "无校验");
    EXPECT_EQ(console.Text(kStopBitsList), "1");
    // The label names the device behind the link, not the link in the port folder.
    EXPECT_EQ(console.Text(kDevicePathLabel), RealPath(pty.SlavePath()));
    ExpectPanel(false);
    // Created whole, before any page could repair its own section key by key.
    const std::string fresh = m_temp.Make("fresh") + "/MorvenConsole.ini";
    // A second settings file, made directly in a folder of its own, is the reference for the one
    // the console made at its start; the two must match byte for byte.
    ASSERT_EQ(CreateSettingsFile(fresh), platform::ProfileCreation::Created);
    EXPECT_EQ(ReadBytes(SettingsFile()), ReadBytes(fresh));

    Click(console, kOpenButton);

    EXPECT_TRUE(m_prompter.messages.empty());
    ExpectPanel(true);
    ASSERT_TRUE(console.SharedPort().IsOpen());
    EXPECT_EQ(console.SharedPort().DevicePath(), RealPath(pty.SlavePath()));
    // Read from the open line rather than from the console's own settings, so this shows what
    // really reached the driver.
    const TermiosFields fields = ReadTermiosFields(console.SharedPort());
    EXPECT_EQ(fields.ospeed, 9600u);
    EXPECT_EQ(fields.ispeed, 9600u);
    // The character size is a field of several bits, so it is cut out with CSIZE and compared
    // whole; testing the CS8 bits alone would not rule out other values in every layout.
    EXPECT_EQ(fields.cflag & CSIZE, static_cast<uint32_t>(CS8));
    EXPECT_EQ(fields.cflag & CSTOPB, 0u);
    EXPECT_EQ(fields.cflag & PARENB, 0u);
    EXPECT_EQ(fields.cflag & CRTSCTS, 0u);
    // Read again after the click, because opening is what stores the panel's choices: the port
    // shown in the list is now the stored one.
    const std::string ini = ReadBytes(SettingsFile());
    EXPECT_NE(ini.find("端口号=COM3"), std::string::npos) << ini;
    EXPECT_NE(ini.find("波特率=9600"), std::string::npos) << ini;

    Click(console, kCloseButton);
    ExpectPanel(false);
    EXPECT_FALSE(console.SharedPort().IsOpen());
}
#endif

// The loss is noticed by the watch timer and not by a click, so the panel has to fall back to its
// closed state without a box that someone would need to answer.
TEST_F(ConsoleWindowTest, UnpluggingTheOpenPortClosesThePanelWithoutAMessage)
{
    PtyPair pty;
    Plug(3, pty);
    CMorvenConsoleDlg& console = StartConsole();
    Click(console, kOpenButton);
    ASSERT_TRUE(console.PortOpen());

    Unplug(3, pty);

    // The timer ticks only while events are processed, which WaitUntil does; a plain sleep would
    // wait in vain.
    EXPECT_TRUE(WaitUntil([&] { return !console.PortOpen(); }, 5000));
    ExpectPanel(false);
    EXPECT_FALSE(console.SharedPort().IsOpen());
    EXPECT_TRUE(m_prompter.messages.empty());
}

TEST_F(ConsoleWindowTest, AnotherPortUnpluggedKeepsTheOpenPort)
{
    PtyPair used;
    PtyPair other;
    Plug(3, used);
    Plug(4, other);
    CMorvenConsoleDlg& console = StartConsole();
    Click(console, kOpenButton);

    Unplug(4, other);
    // Nothing is expected to change, so there is no condition to wait for; the event loop runs for
    // a fixed time to give the watch timer its chance to react wrongly.
    gui_test::Spin(1500);

    EXPECT_TRUE(console.PortOpen());
    EXPECT_TRUE(console.SharedPort().IsOpen());
}

TEST_F(ConsoleWindowTest, PageActionWhileClosedAsksToOpenThePort)
{
    PtyPair pty;
    Plug(3, pty);
    CMorvenConsoleDlg& console = StartConsole();

    // Starts as true, so that false afterwards can only be the answer of EnsurePortOpen. With the
    // panel closed it shows the request and returns normally; compare the failed reopen below,
    // where it does not return.
    bool ready = true;
    toolkit::RunGuarded([&] { ready = console.EnsurePortOpen(); });

    EXPECT_FALSE(ready);
    EXPECT_EQ(m_prompter.messages, std::vector<std::string>{"请先打开串行口！"});
    EXPECT_FALSE(console.SharedPort().IsOpen());
}

#ifndef _WIN32  // termios line fields
// "1.5" with 6 to 8 data bits gives two stop bits on a UART: the list says so, and the line
// gets CSTOPB as for "2".
TEST_F(ConsoleWindowTest, OneAndAHalfStopBitsAreExplainedAndSentAsTwo)
{
    PtyPair pty;
    Plug(3, pty);
    CMorvenConsoleDlg& console = StartConsole();
    ASSERT_NE(console.Control(kStopBitsList), nullptr);
    EXPECT_EQ(console.Control(kStopBitsList)->toolTip().toStdString(),
              "停止位选“1.5”时，只有数据位为5位才发送1.5个停止位；数据位为6～8位时，串口实际发送2个停止位。");

    // Entry 1 is "1.5", between "1" and "2". The data bits stay at their default of 8, so this is
    // the case in which the line gets two stop bits.
    Choose(console, kStopBitsList, 1);
    Click(console, kOpenButton);
    ASSERT_TRUE(console.SharedPort().IsOpen());
    EXPECT_NE(ReadTermiosFields(console.SharedPort()).cflag & CSTOPB, 0u);
}
#endif

#ifndef _WIN32  // termios line fields
// A download closes the shared port while the panel stays open. EnsurePortOpen has to notice the
// difference and open the port again with the panel's choices, which is why the test picks values
// other than the defaults 9600 and "1".
TEST_F(ConsoleWindowTest, EnsurePortOpenReopensWithThePanelSettingsAfterADownloadClosedIt)
{
    PtyPair pty;
    Plug(3, pty);
    CMorvenConsoleDlg& console = StartConsole();
    Choose(console, kBaudList, 3);  // 19200
    Choose(console, kStopBitsList, 2);
    Click(console, kOpenButton);
    // Closes the port alone: the panel still counts as open, which sets this test apart from the
    // one where the user is asked to open it.
    console.SharedPort().Close();

    EXPECT_TRUE(console.EnsurePortOpen());

    ASSERT_TRUE(console.SharedPort().IsOpen());
    const TermiosFields fields = ReadTermiosFields(console.SharedPort());
    EXPECT_EQ(fields.ospeed, 19200u);
    EXPECT_NE(fields.cflag & CSTOPB, 0u);
    EXPECT_TRUE(m_prompter.messages.empty());
}
#endif

// With the panel open but the port closed and its link gone, the reopen throws out of
// EnsurePortOpen. RunGuarded ends the action and turns the exception into one message.
TEST_F(ConsoleWindowTest, FailedReopenReachesTheActionAndLeavesThePortClosed)
{
    PtyPair pty;
    Plug(3, pty);
    CMorvenConsoleDlg& console = StartConsole();
    Click(console, kOpenButton);
    console.SharedPort().Close();
    std::filesystem::remove(LinkPath(3));  // gone before the watch timer has looked

    bool ready = true;
    toolkit::RunGuarded([&] { ready = console.EnsurePortOpen(); });

    EXPECT_TRUE(ready);  // the failure ended the action before it could answer
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    // The request to open the port would mislead here, as the panel is already open; the message
    // has to be about the failure itself.
    EXPECT_NE(m_prompter.messages[0], "请先打开串行口！");
    EXPECT_FALSE(console.SharedPort().IsOpen());
}

TEST_F(ConsoleWindowTest, OpenFailureShowsTheErrorAndKeepsThePanelClosed)
{
    PtyPair pty;
    Plug(3, pty);
    CMorvenConsoleDlg& console = StartConsole();
    std::filesystem::remove(LinkPath(3));  // listed, but gone by the time it is opened

    Click(console, kOpenButton);

    ASSERT_EQ(m_prompter.messages.size(), 1u);
    ExpectPanel(false);
    EXPECT_FALSE(console.SharedPort().IsOpen());
    // The choice is stored even though the open failed, so the next start offers the same port
    // again.
    EXPECT_NE(ReadBytes(SettingsFile()).find("端口号=COM3"), std::string::npos);
}

// The port the technician chose is never swapped for another behind their back: it stays
// chosen, marked as not found, and "打开" says it is not there instead of opening another.
TEST_F(ConsoleWindowTest, StoredPortMissingStaysChosenAndIsNotOpened)
{
    {
        // Written before the console starts, as it reads its settings then. Each line setting
        // differs from the defaults 9600, 无校验, 8 and 1, so seeing it in the panel proves that it
        // came from this file.
        std::FILE* file = std::fopen(SettingsFile().c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("[端口配置信息]\n端口号=COM7\n波特率=115200\n校验位=偶校验\n数据位=7\n停止位=1.5\n", file);
        std::fclose(file);
    }
    PtyPair first;
    PtyPair second;
    Plug(5, second);
    Plug(3, first);
    CMorvenConsoleDlg& console = StartConsole();

    // Two linked ports, COM3 and COM5, and one entry for the stored COM7 that is not there make
    // three.
    EXPECT_EQ(console.ComboCount(kPortList), 3);
    EXPECT_EQ(console.Text(kPortList), "COM7（未找到）");
    EXPECT_EQ(console.Text(kDevicePathLabel), "COM7（未找到）");
    EXPECT_EQ(console.Text(kBaudList), "115200");
    EXPECT_EQ(console.Text(kDataBitsList), "7");
    EXPECT_EQ(console.Text(kParityList), "偶校验");
    EXPECT_EQ(console.Text(kStopBitsList), "1.5");

    Click(console, kOpenButton);

    // Comparing the whole list also shows that there was exactly one message.
    EXPECT_EQ(m_prompter.messages, std::vector<std::string>{"串口 COM7 不存在"});
    EXPECT_FALSE(console.SharedPort().IsOpen());
    ExpectPanel(false);
    // The mark "（未找到）" belongs to the shown text alone; the number in use and the one in the file
    // remain plain 7.
    EXPECT_EQ(console.PortNumber(), 7);
    EXPECT_NE(ReadBytes(SettingsFile()).find("端口号=COM7"), std::string::npos);
}

// Takes a chosen port through absence and return. While it is away its entry is kept and marked,
// and opening it is refused; a refresh after it is back makes it usable without choosing again.
TEST_F(ConsoleWindowTest, ChosenPortGoneAtRefreshIsKeptAndComesBackWhenPluggedAgain)
{
    PtyPair first;
    PtyPair second;
    Plug(3, first);
    Plug(5, second);
    CMorvenConsoleDlg& console = StartConsole();
    // The list is COM3, COM5, so entry 1 makes COM5 the user's choice.
    Choose(console, kPortList, 1);
    Unplug(5, second);

    Click(console, kRefreshButton);

    // COM3 and the kept entry of COM5. Had the refresh dropped the missing port, the count would
    // be 1.
    ASSERT_EQ(console.ComboCount(kPortList), 2);
    EXPECT_EQ(console.Text(kPortList), "COM5（未找到）");
    EXPECT_EQ(console.Text(kDevicePathLabel), "COM5（未找到）");
    Click(console, kOpenButton);
    EXPECT_EQ(m_prompter.messages, std::vector<std::string>{"串口 COM5 不存在"});
    EXPECT_FALSE(console.SharedPort().IsOpen());
    EXPECT_NE(ReadBytes(SettingsFile()).find("端口号=COM5"), std::string::npos);

    // The returned COM5 may lead to another device than before, so the refresh has to look the
    // path up anew; the last check compares against this pair.
    PtyPair again;
    Plug(5, again);
    Click(console, kRefreshButton);
    // Still two: the marked entry has become the real one again instead of standing beside it.
    ASSERT_EQ(console.ComboCount(kPortList), 2);
    EXPECT_EQ(console.Text(kPortList), "COM5");
    Click(console, kOpenButton);
    ASSERT_TRUE(console.SharedPort().IsOpen());
    EXPECT_EQ(console.SharedPort().DevicePath(), RealPath(again.SlavePath()));
}

TEST_F(ConsoleWindowTest, SelectingAPortShowsItsDevice)
{
    PtyPair first;
    PtyPair second;
    Plug(3, first);
    Plug(5, second);
    CMorvenConsoleDlg& console = StartConsole();

    // Choosing alone changes the number and the label; the port does not have to be opened for
    // that.
    Choose(console, kPortList, 1);

    EXPECT_EQ(console.PortNumber(), 5);
    EXPECT_EQ(console.Text(kDevicePathLabel), RealPath(second.SlavePath()));
}

TEST_F(ConsoleWindowTest, RefreshListsNewPortsAndKeepsTheChosenOneSelected)
{
    PtyPair first;
    Plug(3, first);
    CMorvenConsoleDlg& console = StartConsole();
    // The list shows COM3 already, but Choose also sends the signal of a user's pick, which makes
    // 3 the chosen number. Without it the refresh would select the first entry, as the next test
    // shows.
    Choose(console, kPortList, 0);
    PtyPair second;
    Plug(2, second);

    Click(console, kRefreshButton);

    // The new list is COM2, COM3: the selection has to follow the port from entry 0 to entry 1 and
    // not keep its index.
    ASSERT_EQ(console.ComboCount(kPortList), 2);
    EXPECT_EQ(console.ComboText(kPortList, 0), "COM2");
    EXPECT_EQ(console.Text(kPortList), "COM3");
    EXPECT_EQ(console.PortNumber(), 3);
}

// COM0 is not in the list and nobody has picked a port, so the panel merely shows the first entry:
// COM3 at the start, COM2 after the refresh. That display must not count as a choice, so the
// number stays 0.
TEST_F(ConsoleWindowTest, RefreshWithoutTheStoredPortSelectsTheFirstAndKeepsTheNumber)
{
    PtyPair first;
    Plug(3, first);
    CMorvenConsoleDlg& console = StartConsole();  // a fresh file stores COM0
    PtyPair second;
    Plug(2, second);

    Click(console, kRefreshButton);

    EXPECT_EQ(console.Text(kPortList), "COM2");
    EXPECT_EQ(console.Text(kDevicePathLabel), RealPath(second.SlavePath()));
    EXPECT_EQ(console.PortNumber(), 0);
}

// One key press at one place; the name becomes part of the test's name.
struct KeyCase {
    const char* name;
    int key;
    int focusId;  // control of the console that has the focus; 0: a page's edit box
};

// Adds the parameter to the existing fixture through WithParamInterface, since
// testing::TestWithParam would bring in a second testing::Test base.
class SwallowedKeyTest : public ConsoleWindowTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(SwallowedKeyTest, NeitherPressesAButtonNorEndsTheConsole)
{
    PtyPair pty;
    Plug(3, pty);
    CMorvenConsoleDlg& console = StartConsole();
    PtyPair late;
    Plug(4, late);  // a press of "刷新" would list it
    // No console control answers to id 0, so those cases get null here and go on to the edit box
    // of a page.
    QWidget* target = console.Control(GetParam().focusId);
    if (!target) {
        // The page has to be the current one first, because a hidden edit box cannot take the
        // focus.
        console.TabSheet().Bar().setCurrentIndex(6);
        target = console.TabSheet().Page(6)->Control(resources::sensor_registers::kWriteAddressEdit);
    }
    ASSERT_NE(target, nullptr);
    console.activateWindow();
    target->setFocus();

    // Sent once straight to the control and once to the window, from where Qt passes it to the
    // focused widget as it does with a key from the system. Both ways have to be swallowed.
    QTest::keyClick(target, static_cast<Qt::Key>(GetParam().key));
    QTest::keyClick(console.windowHandle(), static_cast<Qt::Key>(GetParam().key));
    // Lets anything the key may have queued run before the checks, which all say that nothing
    // happened.
    gui_test::Spin(50);

    EXPECT_FALSE(console.HasEnded());
    EXPECT_TRUE(console.isVisible());
    // COM3 alone. A refresh set off by the key would have found COM4 as well and made it 2.
    EXPECT_EQ(console.ComboCount(kPortList), 1);
    EXPECT_FALSE(console.PortOpen());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, SwallowedKeyTest,
                         testing::Values(KeyCase{"EnterOnTheDefaultButton", Qt::Key_Return, kRefreshButton},
                                         KeyCase{"KeypadEnterOnTheDefaultButton", Qt::Key_Enter, kRefreshButton},
                                         KeyCase{"EnterOnOpen", Qt::Key_Return, kOpenButton},
                                         KeyCase{"EscapeOnAList", Qt::Key_Escape, kPortList},
                                         KeyCase{"EnterOnAList", Qt::Key_Return, kBaudList},
                                         KeyCase{"EscapeInAPage", Qt::Key_Escape, 0},
                                         KeyCase{"EnterInAPage", Qt::Key_Return, 0}), CaseName());
// clang-format on

TEST_F(ConsoleWindowTest, CloseButtonEndsTheConsole)
{
    CMorvenConsoleDlg& console = StartConsole();

    Click(console, 8);

    EXPECT_TRUE(console.HasEnded());
    // This way out gives the OK result, while the close in the next test passes kIdCancel itself.
    EXPECT_EQ(console.Result(), resources::kIdOk);
    EXPECT_FALSE(console.isVisible());
}

// SIGTERM or the close box while a message box waits for its OK: the box is answered and the
// console ends, instead of staying until someone clicks.
TEST_F(ConsoleWindowTest, CloseWhileAMessageBoxIsOpenEndsTheConsole)
{
    CMorvenConsoleDlg& console = StartConsole();
    // The fixture's prompter records and returns at once, so a real one is needed to have a box on
    // the screen.
    toolkit::QtPrompter boxes("Morven");
    platform::InstallPrompter(&boxes);
    bool boxWasUp = false;
    // Has to be started before ShowMessage, which blocks until the box is answered. The box runs
    // an event loop of its own, and the timer fires inside it.
    QTimer::singleShot(100, [&] {
        boxWasUp = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        console.CloseConsole(resources::kIdCancel);
    });
    // Only so that a failure ends the test instead of hanging it.
    QTimer rescue;
    // Answers the box itself if the close does not; at 10 seconds it is far behind the 100 ms of
    // the close.
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(0);
    });
    rescue.start(10000);

    platform::ShowMessage("请先打开串行口！");
    // A single-shot timer is inactive once it has fired. If it is still active, the box was ended
    // by the close and not by the rescue.
    const bool answeredByTheClose = rescue.isActive();
    // Done before `boxes` is destroyed at the end of the test, so that the installed prompter is
    // again one that outlives the console.
    platform::InstallPrompter(&m_prompter);

    EXPECT_TRUE(boxWasUp);
    EXPECT_TRUE(answeredByTheClose);
    EXPECT_TRUE(console.HasEnded());
    EXPECT_FALSE(console.isVisible());
}

TEST_F(ConsoleWindowTest, CaptionIsTheProductTitle)
{
    CMorvenConsoleDlg& console = StartConsole();
    EXPECT_EQ(console.windowTitle().toStdString(), resources::kProductTitle);
}

TEST_F(ConsoleWindowTest, SevenTabsInOrderEachWithItsOwnTemplate)
{
    CMorvenConsoleDlg& console = StartConsole();
    // The row number is the tab's index, and tests elsewhere here rely on it, such as page 6 for
    // "ISP调试". The template ids do not rise with the tabs, so a page put at the wrong index is
    // caught.
    const struct {
        const char* title;
        int templateId;
    } expected[] = {{"机芯控制", 130}, {"机芯参数配置", 129}, {"用户数据配置", 144}, {"偏移量校准", 131},
                    {"曲线校准", 132}, {"代码下载", 135},     {"ISP调试", 137}};
    CTabSheet& tabs = console.TabSheet();
    ASSERT_EQ(tabs.ItemCount(), 7);
    ASSERT_EQ(tabs.PageCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(tabs.ItemText(i), expected[i].title);
        EXPECT_EQ(tabs.Page(i)->TemplateId(), expected[i].templateId);
        EXPECT_EQ(tabs.Page(i)->isVisible(), i == 0);
        EXPECT_EQ(tabs.Page(i)->parentWidget(), &tabs);
    }
}

// Gives the index of the one visible page, -1 if there is none and -2 if there are several. With
// pages 1 and 3 visible it goes -1, 1, -2; once at -2 it stays there, as only -1 is replaced by an
// index.
int VisiblePage(CTabSheet& tabs)
{
    int visible = -1;
    for (int i = 0; i < tabs.PageCount(); ++i)
        if (tabs.Page(i)->isVisible())
            visible = visible == -1 ? i : -2;  // -2: more than one
    return visible;
}

TEST_F(ConsoleWindowTest, ClickingATabShowsItsPageOnly)
{
    CMorvenConsoleDlg& console = StartConsole();
    CTabSheet& tabs = console.TabSheet();
    // Jumps forwards and backwards and includes both the last tab and the first. It begins with 3,
    // because page 0 is shown from the start and a click there would prove nothing.
    for (int i : {3, 6, 0, 5}) {
        QTest::mouseClick(&tabs.Bar(), Qt::LeftButton, {}, tabs.Bar().tabRect(i).center());
        EXPECT_EQ(VisiblePage(tabs), i);
        EXPECT_EQ(tabs.CurrentPage(), i);
    }
}

// Covers the two ways to move by keyboard: arrow keys with the focus on the tab bar, and Ctrl+Tab
// or Ctrl+PageUp from elsewhere in the console. Each step starts from the tab the last one left.
TEST_F(ConsoleWindowTest, KeyboardMovesBetweenTabs)
{
    CMorvenConsoleDlg& console = StartConsole();
    CTabSheet& tabs = console.TabSheet();
    console.activateWindow();
    // Key focus needs an active window, so going on without one would make the later checks fail
    // for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&console));
    tabs.Bar().setFocus();

    QTest::keyClick(&tabs.Bar(), Qt::Key_Right);
    EXPECT_EQ(VisiblePage(tabs), 1);
    QTest::keyClick(&tabs.Bar(), Qt::Key_Right);
    EXPECT_EQ(VisiblePage(tabs), 2);
    QTest::keyClick(&tabs.Bar(), Qt::Key_Left);
    EXPECT_EQ(VisiblePage(tabs), 1);

    // The focus is now on a button outside the tabs, so the console itself has to pass these keys
    // on: from tab 1 to 2, then back to 1.
    console.Control(kOpenButton)->setFocus();
    QTest::keyClick(console.Control(kOpenButton), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(VisiblePage(tabs), 2);
    QTest::keyClick(console.Control(kOpenButton), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(VisiblePage(tabs), 1);

    // A click after keyboard moves still shows exactly the clicked page.
    QTest::mouseClick(&tabs.Bar(), Qt::LeftButton, {}, tabs.Bar().tabRect(0).center());
    EXPECT_EQ(VisiblePage(tabs), 0);
}

TEST_F(ConsoleWindowTest, EveryConsoleControlIsAtItsPlaceWithItsText)
{
    CMorvenConsoleDlg& console = StartConsole();
    const resources::DialogTemplate* dialog = resources::FindDialog(resources::kConsoleDialog);
    ASSERT_NE(dialog, nullptr);
    // Goes by the template, so a control added there is checked without a change here. The
    // position holds for every control, the size for buttons, and the text for buttons, group
    // boxes and labels.
    for (const resources::ControlTemplate& c : dialog->controls) {
        QWidget* widget = console.Control(c.id);
        ASSERT_NE(widget, nullptr) << c.id;
        // Template coordinates are in dialog units; the console's own conversion is used, so the
        // test does not depend on the font's size.
        const QRect expected = console.DialogToPixels(c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(widget->pos(), expected.topLeft()) << c.id;
        if (c.kind == resources::ControlKind::PushButton || c.kind == resources::ControlKind::DefPushButton) {
            EXPECT_EQ(widget->size(), expected.size()) << c.id;
            EXPECT_EQ(console.Text(c.id), c.text) << c.id;
        }
        if (c.kind == resources::ControlKind::GroupBox || c.kind == resources::ControlKind::Label) {
            EXPECT_EQ(console.Text(c.id), c.text) << c.id;
        }
    }
}

// Needs no console or ports and so does without the fixture; it brings its own prompter.
TEST(AboutBoxTest, ShowsTheTitleWithTheVersionAndEndsWithOk)
{
    gui_test::RecordingPrompter prompter;
    CAboutDlg about;
    about.Create();
    about.show();

    EXPECT_EQ(about.windowTitle().toStdString(), "关于");
    std::vector<std::string> labels;
    // The title line is searched for among all labels by its text, so the test does not depend on
    // which label carries it.
    for (QLabel* label : about.findChildren<QLabel*>())
        labels.push_back(label->text().toStdString());
    const std::string line = std::string(resources::kProductTitle) + "，1.3 版";
    EXPECT_NE(std::find(labels.begin(), labels.end(), line), labels.end());
    EXPECT_EQ(about.Text(CAboutDlg::kSettingsFileLabel), "设置文件：" + SettingsFilePath());
    EXPECT_EQ(about.Text(resources::kIdOk), "确定");

    Click(about, resources::kIdOk);
    EXPECT_TRUE(about.HasEnded());
    EXPECT_EQ(about.Result(), resources::kIdOk);
}

// A settings file that cannot be kept (here a folder under its name, which root cannot write
// either) is said once on the status line, with its path; later writes add nothing.
TEST_F(ConsoleWindowTest, SettingsThatCannotBeKeptAreSaidOnceOnTheStatusLine)
{
    // A folder under the file's name makes every write fail, and it has to be there before the
    // start, when the settings are first created.
    std::filesystem::create_directory(SettingsFile());
    CMorvenConsoleDlg& console = StartConsole();
    // The same file, however the system spells its path.
    EXPECT_TRUE(std::filesystem::equivalent(SettingsFilePath(), SettingsFile())) << SettingsFilePath();
    const std::string notice = SettingsFailureText(SettingsFilePath());
    EXPECT_NE(notice.find(SettingsFilePath()), std::string::npos) << notice;
    EXPECT_EQ(console.StatusLine().Action().toStdString(), notice);
    // Emptied by hand, so that a second notice would show. The refresh and the close then have to
    // leave the line empty.
    console.StatusLine().ShowAction("");
    Click(console, kRefreshButton);
    console.CloseConsole(resources::kIdOk);
    EXPECT_EQ(console.StatusLine().Action().toStdString(), "");
}

#ifndef _WIN32  // file modes of a port folder and a data folder
TEST_F(ConsoleWindowTest, PortFolderOthersMayWriteIsRefusedOnTheStatusLine)
{
    PtyPair pty;
    Plug(3, pty);
    // Set with chmod, because the mode given when a folder is created is cut down by the umask.
    ASSERT_EQ(::chmod(m_portDir.c_str(), 0777), 0);
    CMorvenConsoleDlg& console = StartConsole();
    const std::string shown = console.StatusLine().Action().toStdString();
    EXPECT_NE(shown.find(m_portDir), std::string::npos) << shown;
    EXPECT_NE(shown.find("0777"), std::string::npos) << shown;
    // COM3 is linked in the folder, so an empty list shows that the folder was refused and not
    // merely complained about.
    EXPECT_EQ(console.Text(kPortList), "");
}

// The desktop menu's console works in a private folder of its own; a shell's keeps its folder.
TEST_F(ConsoleWindowTest, DesktopFolderIsMadePrivateAndEntered)
{
    // Sends the data folder into the test's own, so the real one of the user running the tests is
    // not touched.
    const gui_test::ScopedEnv dataHome("XDG_DATA_HOME", m_temp.Path() + "/data");
    const std::string folder = CMorvenConsoleApp::DesktopFolder();
    EXPECT_EQ(folder, m_temp.Path() + "/data/Morven");
    ASSERT_TRUE(CMorvenConsoleApp::EnterDesktopFolder());
    EXPECT_EQ(std::filesystem::current_path().string(), RealPath(folder));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask takes in the set-id and sticky bits as well, so the mode has to be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // Entered again, as at every start from the menu.
    ASSERT_EQ(::chdir(m_workDir.c_str()), 0);
    EXPECT_TRUE(CMorvenConsoleApp::EnterDesktopFolder());
    // The settings path follows the working directory, so entering the folder also moves the
    // settings there.
    EXPECT_EQ(SettingsFilePath(), RealPath(folder) + "/MorvenConsole.ini");
}
#endif

// Checks the entries by position, then triggers the first. trigger() does not return while the
// modal box is open, so the box is answered from a timer.
TEST_F(ConsoleWindowTest, WindowMenuOpensTheAboutBox)
{
    CMorvenConsoleDlg& console = StartConsole();
    const QList<QAction*> actions = console.WindowMenu().actions();
#ifdef MORVEN_STATION
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[2]->text().toStdString(), "产线测试");
#else
    ASSERT_EQ(actions.size(), 2);  // Windows has no production station
#endif
    EXPECT_EQ(actions[0]->text().toStdString(), "关于");
    EXPECT_EQ(actions[1]->text().toStdString(), "通信记录");

    std::string seenTitle;
    // Answers the modal box once it is up; gives up after a generous while.
    QTimer answer;
    // At one tick every 20 ms, giving up after 250 ticks means about 5 seconds.
    int tries = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* about = dynamic_cast<CAboutDlg*>(w); about && about->isVisible()) {
                // Also serves as the sign that the box was found: once it is filled, the timer
                // stops.
                seenTitle = about->windowTitle().toStdString();
                Click(*about, resources::kIdOk);
            }
        if (!seenTitle.empty() || ++tries > 250)
            answer.stop();
    });
    // Has to run before the trigger, since nothing after that line is reached until the box is
    // closed.
    answer.start(20);
    actions[0]->trigger();

    EXPECT_EQ(seenTitle, "关于");
    EXPECT_TRUE(console.isVisible());
}

}  // namespace

namespace {

#ifndef _WIN32  // a Windows session always has its desktop
// An environment of three variables and whether a window can be opened in it. An empty string sets
// the variable to empty, which has to count the same as no display.
struct DisplayCase {
    const char* name;
    const char* display;
    const char* wayland;
    const char* platform;
    bool has;
};

class DisplayTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTest, KnowsWhetherQtCanOpenAWindow)
{
    gui_test::ScopedEnv display("DISPLAY", GetParam().display);
    gui_test::ScopedEnv wayland("WAYLAND_DISPLAY", GetParam().wayland);
    gui_test::ScopedEnv platform("QT_QPA_PLATFORM", GetParam().platform);
    EXPECT_EQ(platform::HasDisplay(), GetParam().has);
}

// The last two cases show that a platform named in QT_QPA_PLATFORM decides: with "xcb" the Wayland
// display does not help, and with "wayland" the X11 display ":99" does not.
INSTANTIATE_TEST_SUITE_P(Environments, DisplayTest,
                         testing::Values(DisplayCase{"Nothing", "", "", "", false},
                                         DisplayCase{"X11", ":99", "", "", true},
                                         DisplayCase{"Wayland", "", "wayland-0", "", true},
                                         DisplayCase{"Offscreen", "", "", "offscreen", true},
                                         DisplayCase{"XcbWithoutX11", "", "wayland-0", "xcb", false},
                                         DisplayCase{"WaylandWithoutCompositor", ":99", "", "wayland", false}),
                         CaseName());

// Runs the real program with an empty environment, since the offscreen setting of the tests would
// otherwise be inherited and give it a display. The pipe carries standard output alone, so the
// error output is joined to it.
TEST(NoDisplay, ProgramSaysHowToRunItInsteadOfAborting)
{
    const std::string command = std::string("env -i ") + MORVENCONSOLE_PATH + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    // Read to the end before pclose, so the program cannot block on a full pipe or lose its last
    // words.
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);

    // False if a signal ended the program, as an abort does; the exit code has a meaning only
    // after this check.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(output.find("xvfb-run"), std::string::npos) << output;
}
#endif

#ifdef _WIN32
// The port list is the registry's. A key that cannot be opened is said, and changes nothing:
// it is neither "no ports" at the start nor an unplugged port while one is open.
TEST_F(ConsoleWindowTest, UnopenablePortKeyIsReportedAndLeavesTheListAsItWas)
{
    // Nothing creates this key, so the first look at the start already fails and gives the first
    // message; the refresh gives the second.
    CMorvenConsoleDlg& console = StartConsole(platform::PortDirectory("Software\\MorvenTests\\NoSuchKey"));
    EXPECT_EQ(m_prompter.messages, std::vector<std::string>{"串口检测失败!"});
    EXPECT_EQ(console.Text(kPortList), "");
    Click(console, kRefreshButton);
    EXPECT_EQ(m_prompter.messages.size(), 2u);
    ExpectPanel(false);
}

// The key lists the simulator's port while it is opened and is then deleted. Not being able to
// look differs from seeing the port gone, so the panel has to stay open, unlike after an
// unplugging.
TEST_F(ConsoleWindowTest, PortKeyGoneWhileOpenKeepsThePortAndSaysSoOnEveryTick)
{
    CamSimProcess sim;
    const char* key = "Software\\MorvenTests\\Watched";
    HKEY handle = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    // The value's data is the port name; its length is given with the closing zero, which REG_SZ
    // data includes.
    const std::string port = "COM" + std::to_string(sim.ComNumber());
    ::RegSetValueExA(handle, "\\Device\\Watched", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                     static_cast<DWORD>(port.size() + 1));
    ::RegCloseKey(handle);
    CMorvenConsoleDlg& console = StartConsole(platform::PortDirectory(key));
    Click(console, kOpenButton);
    ASSERT_TRUE(console.SharedPort().IsOpen()) << m_prompter.messages.size();

    ::RegDeleteKeyA(HKEY_CURRENT_USER, key);

    // Two messages show that the report is repeated. More may have come by the time the wait ends,
    // so the count is a lower bound.
    EXPECT_TRUE(WaitUntil([&] { return m_prompter.messages.size() >= 2; }, 5000));
    for (const std::string& message : m_prompter.messages)
        EXPECT_EQ(message, "串口检测失败!");
    ExpectPanel(true);
    EXPECT_TRUE(console.SharedPort().IsOpen());
}
#endif

}  // namespace
