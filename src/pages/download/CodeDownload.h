// The code download page (tab "代码下载"): loads a DSP boot stream into the camera and
// doubles as a raw serial terminal on the shared port.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <memory>

#include "camera/MorvenMsgHandle.h"
#include "jobs/DownloadJob.h"
#include "jobs/ReceiveLog.h"
#include "platform/LocaleTextConverter.h"
#include "serial/SerialPortObserver.h"
#include "toolkit/Dialog.h"
#include "toolkit/RememberedValues.h"

class IConsole;
class QValidator;

class CCodeDownload : public toolkit::Dialog, public ISerialPortObserver {
public:
    // The receive box takes what arrived at most this often, whatever the block rate, and at
    // once after a quiet spell: each update costs a layout and a paint, so a block-per-update
    // view spends its time on the updates rather than on the text.
    static constexpr int kShowIntervalMs = 40;

    explicit CCodeDownload(IConsole& console);

    // --- observer: OnReceive runs on the port's worker thread -----------------------------
    void OnReceive(CAsyncSerialPort* port, const uint8_t* data, size_t length) override;

protected:
    void OnInitDialog() override;

private:
    static constexpr const char* kRunName = "代码下载";
    void OnDownloadToMemory();
    void OnSendText();
    void OnSendHexToggled();
    void OnReceiveHexToggled();
    // Received text may be of any script: the faces it needs load when the text form is
    // chosen (or was at start, once the page is up), not while the first text pours in.
    void LoadTextFaces();
    void OnClearReceived();
    void OnBaudSelected();
    void OnParitySelected();

    CReceiveLog::Form ShownForm() const;
    // A worker asked for the view: now, or when kShowIntervalMs have passed since the last update.
    void ScheduleShow();
    // Brings the receive box up to date with the log: only what is new, or everything
    // after a toggle or "清空".
    void ShowReceived();
    void ShowAllReceived();

    std::unique_ptr<CMorvenMsgHandle> m_pMsgHandle = std::make_unique<CMorvenMsgHandle>();
    std::unique_ptr<CDownloadJob> m_pDownload;
    IConsole& m_console;
    // The send box's upper-case style, kept while HEX is off so it can be put back.
    QValidator* m_pUpperCase = nullptr;
    // "发送"'s conversion to the locale's charset, open for the page's life.
    platform::LocaleTextConverter m_encoder{platform::LocaleTextConverter::Direction::ToLocale};

    CReceiveLog m_receiveLog;
    CReceiveLog::Cursor m_shownCursor;
    // "串口接收" as the worker reads it.
    std::atomic<bool> m_collecting{true};
    bool m_textFacesLoaded = false;
    // Set by the worker when it has asked the user-interface thread to show new text; one
    // request covers every block that arrives until the view has read the log.
    std::atomic<bool> m_showPending{false};
    toolkit::RememberedValues m_remembered{*this, "terminal"};
    QTimer m_showTimer;
    QElapsedTimer m_sinceShown;
};
