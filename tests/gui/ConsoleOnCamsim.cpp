/*
 * Brings up a simulated camera and the real console window on its port, then lets a test act as
 * the user and read the simulator's log. Launch starts the simulator before ShowConsole builds the
 * window, and Start then opens the port by a button click. The page pointer is borrowed from the
 * console, so it is valid only while that console lives.
 */
#include "gui/ConsoleOnCamsim.h"

#include <QPixmap>
#include <QTabBar>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "platform/MessagePump.h"
#include "toolkit/MessagePump.h"

namespace gui_test {

ConsoleOnCamsim::ConsoleOnCamsim(std::string snapshotPrefix) : m_snapshotPrefix(std::move(snapshotPrefix))
{
    toolkit::InstallQtMessagePump();
}

ConsoleOnCamsim::~ConsoleOnCamsim()
{
    // The console is destroyed while the Qt pump is still installed.
    m_console.reset();
    platform::InstallMessagePump({});
}

void ConsoleOnCamsim::Start(int tab, std::vector<std::string> simArgs)
{
    Launch(tab, std::move(simArgs));
    // A failed ASSERT in ShowConsole returns from that function only, so it has to be checked here
    // before the console is used.
    if (HasFatalFailure())
        return;
    gui_test::Click(*m_console, resources::console::kOpenButton);
    ASSERT_TRUE(m_console->SharedPort().IsOpen()) << Messages();
}

void ConsoleOnCamsim::StartClosed(int tab, std::vector<std::string> simArgs) { Launch(tab, std::move(simArgs)); }

void ConsoleOnCamsim::Launch(int tab, std::vector<std::string> simArgs)
{
    m_sim = std::make_unique<CamSimProcess>(std::move(simArgs));
    // The variable stays set for the fixture's lifetime, so Restart finds the same port folder.
    m_portFolderEnv.emplace("MORVEN_PORT_DIR", m_sim->PortDir());
    ShowConsole(tab);
}

void ConsoleOnCamsim::Restart(int tab)
{
    m_page = nullptr;
    // Assigning over the old console would build the new one while the old still existed.
    m_console.reset();
    ShowConsole(tab);
}

void ConsoleOnCamsim::ShowConsole(int tab)
{
    m_console = std::make_unique<CMorvenConsoleDlg>(m_sim->Ports());
    m_console->Create();
    m_console->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_console.get()));
    ShowTab(tab);
    m_page = m_console->TabSheet().Page(tab);
    ASSERT_NE(m_page, nullptr);
    // Proves that the click in ShowTab really switched the tab.
    ASSERT_TRUE(m_page->isVisible());
}

void ConsoleOnCamsim::ShowTab(int tab) const
{
    CTabSheet& tabs = m_console->TabSheet();
    QTest::mouseClick(&tabs.Bar(), Qt::LeftButton, {}, tabs.Bar().tabRect(tab).center());
}

std::string ConsoleOnCamsim::SettledLogSince(size_t mark)
{
    // A framed request with a code camsim does not know: logged after everything the page wrote
    // before it, and never answered, so no reply of it can reach a page's next transaction.
    static constexpr uint8_t kFence[] = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x7F, 0xFF};
    static constexpr char kFenceLine[] = "framed [5A A5 00 02 08 7F FF] unknown code 0x7F, no answer";
    m_console->SharedPort().Write(kFence, sizeof kFence);
    // EXPECT lets the function go on after 10 seconds without the fence, and the whole log is then
    // returned.
    EXPECT_TRUE(WaitUntil([&] { return LogSince(mark).find(kFenceLine) != std::string::npos; }, 10000))
        << LogSince(mark);
    const std::string log = LogSince(mark);
    const size_t fence = log.rfind(kFenceLine);
    // Cuts at the start of the fence's line, so the earlier lines stay whole. If the fence is on
    // the first line, rfind gives npos, npos + 1 wraps to 0 and the result is empty.
    return fence == std::string::npos ? log : log.substr(0, log.rfind('\n', fence) + 1);
}

std::string ConsoleOnCamsim::Messages() const
{
    std::string all;
    for (const std::string& m : m_prompter.messages)
        all += m + "\n";
    return all;
}

void ConsoleOnCamsim::WriteSettings(const std::string& text) const
{
    std::ofstream out(SettingsPath(), std::ios::binary | std::ios::trunc);
    out << text;
}

void ConsoleOnCamsim::Snapshot(const std::string& name)
{
    const char* folder = std::getenv("MORVEN_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    // Lets pending paint events run before the window is grabbed.
    QTest::qWait(50);
    const std::string path = std::string(folder) + "/" + m_snapshotPrefix + name + ".png";
    EXPECT_TRUE(m_console->grab().save(QString::fromStdString(path))) << path;
}

// Overlapping matches count, since the search resumes one character further: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace gui_test
