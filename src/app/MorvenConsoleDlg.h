// The console window: the port panel that opens the one shared serial port, and the tab
// sheet with the seven pages that talk to the camera through it.
#pragma once

#include <QIcon>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/ByteCounter.h"
#include "app/TabSheet.h"
#include "app/TrafficModel.h"
#include "camera/Console.h"
#include "decode/TrafficRecorder.h"
#include "pages/control/SerialConsole.h"
#include "pages/curves/CurveCalibration.h"
#include "pages/curves/CurveOffset.h"
#include "pages/download/CodeDownload.h"
#include "pages/isp/IspDebug.h"
#include "pages/params/SerialCfg.h"
#include "pages/userdata/UserCfg.h"
#include "platform/PortDirectory.h"
#include "serial/AsyncSerialPort.h"
#include "settings/PortSettings.h"
#include "toolkit/Dialog.h"

class QMenu;
class CStatusLine;
class CTrafficMonitorDlg;
class CStationDlg;

class CMorvenConsoleDlg : public toolkit::Dialog, public IConsole {
public:
    static constexpr int kMaxPorts = 256;
    static constexpr int kPortWatchTimer = 1;
    // Ours: brings the status line's port and byte counts up to date.
    static constexpr int kStatusTimer = 3;
    static constexpr unsigned kStatusPeriodMs = 250;
    // Behind the name of a chosen port that is not present.
    static constexpr const char* kMissingPortMark = "（未找到）";
    // The pages in the order the constructor adds their tabs.
    enum Tab : int { kControlTab, kParamsTab, kUserTab, kOffsetTab, kCurveTab, kDownloadTab, kIspTab };

    // `ports` lists the present ports; tests pass one with roots of their own.
    explicit CMorvenConsoleDlg(platform::PortDirectory ports = platform::PortDirectory());
    ~CMorvenConsoleDlg() override;

    bool EnsurePortOpen() override;
    CAsyncSerialPort& SharedPort() override { return m_serialPort; }
    bool PortOpen() const override { return m_portOpen != 0; }
    int PortNumber() const override { return m_portSettings.portNumber; }

    CTabSheet& TabSheet() { return m_tabSheet; }
    // Stands in for the system menu: "关于", opened by a right click on the window or F1.
    QMenu& WindowMenu() { return *m_windowMenu; }
    void ShowAbout();
    // "通信记录", non-modal; it shows everything the port moved since the console started.
    void ShowTrafficMonitor();
    CTrafficMonitorDlg* TrafficMonitor() const { return m_trafficMonitor.get(); }
    CTrafficModel& TrafficRows() { return m_trafficModel; }
#ifdef MORVEN_STATION
    // "产线测试", non-modal; its runs go on while it is hidden.
    void ShowStation();
    CStationDlg* Station() const { return m_station.get(); }
#endif
    CStatusLine& StatusLine() const { return *m_statusLine; }
    void ReportAction(const std::string& action, const std::string& outcome) override;
    // The close box, "关闭" and a termination signal: a run in progress ends at its next
    // step, then the console, and with it the port.
    void CloseConsole(int result);

protected:
    void OnInitDialog() override;
    void OnTimer(int id) override;
    // Enter and Escape never reach a button or end the console.
    bool PreTranslateKey(int qtKey, Qt::KeyboardModifiers modifiers) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void OnCancel() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int EnumeratePorts();
    void ShowDetectionFailure();
    void SaveSettings();
    void FillLists();
    void FillPortList();
    void StoreSelection(int listId);
    void OpenSharedPort();
    void OpenPort();
    void ClosePort();
    void RefreshPorts();
    void OnPortWatchTimer();
    void OnTabChanged();
    void ShowPanelState();
    void ShowDevicePath();
    void ShowStatus();
    void PlaceStatusLine();
    // A notice on the status line once it is there (the settings are read before it is made),
    // shown once for each text.
    void ShowNotice(const std::string& text);

    // Declaration order is destruction order reversed: the port closes (telling the pages'
    // handles) before the pages and their handles go, the pages before the tab sheet.
    QIcon m_icon;
    CTabSheet m_tabSheet;
    CSerialCfg m_serialCfg;
    CUserCfg m_userCfg;
    CSerialConsole m_serialConsole;
    CCurveOffset m_curveOffset;
    CCurveCalibration m_curveCalibration;
    CCodeDownload m_codeDownload;
    CIspDebug m_ispDebug;
    // Declared before the port, so the tap and its rows outlive it and hear it close.
    CTrafficModel m_trafficModel;
    CTrafficRecorder m_trafficRecorder{CTrafficModel::kDefaultRowCap};
    CByteCounter m_byteCounter;
    CAsyncSerialPort m_serialPort;
    std::unique_ptr<CTrafficMonitorDlg> m_trafficMonitor;  // made when first shown
#ifdef MORVEN_STATION
    std::unique_ptr<CStationDlg> m_station;  // made when first shown
#endif

    platform::PortDirectory m_portDirectory;
    QMenu* m_windowMenu = nullptr;        // a child of the window
    CStatusLine* m_statusLine = nullptr;  // a child of the window
    int m_portOpen = 0;
    bool m_detectionFailureShown = false;
    std::array<int, kMaxPorts> m_portList{};
    std::array<platform::PortEntry, kMaxPorts> m_portEntries;
    int m_portCount = 0;
    // The port list as last filled; the watch timer re-reads m_portList without refilling it.
    std::vector<platform::PortEntry> m_listedPorts;
    // The panel's choices, as read from and stored to the settings file.
    PortSettings m_portSettings;
    std::vector<std::string> m_notices;  // shown, or waiting for the status line
};
