// The fixture of the GUI tests that drive a page: the real console window on camsim's port alone,
// in a working folder of its own (where MorvenConsole.ini lands), the port opened through the
// panel and one tab shown; every message box is recorded and camsim's log tells what reached the
// camera.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MorvenConsoleDlg.h"
#include "gui/GuiSupport.h"
#include "resources/Dialog102ConsoleIds.h"
#include "support/CamSimProcess.h"

namespace gui_test {

inline constexpr char kPortClosedMessage[] = "请先打开串行口！";

class ConsoleOnCamsim : public testing::Test {
protected:
    // Snapshots are named <snapshotPrefix><name>.png, so that each page's tests keep their own.
    explicit ConsoleOnCamsim(std::string snapshotPrefix = {});
    ~ConsoleOnCamsim() override;

    // camsim with `simArgs`, the console on its port, the port opened, tab `tab` shown.
    void Start(int tab, std::vector<std::string> simArgs = {});
    // The same without opening the port.
    void StartClosed(int tab, std::vector<std::string> simArgs = {});
    // Closes the console and starts it anew on the same camsim, the port closed, tab `tab` shown.
    void Restart(int tab);

    toolkit::Dialog& Page() const { return *m_page; }
    CMorvenConsoleDlg& Console() const { return *m_console; }
    CamSimProcess& Sim() const { return *m_sim; }
    // Ends the console as the process's end would: the window goes, and the port with it.
    void DestroyConsole() { m_console.reset(); }
    // The user clicks tab `tab` of the console.
    void ShowTab(int tab) const;

    void Click(int id) const { gui_test::Click(*m_page, id); }
    // A control of another dialog, the console's panel for one.
    static void Click(toolkit::Dialog& dialog, int id) { gui_test::Click(dialog, id); }
    void Type(int id, const std::string& text) const { m_page->SetText(id, text); }
    std::string Text(int id) const { return m_page->Text(id); }

    size_t Mark() const { return m_sim->LogText().size(); }
    std::string LogSince(size_t mark) const { return m_sim->LogText().substr(mark); }
    // Everything camsim understood after `mark`, once a request sent behind the page's own
    // has been logged: nothing the page sent is still on its way then.
    std::string SettledLogSince(size_t mark);

    std::string Messages() const;
    std::string SettingsPath() const { return m_workDir + "/MorvenConsole.ini"; }
    std::string SettingsText() const { return ReadBytes(SettingsPath()); }
    void WriteSettings(const std::string& text) const;

    // With MORVEN_SCREENSHOT_DIR set to a folder, the console as it looks now goes to
    // <folder>/<prefix><name>.png, for a person to look at.
    void Snapshot(const std::string& name);

    TempFolder m_temp{"morven-gui"};
    std::string m_workDir = m_temp.Make("work");
    ScopedCurrentDirectory m_cwd{m_workDir};
    RecordingPrompter m_prompter;

private:
    void Launch(int tab, std::vector<std::string> simArgs);
    void ShowConsole(int tab);

    std::string m_snapshotPrefix;
    std::unique_ptr<CamSimProcess> m_sim;
    std::optional<ScopedEnv> m_portFolderEnv;
    std::unique_ptr<CMorvenConsoleDlg> m_console;
    toolkit::Dialog* m_page = nullptr;
};

// How many times `what` occurs in `text`.
size_t Count(const std::string& text, const std::string& what);

}  // namespace gui_test
