#include "app/MorvenConsoleDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <optional>

#include "app/AboutDlg.h"
#include "app/StatusLine.h"
#include "app/TrafficMonitorDlg.h"
#ifdef MORVEN_STATION
#include "app/StationDlg.h"
#endif
#include "camera/CameraConversation.h"
#include "platform/Prompt.h"
#include "resources/Dialog102ConsoleIds.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "settings/SettingsFile.h"
#include "toolkit/Icons.h"
#include "toolkit/RememberedValues.h"

namespace {

// Ours, in dialog units below the template.
constexpr int kStatusLineHeight = 12;

using namespace resources::console;

// The lists that OpenPort reads back together and ShowPanelState locks while the port is open.
constexpr std::array kPanelLists = {kPortList, kBaudList, kDataBitsList, kStopBitsList, kParityList};

constexpr std::array<uint32_t, 7> kBaudRates = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr std::array kStopBitCodes = {StopBitsOne, StopBitsOneAndHalf, StopBitsTwo};
constexpr char kOneAndHalfStopBitsTip[] =
    "停止位选“1.5”时，只有数据位为5位才发送1.5个停止位；数据位为6～8位时，串口实际发送2个停止位。";

}  // namespace

CMorvenConsoleDlg::CMorvenConsoleDlg(platform::PortDirectory ports)
    : Dialog(resources::kConsoleDialog),
      m_icon(toolkit::LoadIcon(resources::kAppIcon)),
      m_serialCfg(*this),
      m_userCfg(*this),
      m_serialConsole(*this),
      m_curveOffset(*this),
      m_curveCalibration(*this),
      m_codeDownload(*this),
      m_ispDebug(*this),
      m_portDirectory(std::move(ports))
{
    BindControl(kTabSheet, &m_tabSheet);
    OnClicked(kOpenButton, [this] { OpenPort(); });
    OnClicked(kCloseButton, [this] { ClosePort(); });
    OnClicked(kRefreshButton, [this] { RefreshPorts(); });
    OnClicked(kEndButton, [this] { CloseConsole(resources::kIdOk); });
    for (int list : kPanelLists)
        OnSelectionChanged(list, [this, list] { StoreSelection(list); });
    OnSelectionChanged(kTabSheet, [this] { OnTabChanged(); });
    m_trafficModel.Attach(m_trafficRecorder);
    m_serialPort.SetLineTap(&m_trafficRecorder);
    SetSettingsFailureHandler([this](const std::string& path) { ShowNotice(SettingsFailureText(path)); });
}

CMorvenConsoleDlg::~CMorvenConsoleDlg()
{
    SetSettingsFailureHandler({});
    if (IsCreated())
        toolkit::UiStateStore().setValue(QStringLiteral("console/geometry"), saveGeometry());
}

