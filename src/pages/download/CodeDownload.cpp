#include "pages/download/CodeDownload.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>

#include "camera/CameraConversation.h"
#include "camera/Console.h"
#include "jobs/TerminalSend.h"
#include "pages/ActionOutcome.h"
#include "pages/FailureBox.h"
#include "pages/LineLoss.h"
#include "resources/Dialog135CodeDownloadIds.h"
#include "resources/ResourceIds.h"
#include "serial/AsyncSerialPort.h"
#include "toolkit/DialogFont.h"

namespace {

using namespace resources::code_download;

constexpr uint32_t kBaudRates[] = {4800, 9600, 19200, 38400, 57600, 115200};
// Must keep the order of the names added to the parity list in OnInitDialog: none, even, odd.
constexpr SerialParity kParities[] = {ParityNone, ParityEven, ParityOdd};

// The length is passed along, so a zero byte inside the text does not cut it short.
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CCodeDownload::CCodeDownload(IConsole& console) : Dialog(resources::kCodeDownloadDialog), m_console(console)
{
    OnClicked(kDownloadToMemoryButton, CameraAction([this] { OnDownloadToMemory(); }));
    OnClicked(kSendButton, CameraAction([this] { OnSendText(); }));
    OnClicked(kStopButton, [] { CCameraConversation::RequestStop(); });
    OnClicked(kSendHexCheck, [this] { OnSendHexToggled(); });
    OnClicked(kReceiveHexCheck, [this] { OnReceiveHexToggled(); });
    OnClicked(kClearButton, [this] { OnClearReceived(); });
    OnSelectionChanged(kBaudList, [this] { OnBaudSelected(); });
    OnSelectionChanged(kParityList, [this] { OnParitySelected(); });
    OnCheckChanged(kReceiveCheck, [this](bool checked) { m_collecting = checked; });
    m_showTimer.setSingleShot(true);
    QObject::connect(&m_showTimer, &QTimer::timeout, this, [this] { ShowReceived(); });
}

void CCodeDownload::OnInitDialog()
{
    for (const char* parity : {"无校验", "偶校验", "奇校验"})
        ComboAdd(kParityList, parity);
    ComboSelect(kParityList, 0);
    for (const uint32_t baud : kBaudRates)
        ComboAdd(kBaudList, std::to_string(baud));
    ComboSelect(kBaudList, 4);
    for (const int id : {kAutoBaudCheck, kReceiveHexCheck, kReceiveCheck, kSendHexCheck})
        SetCheck(id, true);
    ProgressSetRange(kProgressBar, 0, 100);
    ProgressSetStep(kProgressBar, 10);
    ProgressSetPos(kProgressBar, 0);

    if (auto* send = ControlAs<QLineEdit>(kSendBox))
        m_pUpperCase = send->findChild<QValidator*>();
    if (auto* box = ControlAs<QPlainTextEdit>(kReceiveBox))
        box->document()->setUndoRedoEnabled(false);  // a log has nothing to undo, and it would keep every byte
    // The HEX choice first: it decides whether the send text is upper-cased.
    m_remembered.Check(kSendHexCheck, "send_hex");
    m_remembered.Check(kReceiveHexCheck, "receive_hex");
    OnSendHexToggled();
    m_remembered.Edit(kSendBox, "send_text");
    if (!IsChecked(kReceiveHexCheck))
        QTimer::singleShot(0, this, [this] { LoadTextFaces(); });

    // Below the download's own button, where the template leaves room.
    AddControl({kStopButton, resources::ControlKind::PushButton, "停止", 25, 172, 50, 14, resources::kDisabled});

    m_console.SharedPort().AddObserver(this);
    ShowAllReceived();
    m_pMsgHandle->Attach(&m_console, &m_console.SharedPort());

    m_pDownload = std::make_unique<CDownloadJob>(m_console, *m_pMsgHandle);
    m_pDownload->SetCallbacks({
        [this](bool busy) {
            Enable(kDownloadToMemoryButton, !busy);
            Enable(kStopButton, busy);
        },
        [this](int maximum) { ProgressSetRange(kProgressBar, 0, maximum); },
        [this](int position) { ProgressSetPos(kProgressBar, position); },
        [] { return CCameraConversation::StopRequested(); },
        FailureBox(),
    });
}

void CCodeDownload::OnDownloadToMemory()
{
    CDownloadJob::Result result;
    if (!RunWatchingTheLine(m_console, kRunName,
                            [&] { result = m_pDownload->DownloadToMemory(&CDownloadJob::ChooseLoaderFile); }))
        return;
    switch (result.outcome) {
    case CDownloadJob::Outcome::PortClosed: return;
    case CDownloadJob::Outcome::NoAnswer: m_console.ReportAction(kRunName, "DSP 无响应"); return;
    case CDownloadJob::Outcome::Cancelled: m_console.ReportAction(kRunName, "已取消"); return;
    case CDownloadJob::Outcome::Stopped:
        m_console.ReportAction(
            kRunName,
            outcome::StoppedAt(result.writes, static_cast<long>(result.bytes / CDownloadJob::kBlockSize + 1)));
        return;
    case CDownloadJob::Outcome::Sent:
        m_console.ReportAction(kRunName, std::to_string(result.bytes) + " 字节，" + std::to_string(result.writes) +
                                             " 块，" + outcome::kDone);
        return;
    }
}

void CCodeDownload::OnSendText()
{
    if (const auto written =
            SendTerminalText(m_console, Text(kSendBox), IsChecked(kSendHexCheck), m_encoder, FailureBox()))
        m_console.ReportAction("串口发送", std::to_string(*written) + " 字节");
}

void CCodeDownload::OnSendHexToggled()
{
    // setValidator does not take ownership, so passing null only detaches the validator and it can
    // be installed again later.
    if (auto* send = ControlAs<QLineEdit>(kSendBox))
        send->setValidator(IsChecked(kSendHexCheck) ? m_pUpperCase : nullptr);
}

void CCodeDownload::OnReceiveHexToggled()
{
    if (!IsChecked(kReceiveHexCheck))
        LoadTextFaces();
    ShowAllReceived();
}

void CCodeDownload::LoadTextFaces()
{
    auto* box = ControlAs<QPlainTextEdit>(kReceiveBox);
    if (m_textFacesLoaded || !box)
        return;
    m_textFacesLoaded = true;
    toolkit::LoadFallbackFaces(box->font());
}

void CCodeDownload::OnClearReceived()
{
    m_receiveLog.Clear();
    ShowAllReceived();
}

void CCodeDownload::OnBaudSelected()
{
    // The range check also covers an index of -1, when nothing is selected.
    const int index = ComboSelection(kBaudList);
    if (index >= 0 && index < static_cast<int>(std::size(kBaudRates)))
        m_pDownload->SetDownloadBaud(kBaudRates[index]);
}

void CCodeDownload::OnParitySelected()
{
    const int index = ComboSelection(kParityList);
    if (index >= 0 && index < static_cast<int>(std::size(kParities)))
        m_pDownload->SetDownloadParity(kParities[index]);
}

void CCodeDownload::OnReceive(CAsyncSerialPort*, const uint8_t* data, size_t length)
{
    if (!m_collecting)
        return;
    m_receiveLog.Append(data, length);
    // Never waits for the user-interface thread: the view catches up on its next turn.
    if (!m_showPending.exchange(true))
        QMetaObject::invokeMethod(
            this, [this] { ScheduleShow(); }, Qt::QueuedConnection);
}

CReceiveLog::Form CCodeDownload::ShownForm() const
{
    return IsChecked(kReceiveHexCheck) ? CReceiveLog::Form::Hex : CReceiveLog::Form::Text;
}

// Runs on the user-interface thread. If the last update was 15 ms ago, the timer starts with 40 -
// 15 = 25 ms; a timer already running will pick up the new bytes too.
void CCodeDownload::ScheduleShow()
{
    if (m_showTimer.isActive())
        return;
    // Before the first update the clock is not valid, which counts as a full interval, so the text
    // is shown at once.
    const qint64 since = m_sinceShown.isValid() ? m_sinceShown.elapsed() : kShowIntervalMs;
    if (since >= kShowIntervalMs)
        ShowReceived();
    else
        m_showTimer.start(static_cast<int>(kShowIntervalMs - since));
}

void CCodeDownload::ShowReceived()
{
    // Cleared before the log is read, so a block arriving after the read queues a new request.
    // Clearing it afterwards could swallow that request; this order costs at most one empty
    // update.
    m_showPending = false;
    m_sinceShown.start();
    auto* box = ControlAs<QPlainTextEdit>(kReceiveBox);
    if (!box)
        return;
    const CReceiveLog::Change change = m_receiveLog.Read(ShownForm(), m_shownCursor);
    if (change.Empty())
        return;
    if (change.reset) {
        box->setPlainText(FromUtf8(change.append));
    } else {
        // One edit: the document lays out and signals once for both ends.
        QTextDocument* document = box->document();
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        // The cursor starts at position 0 and selects up to the first line that stays: with
        // removeLines 3, blocks 0 to 2 go. If no such block exists the whole text is selected,
        // less the document's final separator, which characterCount includes. insertText then
        // replaces the selection with the new beginning.
        if (change.removeLines > 0) {
            const QTextBlock kept = document->findBlockByNumber(static_cast<int>(change.removeLines));
            cursor.setPosition(kept.isValid() ? kept.position() : document->characterCount() - 1,
                               QTextCursor::KeepAnchor);
            cursor.insertText(FromUtf8(change.prepend));
        }
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(FromUtf8(change.append));
        cursor.endEditBlock();
    }
    // Each update that changes the text scrolls to the newest line, even if the user had scrolled
    // up.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

void CCodeDownload::ShowAllReceived()
{
    // An empty cursor makes the next read start over instead of continuing from what the box
    // shows. The call is direct, so it does not wait for the interval.
    m_shownCursor = {};
    ShowReceived();
}
