// The code download page in a window of its own whose console stand-in keeps the panel's
// settings, on a pty line with the DSP's boot loader at the far end; offscreen.
#include "pages/download/CodeDownload.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <clocale>
#include <memory>
#include <gtest/gtest.h>

#include "jobs/TerminalSend.h"
#include "platform/MessagePump.h"
#include "toolkit/MessagePump.h"
#include "unit/jobs/download/DownloadLine.h"

namespace {

constexpr int kPortNumber = 202;
const Bytes kGoodAnswer = {0xBF, 0x12, 0x34, 0x00};

// One application for the whole run, gone before the exit handlers run.
class QtApplication : public testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[19] = "download_gui_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] testing::Environment* const g_qtApplication = testing::AddGlobalTestEnvironment(new QtApplication);

// Counts what the shared port delivered, so a test knows a block has been handed out.
class ReceiveCounter : public ISerialPortObserver {
public:
    void OnOpen(CAsyncSerialPort*) override {}
    void OnClose(CAsyncSerialPort*) override {}
    void OnSend(CAsyncSerialPort*, const uint8_t*, size_t) override {}
    void OnReceive(CAsyncSerialPort*, const uint8_t*, size_t length) override { m_bytes += length; }
    void OnError(CAsyncSerialPort*, const std::string&) override {}

    std::atomic<size_t> m_bytes{0};
};

// The console window's part: hosts the page and keeps the panel's port and settings.
class PanelHost : public QWidget, public IConsole {
public:
    PanelHost()
    {
        m_page.Create(this);
        m_port.AddObserver(&m_counter);
        resize(m_page.size());
    }
    bool EnsurePortOpen() override { return m_panel.EnsurePortOpen(); }
    CAsyncSerialPort& SharedPort() override { return m_port; }
    bool PortOpen() const override { return m_panel.PortOpen(); }
    int PortNumber() const override { return kPortNumber; }