void CMorvenConsoleDlg::OnInitDialog()
{
    m_windowMenu = new QMenu(this);
    const std::string_view about = resources::LoadString(resources::kAboutString);
    m_windowMenu->addAction(QString::fromUtf8(about.data(), static_cast<qsizetype>(about.size())),
                            [this] { ShowAbout(); });
    m_windowMenu->addAction(QString::fromUtf8(CTrafficMonitorDlg::kTitle), [this] { ShowTrafficMonitor(); });
#ifdef MORVEN_STATION
    m_windowMenu->addAction(QString::fromUtf8(CStationDlg::kTitle), [this] { ShowStation(); });
#endif
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowAbout(); });
    setWindowIcon(m_icon);

    // In the order of Tab.
    m_tabSheet.AddPage("机芯控制", &m_serialConsole, resources::kCameraControlDialog);
    m_tabSheet.AddPage("机芯参数配置", &m_serialCfg, resources::kCameraParamsDialog);
    m_tabSheet.AddPage("用户数据配置", &m_userCfg, resources::kUserDataDialog);
    m_tabSheet.AddPage("偏移量校准", &m_curveOffset, resources::kCurveOffsetDialog);
    m_tabSheet.AddPage("曲线校准", &m_curveCalibration, resources::kCurveCalibrationDialog);
    m_tabSheet.AddPage("代码下载", &m_codeDownload, resources::kCodeDownloadDialog);
    m_tabSheet.AddPage("ISP调试", &m_ispDebug, resources::kSensorRegistersDialog);
    // The settings come first: the curve offset page repairs its section as it starts, and a
    // missing file must be created whole with every section's defaults, not key by key.
    m_portSettings = LoadPortSettings();
    // Every page registers its observers with the port here, before any port is opened.
    m_tabSheet.CreatePages();

    AddControl({kDevicePathLabel, resources::ControlKind::Label, "", 16, 169, 89, 10});
    m_serialPort.AddObserver(&m_byteCounter);
    // Below the template, which keeps every control where it was: the window grows by it.
    m_statusLine = new CStatusLine(this);
    m_statusLine->AddButton(QString::fromUtf8(CTrafficMonitorDlg::kTitle), [this] { ShowTrafficMonitor(); });
    resize(width(), height() + DialogToPixels(0, 0, 0, kStatusLineHeight).height());
    PlaceStatusLine();
    m_statusLine->show();
    if (!m_notices.empty())
        m_statusLine->ShowAction(m_notices.back());
    SetTimer(kStatusTimer, kStatusPeriodMs);
    EnumeratePorts();
    FillLists();
    ShowPanelState();
    // Where the technician last left the window; Qt keeps it on a screen that is still there.
    restoreGeometry(toolkit::UiStateStore().value(QStringLiteral("console/geometry")).toByteArray());
}

bool CMorvenConsoleDlg::PreTranslateKey(int qtKey, Qt::KeyboardModifiers)
{
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // named.
    return qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Escape;
}

void CMorvenConsoleDlg::contextMenuEvent(QContextMenuEvent* event) { m_windowMenu->popup(event->globalPos()); }

void CMorvenConsoleDlg::ShowAbout()
{
    CAboutDlg about;
    about.DoModal(this);
}

void CMorvenConsoleDlg::ShowTrafficMonitor()
{
    if (!m_trafficMonitor) {
        m_trafficMonitor = std::make_unique<CTrafficMonitorDlg>(m_trafficModel, this);
        // Beside the console where the screen has room, so that it covers no page.
        const QPoint beside = frameGeometry().topRight() + QPoint(8, 0);
        if (const QScreen* s = screen();
            s && beside.x() + m_trafficMonitor->width() / 2 < s->availableGeometry().right())
            m_trafficMonitor->move(beside);
    }
    m_trafficMonitor->show();
    m_trafficMonitor->raise();
    m_trafficMonitor->activateWindow();
}

#ifdef MORVEN_STATION
void CMorvenConsoleDlg::ShowStation()
{
    if (!m_station) {
        std::vector<std::string> ports;
        for (const platform::PortEntry& entry : m_portDirectory.List())
            ports.push_back("COM" + std::to_string(entry.number));
        // morvenctl is installed beside the console, as in the build's own folder.
        m_station = std::make_unique<CStationDlg>(
            std::move(ports), (QCoreApplication::applicationDirPath() + QStringLiteral("/morvenctl")).toStdString(),
            this);
    }
    m_station->show();
    m_station->raise();
    m_station->activateWindow();
}
#endif

void CMorvenConsoleDlg::resizeEvent(QResizeEvent* event)
{
    Dialog::resizeEvent(event);
    PlaceStatusLine();
}

void CMorvenConsoleDlg::PlaceStatusLine()
{
    // A resize can arrive before OnInitDialog has created the line.
    if (!m_statusLine)
        return;
    const int h = DialogToPixels(0, 0, 0, kStatusLineHeight).height();
    m_statusLine->setGeometry(0, height() - h, width(), h);
}

