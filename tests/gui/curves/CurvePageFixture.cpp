#include "CurvePageFixture.h"

#include <cstdlib>
#include <QTabBar>
#include <sstream>

#include "platform/MessagePump.h"
#include "platform/PrivateProfile.h"
#include "settings/SettingsNames.h"
#include "toolkit/MessagePump.h"

CurvePageFixture::CurvePageFixture() { toolkit::InstallQtMessagePump(); }

CurvePageFixture::~CurvePageFixture()
{
    m_console.reset();
    platform::InstallMessagePump({});
}

void CurvePageFixture::Start(int tab, std::vector<std::string> simArgs)
{
    m_sim = std::make_unique<CamSimProcess>(std::move(simArgs));
    m_portFolderEnv.emplace("MORVEN_PORT_DIR", m_sim->PortDir());
    const std::string empty = m_temp.Make("empty");
    m_console = std::make_unique<CMorvenConsoleDlg>(platform::PortDirectory(empty, empty, m_sim->PortDir()));
    m_console->Create();
    m_console->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_console.get()));
    gui_test::Click(*m_console, kOpen);
    ASSERT_TRUE(m_console->SharedPort().IsOpen()) << Messages();
    m_console->TabSheet().Bar().setCurrentIndex(tab);
    m_page = m_console->TabSheet().Page(tab);
    ASSERT_NE(m_page, nullptr);
    ASSERT_TRUE(gui_test::WaitUntil([&] { return m_page->isVisible(); }));
}

std::vector<std::string> CurvePageFixture::LogLines(size_t mark, const std::string& what) const
{
    std::istringstream lines(LogSince(mark));
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);)
        if (line.find(what) != std::string::npos)
            found.push_back(line);
    return found;
}

std::string CurvePageFixture::Stored(std::string_view key) const
{
    return platform::GetProfileString(SettingsPath(), ini::kCurveSection, key, "<none>", ini::kValueBufferChars);
}

std::vector<std::pair<double, double>> CurvePageFixture::Points(const CLineChartCtrl& chart, size_t line)
{
    const CLine& l = chart.m_lines[line];
    std::vector<std::pair<double, double>> points;
    for (size_t j = 0; j < l.m_xValues.size(); ++j)
        points.emplace_back(l.m_xValues[j], l.m_yValues[j]);
    return points;
}

void CurvePageFixture::Snapshot(const std::string& name)
{
    if (const char* dir = std::getenv("MORVEN_SCREENSHOT_DIR"))
        m_page->grab().save(QString::fromStdString(std::string(dir) + "/curves-" + name + ".png"));
}

std::string CurvePageFixture::Messages() const
{
    std::string all;
    for (const std::string& m : m_prompter.messages)
        all += m + "\n";
    return all;
}