    // Declared first, destroyed last: the port stops its worker before the page goes.
    CCodeDownload m_page;
    CAsyncSerialPort m_port;
    PanelConsole m_panel{m_port, kPortNumber};
    ReceiveCounter m_counter;
};

template <class Predicate>
bool WaitFor(Predicate done, int limitMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

class CodeDownloadPage : public testing::Test {
protected:
    CodeDownloadPage()
    {
        m_savedLocale = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "C.UTF-8");
        platform::InstallPrompter(&m_prompter);
        toolkit::InstallQtMessagePump();
        m_host.show();
        m_host.m_panel.m_panelOpen = true;
        m_host.m_port.Open(kPortNumber, PanelConsole::kPanelBaud, ParityNone, 8, StopBitsOne, FlowNone);
    }
    ~CodeDownloadPage() override
    {
        m_host.m_port.Close();
        platform::InstallMessagePump({});
        platform::InstallPrompter(nullptr);
        std::setlocale(LC_ALL, m_savedLocale.c_str());
    }

    CCodeDownload& Page() { return m_host.m_page; }
    QPlainTextEdit* ReceiveBox() { return Page().ControlAs<QPlainTextEdit>(CCodeDownload::kReceiveBox); }
    QString Shown() { return ReceiveBox()->toPlainText(); }
    void Click(int id) { QTest::mouseClick(Page().Control(id), Qt::LeftButton); }
    // Bytes from the camera; returns once the port has handed them to its observers.
    void Receive(const Bytes& bytes)
    {
        const size_t target = m_host.m_counter.m_bytes + bytes.size();
        m_link.m_pty.Send(bytes);
        ASSERT_TRUE(WaitFor([&] { return m_host.m_counter.m_bytes >= target; }));
    }
    void ExpectPanelPortRestored()
    {
        EXPECT_TRUE(Page().IsEnabled(CCodeDownload::kDownloadToMemoryButton));
        EXPECT_TRUE(m_host.m_port.IsOpen());
        EXPECT_EQ(m_host.m_port.LineFields().ospeed, static_cast<uint32_t>(PanelConsole::kPanelBaud));
    }

    std::string m_savedLocale;
    LinkedPty m_link{kPortNumber};
    RecordingPrompter m_prompter;
    PanelHost m_host;
    BootLoaderEnd m_far{m_link.m_pty};
};

TEST_F(CodeDownloadPage, InitialState)
{
    EXPECT_FALSE(Page().IsEnabled(CCodeDownload::kBaudList));
    EXPECT_FALSE(Page().IsEnabled(CCodeDownload::kParityList));
    EXPECT_EQ(Page().Text(CCodeDownload::kBaudList), "57600");
    EXPECT_EQ(Page().Text(CCodeDownload::kParityList), "无校验");
    EXPECT_FALSE(Page().IsEnabled(CCodeDownload::kAutoBaudCheck));
    EXPECT_TRUE(Page().IsChecked(CCodeDownload::kAutoBaudCheck));
    EXPECT_FALSE(Page().IsEnabled(CCodeDownload::kDownloadToFlashButton));
    for (const int id : {CCodeDownload::kSendHexCheck, CCodeDownload::kReceiveHexCheck, CCodeDownload::kReceiveCheck})
        EXPECT_TRUE(Page().IsChecked(id)) << id;
    auto* bar = Page().ControlAs<QProgressBar>(CCodeDownload::kProgressBar);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(CodeDownloadPage, CancelLeavesThePanelPortAndTheButtonEnabled)
{
    m_far.SetAnswer(kGoodAnswer);
    bool enabledWhileChoosing = true;
    uint32_t baudWhileChoosing = 0;
    m_prompter.m_onChoose = [&] {
        enabledWhileChoosing = Page().IsEnabled(CCodeDownload::kDownloadToMemoryButton);
        baudWhileChoosing = m_host.m_port.LineFields().ospeed;
    };

    Click(CCodeDownload::kDownloadToMemoryButton);

    EXPECT_EQ(m_prompter.m_filters, std::vector<std::string>{"LDR文件 (*.ldr)|*.ldr|All Files (*.*)|*.*||"});
    EXPECT_FALSE(enabledWhileChoosing);
    EXPECT_EQ(baudWhileChoosing, 57600u);
    EXPECT_TRUE(m_prompter.m_messages.empty());
    EXPECT_EQ(m_far.Received(), Bytes{0x40});
    ExpectPanelPortRestored();
}

TEST_F(CodeDownloadPage, DownloadFillsTheProgressBarAndTheNextActionFindsThePanelPort)
{
    const TempFile file(5000);
    m_far.SetAnswer(kGoodAnswer);
    m_prompter.m_answer = file.Path();

    Click(CCodeDownload::kDownloadToMemoryButton);

    auto* bar = Page().ControlAs<QProgressBar>(CCodeDownload::kProgressBar);
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->value(), 20);
    Bytes expected{0x40};
    expected.insert(expected.end(), file.Content().begin(), file.Content().end());
    EXPECT_EQ(m_far.ReceivedAtLeast(expected.size()), expected);
    ExpectPanelPortRestored();

    // "发送" after the download: EnsurePortOpen finds the port at the panel's settings.
    Page().SetCheck(CCodeDownload::kSendHexCheck, false);
    Page().SetText(CCodeDownload::kSendBox, "AB");
    Click(CCodeDownload::kSendButton);
    expected.insert(expected.end(), {0x41, 0x42, 0x00});
    EXPECT_EQ(m_far.ReceivedAtLeast(expected.size()), expected);
    EXPECT_EQ(m_host.m_port.LineFields().ospeed, static_cast<uint32_t>(PanelConsole::kPanelBaud));
}

TEST_F(CodeDownloadPage, SilentDspIsReportedAndThePanelPortComesBack)
{
    Click(CCodeDownload::kDownloadToMemoryButton);

    EXPECT_EQ(m_prompter.m_messages, std::vector<std::string>{"DSP 没有响应波特率自适应命令！"});
    EXPECT_TRUE(m_prompter.m_filters.empty());
    ExpectPanelPortRestored();
}

TEST_F(CodeDownloadPage, ClosedPanelRefusesTheDownload)
{
    m_host.m_port.Close();
    m_host.m_panel.m_panelOpen = false;

    Click(CCodeDownload::kDownloadToMemoryButton);

    EXPECT_EQ(m_prompter.m_messages, std::vector<std::string>{"请先打开串行口！"});
    EXPECT_TRUE(Page().IsEnabled(CCodeDownload::kDownloadToMemoryButton));
    EXPECT_FALSE(m_host.m_port.IsOpen());
}

TEST_F(CodeDownloadPage, SendInTextAndHexMode)
{
    auto* send = Page().ControlAs<QLineEdit>(CCodeDownload::kSendBox);
    QTest::keyClicks(send, "5a a5");
    EXPECT_EQ(send->text(), "5A A5");  // upper case while HEX is checked
    Click(CCodeDownload::kSendButton);
    EXPECT_EQ(m_far.ReceivedAtLeast(2), (Bytes{0x5A, 0xA5}));

    Click(CCodeDownload::kSendHexCheck);
    send->clear();
    QTest::keyClicks(send, "ab");
    EXPECT_EQ(send->text(), "ab");
    Click(CCodeDownload::kSendButton);
    EXPECT_EQ(m_far.ReceivedAtLeast(5), (Bytes{0x5A, 0xA5, 0x61, 0x62, 0x00}));

    Click(CCodeDownload::kSendHexCheck);
    QTest::keyClicks(send, "c");
    EXPECT_EQ(send->text(), "ABC");
}

TEST_F(CodeDownloadPage, ReceivedBytesShowInHex)
{
    Receive({0x0A, 0xFF});
    EXPECT_TRUE(WaitFor([&] { return Shown() == "0A FF "; })) << Shown().toStdString();
}

TEST_F(CodeDownloadPage, ToggleShowsTheWholeHistoryInTheOtherForm)
{
    Receive({'A', 'B'});
    Receive({'C'});
    ASSERT_TRUE(WaitFor([&] { return Shown() == "41 42 43 "; })) << Shown().toStdString();

    Click(CCodeDownload::kReceiveHexCheck);
    EXPECT_EQ(Shown(), "ABC");
    Receive({'D'});
    EXPECT_TRUE(WaitFor([&] { return Shown() == "ABCD"; })) << Shown().toStdString();

    Click(CCodeDownload::kReceiveHexCheck);
    EXPECT_EQ(Shown(), "41 42 43 44 ");
}

TEST_F(CodeDownloadPage, UncheckedReceiveCollectsNothingInEitherForm)
{
    Receive({0x01});
    ASSERT_TRUE(WaitFor([&] { return Shown() == "01 "; }));

    Click(CCodeDownload::kReceiveCheck);
    Receive({0x02, 0x03});
    QTest::qWait(200);
    EXPECT_EQ(Shown(), "01 ");

    Click(CCodeDownload::kReceiveCheck);
    Receive({0x04});
    EXPECT_TRUE(WaitFor([&] { return Shown() == "01 04 "; })) << Shown().toStdString();
    Click(CCodeDownload::kReceiveHexCheck);
    EXPECT_EQ(Shown(), "\x01\x04");
}

TEST_F(CodeDownloadPage, ClearEmptiesBothForms)
{
    Receive({'x', 'y'});
    ASSERT_TRUE(WaitFor([&] { return Shown() == "78 79 "; }));

    Click(CCodeDownload::kClearButton);
    EXPECT_EQ(Shown(), "");
    Click(CCodeDownload::kReceiveHexCheck);
    EXPECT_EQ(Shown(), "");
    Receive({'z'});
    EXPECT_TRUE(WaitFor([&] { return Shown() == "z"; })) << Shown().toStdString();
}

// Many blocks while the view appends: what it shows is exactly the history, line by line.
TEST_F(CodeDownloadPage, AppendedViewMatchesTheWholeHistory)
{
    Bytes all;
    for (int block = 0; block < 20; ++block) {
        Bytes bytes(1000 + static_cast<size_t>(block) * 37);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 13 + static_cast<size_t>(block));
        Receive(bytes);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    QString expected;
    for (size_t i = 0; i < all.size(); ++i) {
        expected += QString::asprintf("%02X ", all[i]);
        if (i % 16 == 15)
            expected += '\n';
    }
    EXPECT_TRUE(WaitFor([&] { return Shown() == expected; }));
}

// A session longer than the log keeps: the view drops its oldest lines behind the marker as
// the log does, and what it shows is always the newest part of the history.
TEST_F(CodeDownloadPage, LongSessionKeepsTheNewestLinesBehindTheMarker)
{
    const std::string marker = CReceiveLog::kDroppedMarker;
    std::string history;
    size_t received = 0;
    for (int block = 0; block < 256; ++block) {
        Bytes bytes(4096);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i + i / 256 + static_cast<size_t>(block));
        Receive(bytes);
        for (const uint8_t b : bytes) {
            AppendHexText(history, &b, 1);
            if (++received % CReceiveLog::kHexBytesPerLine == 0)
                history += '\n';
        }
        const std::string lastLine = history.substr(history.rfind('\n', history.size() - 2) + 1);
        ASSERT_TRUE(WaitFor([&] { return Shown().toStdString().ends_with(lastLine); })) << "block " << block;
    }
    const std::string shown = Shown().toStdString();
    ASSERT_EQ(shown.rfind(marker, 0), 0u) << "nothing was dropped";
    const std::string kept = shown.substr(marker.size());
    EXPECT_LE(kept.size(), CReceiveLog::kDefaultLimit);
    ASSERT_LT(kept.size(), history.size());
    EXPECT_EQ(history.substr(history.size() - kept.size()), kept);
    EXPECT_EQ(history[history.size() - kept.size() - 1], '\n');
    EXPECT_EQ(ReceiveBox()->document()->toPlainText().count(QString::fromStdString(marker).trimmed()), 1);
}

}  // namespace