void CMorvenConsoleDlg::ShowStatus()
{
    if (!m_statusLine)
        return;
    m_statusLine->ShowPort(
        m_serialPort.IsOpen()
            ? CStatusLine::PortText(m_portSettings.portNumber, m_serialPort.DevicePath(), m_serialPort.Settings())
            : CStatusLine::kClosedText);
    m_statusLine->ShowTraffic(CStatusLine::TrafficText(m_byteCounter.Sent(), m_byteCounter.Received()));
}

void CMorvenConsoleDlg::ShowNotice(const std::string& text)
{
    if (std::find(m_notices.begin(), m_notices.end(), text) != m_notices.end())
        return;
    m_notices.push_back(text);
    if (m_statusLine)
        m_statusLine->ShowAction(text);
}

void CMorvenConsoleDlg::ReportAction(const std::string& action, const std::string& outcome)
{
    if (!m_statusLine)
        return;
    m_statusLine->ShowAction(action + "：" + outcome);
    ShowStatus();
}

void CMorvenConsoleDlg::OnCancel() { CloseConsole(resources::kIdCancel); }

void CMorvenConsoleDlg::CloseConsole(int result)
{
    // The modal loop ends once the run's waits beneath it have returned.
    CCameraConversation::RequestStop();
    // A message box or file dialog still open would hold the close (a SIGTERM too) until
    // someone answers it: it is answered as its Escape would.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    EndDialog(result);
}

int CMorvenConsoleDlg::EnumeratePorts()
{
    if (const std::string refusal = m_portDirectory.FolderRefusal(); !refusal.empty())
        ShowNotice(refusal);
    std::optional<std::vector<platform::PortEntry>> ports = m_portDirectory.Scan();
    if (!ports) {
        ShowDetectionFailure();
        return -1;
    }
    m_portCount = 0;
    for (platform::PortEntry& entry : *ports) {
        if (m_portCount == kMaxPorts)
            break;
        m_portList[m_portCount] = entry.number;
        m_portEntries[m_portCount] = std::move(entry);
        ++m_portCount;
    }
    return 0;
}

void CMorvenConsoleDlg::ShowDetectionFailure()
{
    // The watch timer ticks on while the box waits: one box at a time, not one a second.
    if (m_detectionFailureShown)
        return;
    m_detectionFailureShown = true;
    platform::ShowMessage("串口检测失败!");
    m_detectionFailureShown = false;
}

// A port number outside 0 to kMaxPorts becomes 0 in the live settings too, so OpenPort goes on
// with the same number that was saved.
void CMorvenConsoleDlg::SaveSettings()
{
    if (m_portSettings.portNumber < 0 || m_portSettings.portNumber > kMaxPorts)
        m_portSettings.portNumber = 0;
    SavePortSettings(m_portSettings);
}

void CMorvenConsoleDlg::FillPortList()
{
    m_listedPorts.clear();
    ComboReset(kPortList);
    for (int i = 0; i < m_portCount; ++i) {
        m_listedPorts.push_back(m_portEntries[i]);
        ComboAdd(kPortList, "COM" + std::to_string(m_portList[i]));
    }
    const auto end = m_portList.begin() + m_portCount;
    const auto stored = std::find(m_portList.begin(), end, m_portSettings.portNumber);
    if (stored != end) {
        ComboSelect(kPortList, static_cast<int>(stored - m_portList.begin()));
    } else if (m_portSettings.portNumber > 0) {
        // The port the technician chose stays chosen while it is gone: another one is never
        // put in its place behind their back. It has no device to show.
        m_listedPorts.push_back(platform::PortEntry{m_portSettings.portNumber, {}, {}, {}});
        ComboAdd(kPortList, "COM" + std::to_string(m_portSettings.portNumber) + kMissingPortMark);
        ComboSelect(kPortList, static_cast<int>(m_listedPorts.size()) - 1);
    } else {
        ComboSelect(kPortList, 0);  // none chosen yet: the first present port
    }
    ShowDevicePath();
}

void CMorvenConsoleDlg::FillLists()
{
    FillPortList();

    ComboReset(kParityList);
    ComboAdd(kParityList, "无校验");
    ComboAdd(kParityList, "偶校验");
    ComboSelect(kParityList, m_portSettings.line.parity == ParityEven ? 1 : 0);

    ComboReset(kDataBitsList);
    for (const char* bits : {"5", "6", "7", "8"})
        ComboAdd(kDataBitsList, bits);
    const int dataBits = m_portSettings.line.dataBits;
    ComboSelect(kDataBitsList, dataBits >= 5 && dataBits <= 7 ? dataBits - 5 : 3);

    ComboReset(kBaudList);
    for (uint32_t rate : kBaudRates)
        ComboAdd(kBaudList, std::to_string(rate));
    const auto rate = std::find(kBaudRates.begin(), kBaudRates.end(), m_portSettings.line.baudRate);
    ComboSelect(kBaudList, rate == kBaudRates.end() ? 2 : static_cast<int>(rate - kBaudRates.begin()));

    ComboReset(kStopBitsList);
    for (const char* stop : {"1", "1.5", "2"})
        ComboAdd(kStopBitsList, stop);
    // The driver asks for two stop bits for "1.5" (CSTOPB); a UART sends one and a half of
    // them with 5 data bits only.
    if (QWidget* list = Control(kStopBitsList))
        list->setToolTip(QString::fromUtf8(kOneAndHalfStopBitsTip));
    const auto stop = std::find(kStopBitCodes.begin(), kStopBitCodes.end(), m_portSettings.line.stopBits);
    ComboSelect(kStopBitsList, stop == kStopBitCodes.end() ? 0 : static_cast<int>(stop - kStopBitCodes.begin()));
}

void CMorvenConsoleDlg::StoreSelection(int listId)
{
    const int index = ComboSelection(listId);
    if (index < 0)
        return;  // nothing selected names nothing: the stored value stays
    switch (listId) {
    case kPortList:
        if (index < static_cast<int>(m_listedPorts.size()))
            m_portSettings.portNumber = m_listedPorts[index].number;
        ShowDevicePath();
        break;
    case kBaudList:
        if (index < static_cast<int>(kBaudRates.size()))
            m_portSettings.line.baudRate = kBaudRates[index];
        break;
    case kDataBitsList:
        if (index < 4)
            m_portSettings.line.dataBits = 5 + index;
        break;
    case kParityList: m_portSettings.line.parity = index == 1 ? ParityEven : ParityNone; break;
    case kStopBitsList:
        if (index < static_cast<int>(kStopBitCodes.size()))
            m_portSettings.line.stopBits = kStopBitCodes[index];
        break;
    default: break;
    }
}

void CMorvenConsoleDlg::OpenSharedPort()
{
    try {
        m_serialPort.Open(m_portSettings.portNumber, m_portSettings.line);
    } catch (...) {
        // A device that opened but refused its settings is let go, so that the port is
        // never held while the panel shows it closed.
        m_serialPort.Close();
        throw;
    }
}

void CMorvenConsoleDlg::OpenPort()
{
    for (int list : kPanelLists)
        StoreSelection(list);
    SaveSettings();
    if (const int number = m_portSettings.portNumber; number > 0 && !m_portDirectory.IsPresent(number)) {
        platform::ShowMessage("串口 COM" + std::to_string(number) + " 不存在");
        return;
    }
    m_byteCounter.Reset();
    OpenSharedPort();
    SetTimer(kPortWatchTimer, 1000);
    m_portOpen = 1;
    ShowPanelState();
    ShowStatus();
}

// Also used when the device has vanished. The watch timer stops here, so it does not go on
// checking a port that the panel shows as closed.
void CMorvenConsoleDlg::ClosePort()
{
    m_serialPort.Close();
    KillTimer(kPortWatchTimer);
    m_portOpen = 0;
    ShowPanelState();
    ShowStatus();
}

// Only the port list is rebuilt, so the other lists keep their selections.
void CMorvenConsoleDlg::RefreshPorts()
{
    EnumeratePorts();
    FillPortList();
}

void CMorvenConsoleDlg::OnTimer(int id)
{
    if (id == kPortWatchTimer)
        OnPortWatchTimer();
    else if (id == kStatusTimer)
        ShowStatus();
}

void CMorvenConsoleDlg::OnPortWatchTimer()
{
    // Only the open port's own device is looked at: listing every port each second costs
    // dozens of system calls for an answer about one.
    if (m_portDirectory.IsPresent(m_portSettings.portNumber))
        return;
    // A list that cannot be read says nothing about the port: it stays open.
    if (!m_portDirectory.Scan()) {
        ShowDetectionFailure();
        return;
    }
    const std::string device = m_serialPort.DevicePath();
    ClosePort();
    // Said on the status line alone: the technician sees the panel closed anyway.
    m_statusLine->ShowAction("串口已断开：" + device);
}

// m_portOpen records what the panel shows, and IsOpen what the port itself reports. If only the
// port is closed, it is reopened with the current settings and no question. A failure that throws
// in OpenSharedPort passes to the caller instead of returning false, so callers must expect both.
bool CMorvenConsoleDlg::EnsurePortOpen()
{
    if (!m_portOpen) {
        platform::ShowMessage("请先打开串行口！");
        return false;
    }
    if (m_serialPort.IsOpen())
        return true;
    OpenSharedPort();
    if (m_serialPort.IsOpen())
        return true;
    platform::ShowMessage("打开串口出现错误！");
    return false;
}

void CMorvenConsoleDlg::OnTabChanged()
{
    // Every page is hidden before the selected one is shown, so the previous page need not be
    // remembered. Without a page for the selection, all stay hidden.
    for (int i = 0; i < m_tabSheet.PageCount(); ++i)
        m_tabSheet.Page(i)->hide();
    if (toolkit::Dialog* page = m_tabSheet.Page(m_tabSheet.CurrentSelection()))
        page->show();
}

// Locking the lists while the port is open keeps the stored port number equal to the opened one,
// which the watch timer and the status line rely on.
void CMorvenConsoleDlg::ShowPanelState()
{
    const bool open = m_portOpen != 0;
    Enable(kOpenButton, !open);
    Enable(kCloseButton, open);
    for (int list : kPanelLists)
        Enable(list, !open);
}

void CMorvenConsoleDlg::ShowDevicePath()
{
    auto* label = ControlAs<QLabel>(kDevicePathLabel);
    if (!label)
        return;
    const int index = ComboSelection(kPortList);
    const platform::PortEntry none;
    const platform::PortEntry& entry =
        index >= 0 && index < static_cast<int>(m_listedPorts.size()) ? m_listedPorts[index] : none;
    // A port that is gone has no device; the list is too narrow for its mark, so the label
    // beneath says it whole.
    const bool gone = entry.number > 0 && entry.device.empty();
    QString shown = QString::fromStdString(gone ? Text(kPortList) : entry.device);
    QString tip = shown;
    // With several adapters plugged in, the descriptor tells which one this is.
    if (!entry.usbProduct.empty() || !entry.usbSerial.empty()) {
        const QString product = QString::fromStdString(entry.usbProduct);
        const QString serial = QString::fromStdString(entry.usbSerial);
        shown += QStringLiteral("  ") + product + (serial.isEmpty() ? QString() : QStringLiteral(" ") + serial);
        tip +=
            QStringLiteral("\nUSB：") + product + (serial.isEmpty() ? QString() : QStringLiteral("，序列号 ") + serial);
    }
    label->setText(label->fontMetrics().elidedText(shown, Qt::ElideMiddle, label->width()));
    label->setToolTip(tip);
    if (QWidget* list = Control(kPortList))
        list->setToolTip(tip);
}
