// The code download page in the real console window on the offscreen platform: the port
// panel opened on a pty whose far end plays the DSP's boot loader or the camera's terminal
// (the download against camsim's boot loader: CodeDownloadOnCamsimTest.cpp).
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

#include "app/MorvenConsoleDlg.h"
#include "gui/GuiSupport.h"
#include "jobs/TerminalSend.h"
#include "pages/download/CodeDownload.h"
#include "platform/MessagePump.h"
#include "resources/Dialog102ConsoleIds.h"
#include "resources/Dialog135CodeDownloadIds.h"
#include "support/ReceiveCounter.h"
#include "support/Utf8Locale.h"
#include "toolkit/MessagePump.h"
#include "unit/jobs/download/DownloadLine.h"

namespace {

using gui_test::Choose;
using gui_test::WaitUntil;

namespace page = resources::code_download;
namespace panel = resources::console;

// Position in the panel's baud list. It must name the same rate as kPanelBaud, which is compared
// with the port's real speed.
constexpr int kPanelBaudIndex = 3;  // 19200
constexpr uint32_t kPanelBaud = 19200;
using enum CMorvenConsoleDlg::Tab;
// Used just for the name of the link that presents the pty as a port, COM7.
constexpr int kPortNumber = 7;
constexpr int kWaitMs = 20000;
// The reply to the 0x40 handshake byte with which the download goes ahead; a far end given no
// answer stays silent.
const Bytes kGoodAnswer = {0xBF, 0x12, 0x34, 0x00};

class CodeDownloadPage : public testing::Test {
protected:
    // m_cwd is built from a folder inside m_temp, which works because m_temp is declared before
    // it.
    CodeDownloadPage() : m_cwd(m_temp.Make("work"))
    {
        platform::InstallPrompter(&m_prompter);
        toolkit::InstallQtMessagePump();
    }
    ~CodeDownloadPage() override
    {
        // The console goes first, while the prompter, pump, counter and pty it may still use
        // exist. The two global hooks are cleared after it, since one of them points at a member
        // of this object.
        m_console.reset();
        platform::InstallMessagePump({});
        platform::InstallPrompter(nullptr);
    }

    // The console on the ports of `portDir` alone; the panel opens the first at 19200 and the
    // code download tab is shown.
    void StartConsole(const std::string& portDir)
    {
        // Set before the console is built, and held in a member so that it lasts as long as the
        // fixture.
        m_portFolderEnv.emplace("MORVEN_PORT_DIR", portDir);
        const std::string empty = m_temp.Make("empty");
        // The first two folders are empty, so ports of the machine running the test cannot appear
        // in the list and index 0 below is the one in portDir.
        m_console = std::make_unique<CMorvenConsoleDlg>(platform::PortDirectory(empty, empty, portDir));
        // Joined before the port is opened, so the count misses no bytes.
        m_console->SharedPort().AddObserver(&m_counter);
        m_console->Create();
        m_console->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_console.get()));
        Choose(*m_console, panel::kPortList, 0);
        Choose(*m_console, panel::kBaudList, kPanelBaudIndex);
        gui_test::Click(*m_console, panel::kOpenButton);
        ASSERT_TRUE(m_console->PortOpen());
        m_console->TabSheet().Bar().setCurrentIndex(kDownloadTab);
        // The cast gives null if the tab holds another page, which the next assertion catches. An
        // assertion in this helper returns from the helper alone.
        m_page = dynamic_cast<CCodeDownload*>(m_console->TabSheet().Page(kDownloadTab));
        ASSERT_NE(m_page, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return m_page->isVisible(); }));
    }
    // A pty of the test's own as the only port, its far end played by m_far.
    void StartOnPty()
    {
        const std::string portDir = m_temp.Make("ports");
        // The console finds ports by file name, so a link called COM7 to the pty's slave side
        // makes the pty look like a port.
        ASSERT_EQ(::symlink(m_pty.SlavePath().c_str(), (portDir + "/COM" + std::to_string(kPortNumber)).c_str()), 0);
        // The far end is in place before the console opens the port. It works on m_pty, which is
        // declared earlier and so outlives it.
        m_far.emplace(m_pty);
        StartConsole(portDir);
    }

    CCodeDownload& Page() { return *m_page; }
    QPlainTextEdit* ReceiveBox() { return Page().ControlAs<QPlainTextEdit>(page::kReceiveBox); }
    QString Shown() { return ReceiveBox()->toPlainText(); }
    void Click(int id) { gui_test::Click(Page(), id); }
    // Bytes from the camera; returns once the port has handed them to its observers.
    void Receive(const Bytes& bytes)
    {
        const size_t target = m_counter.m_bytes + bytes.size();
        m_pty.Send(bytes);
        ASSERT_TRUE(WaitUntil([&] { return m_counter.m_bytes >= target; }, kWaitMs));
    }
    bool WaitShown(const QString& text)
    {
        return WaitUntil([&] { return Shown() == text; }, kWaitMs);
    }
    // The view past the log's bound: the newest whole lines of `history`, behind one marker.
    void ExpectNewestLinesBehindOneMarker(const std::string& history)
    {
        const std::string marker = CReceiveLog::kDroppedMarker;
        const std::string shown = Shown().toStdString();
        ASSERT_EQ(shown.rfind(marker, 0), 0u) << "nothing was dropped";
        const std::string kept = shown.substr(marker.size());
        EXPECT_LE(kept.size(), CReceiveLog::kDefaultLimit);
        ASSERT_LT(kept.size(), history.size());
        EXPECT_EQ(history.substr(history.size() - kept.size()), kept);
        EXPECT_EQ(history[history.size() - kept.size() - 1], '\n');
        EXPECT_EQ(Shown().count(QString::fromStdString(marker).trimmed()), 1);
    }
    // The button is back and the port runs at the panel's settings again.
    void ExpectPanelPortRestored()
    {
        EXPECT_TRUE(Page().IsEnabled(page::kDownloadToMemoryButton));
        EXPECT_TRUE(m_console->PortOpen());
        ASSERT_TRUE(m_console->SharedPort().IsOpen());
        EXPECT_EQ(gui_test::LineBaud(m_console->SharedPort()), kPanelBaud);
    }

    // Members are destroyed in reverse order, so the port's far end goes before its pty and the
    // temporary folder outlasts the working directory set inside it.
    ScopedLocale m_locale{kUtf8Locale};
    TempFolder m_temp{"morven-gui"};
    ScopedCurrentDirectory m_cwd;
    std::optional<gui_test::ScopedEnv> m_portFolderEnv;
    RecordingPrompter m_prompter;
    PtyPair m_pty;
    std::optional<BootLoaderEnd> m_far;
    ReceiveCounter m_counter;
    std::unique_ptr<CMorvenConsoleDlg> m_console;
    // Owned by the console's tab sheet and not by the fixture, so it is dangling once m_console is
    // reset.
    CCodeDownload* m_page = nullptr;
};

TEST_F(CodeDownloadPage, InitialState)
{
    StartOnPty();
    // The lists show fixed settings for the download, 57600 without parity, and cannot be changed.
    EXPECT_FALSE(Page().IsEnabled(page::kBaudList));
    EXPECT_FALSE(Page().IsEnabled(page::kParityList));
    EXPECT_EQ(Page().Text(page::kBaudList), "57600");
    EXPECT_EQ(Page().Text(page::kParityList), "无校验");
    EXPECT_FALSE(Page().IsEnabled(page::kAutoBaudCheck));
    EXPECT_TRUE(Page().IsChecked(page::kAutoBaudCheck));
    EXPECT_FALSE(Page().IsEnabled(page::kDownloadToFlashButton));
    for (const int id : {page::kSendHexCheck, page::kReceiveHexCheck, page::kReceiveCheck})
        EXPECT_TRUE(Page().IsChecked(id)) << id;
    auto* bar = Page().ControlAs<QProgressBar>(page::kProgressBar);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(CodeDownloadPage, CancelLeavesThePanelPortAndTheButtonEnabled)
{
    StartOnPty();
    m_far->SetAnswer(kGoodAnswer);
    bool enabledWhileChoosing = true;
    m_prompter.m_onChoose = [&] { enabledWhileChoosing = Page().IsEnabled(page::kDownloadToMemoryButton); };

    Click(page::kDownloadToMemoryButton);

    EXPECT_EQ(m_prompter.m_filters, std::vector<std::string>{"LDR文件 (*.ldr)|*.ldr|All Files (*.*)|*.*||"});
    EXPECT_FALSE(enabledWhileChoosing);
    EXPECT_TRUE(m_prompter.m_messages.empty());
    gui_test::Spin(300);
    EXPECT_EQ(m_far->Received(), Bytes{}) << "no handshake without a file";
    ExpectPanelPortRestored();
}

TEST_F(CodeDownloadPage, AfterADownloadTheNextActionFindsThePanelPort)
{
    StartOnPty();
    const TempFile file(8192);
    m_far->SetAnswer(kGoodAnswer);
    m_prompter.m_answer = file.Path();
    // The loader gives up soon after its handshake: the file is chosen before, the stream
    // follows the handshake at once.
    std::optional<Bytes> receivedWhileChoosing;
    uint32_t baudWhileChoosing = 0;
    m_prompter.m_onChoose = [&] {
        gui_test::Spin(100);
        receivedWhileChoosing = m_far->Received();
        baudWhileChoosing = gui_test::LineBaud(m_console->SharedPort());
    };

    Click(page::kDownloadToMemoryButton);

    EXPECT_EQ(receivedWhileChoosing, Bytes{});
    EXPECT_EQ(baudWhileChoosing, kPanelBaud);
    auto* bar = Page().ControlAs<QProgressBar>(page::kProgressBar);
    EXPECT_EQ(bar->maximum(), 30);
    EXPECT_EQ(bar->value(), 30);
    Bytes expected{0x40};
    expected.insert(expected.end(), file.Content().begin(), file.Content().end());
    EXPECT_EQ(m_far->ReceivedAtLeast(expected.size()), expected);
    ExpectPanelPortRestored();

    // Closed behind the page's back, the port is reopened by EnsurePortOpen at the panel's settings.
    m_console->SharedPort().Close();
    Click(page::kSendHexCheck);
    Page().SetText(page::kSendBox, "AB");
    Click(page::kSendButton);
    expected.insert(expected.end(), {0x41, 0x42, 0x00});
    EXPECT_EQ(m_far->ReceivedAtLeast(expected.size()), expected);
    ExpectPanelPortRestored();
}

TEST_F(CodeDownloadPage, SilentDspIsReportedAndThePanelPortComesBack)
{
    StartOnPty();
    const TempFile file(100);
    m_prompter.m_answer = file.Path();

    Click(page::kDownloadToMemoryButton);

    EXPECT_EQ(m_prompter.m_messages, std::vector<std::string>{"DSP 没有响应波特率自适应命令！"});
    EXPECT_EQ(m_prompter.m_filters.size(), 1u);
    EXPECT_EQ(m_far->Received(), Bytes{0x40});
    ExpectPanelPortRestored();
}

TEST_F(CodeDownloadPage, UnreadableFileIsReportedAndThePanelPortComesBack)
{
    StartOnPty();
    m_far->SetAnswer(kGoodAnswer);
    m_prompter.m_answer = m_temp.Path() + "/missing.ldr";

    Click(page::kDownloadToMemoryButton);

    ASSERT_EQ(m_prompter.m_messages.size(), 1u);
    EXPECT_NE(m_prompter.m_messages[0].find("missing.ldr"), std::string::npos) << m_prompter.m_messages[0];
    gui_test::Spin(300);
    EXPECT_EQ(m_far->Received(), Bytes{}) << "no handshake for a file that cannot be read";
    ExpectPanelPortRestored();
}

TEST_F(CodeDownloadPage, SendInTextAndHexMode)
{
    StartOnPty();
    auto* send = Page().ControlAs<QLineEdit>(page::kSendBox);
    // Typed as key events, so the edit's own handling of each character takes part.
    QTest::keyClicks(send, "5a a5");
    EXPECT_EQ(send->text(), "5A A5");  // upper case while HEX is checked
    Click(page::kSendButton);
    // Two bytes: the space between the pairs is not sent.
    EXPECT_EQ(m_far->ReceivedAtLeast(2), (Bytes{0x5A, 0xA5}));

    Click(page::kSendHexCheck);
    send->clear();
    QTest::keyClicks(send, "ab");
    EXPECT_EQ(send->text(), "ab");
    Click(page::kSendButton);
    // The first two bytes are from the hex send; "ab" in text mode adds 0x61, 0x62 and the closing
    // zero.
    EXPECT_EQ(m_far->ReceivedAtLeast(5), (Bytes{0x5A, 0xA5, 0x61, 0x62, 0x00}));

    Click(page::kSendHexCheck);
    QTest::keyClicks(send, "c");
    // The "ab" left over from text mode has become upper case as well, not just the newly typed
    // letter.
    EXPECT_EQ(send->text(), "ABC");
}

TEST_F(CodeDownloadPage, ReceivedBytesShowInHex)
{
    StartOnPty();
    Receive({0x0A, 0xFF});
    // Each byte is two digits and a space, the last one included. The 0x0A is shown as digits and
    // does not break the line.
    EXPECT_TRUE(WaitShown("0A FF ")) << Shown().toStdString();
}

TEST_F(CodeDownloadPage, ToggleShowsTheWholeHistoryInTheOtherForm)
{
    StartOnPty();
    Receive({'A', 'B'});
    Receive({'C'});
    ASSERT_TRUE(WaitShown("41 42 43 ")) << Shown().toStdString();

    Click(page::kReceiveHexCheck);
    // Read without waiting: the toggle redraws the view before the click returns.
    EXPECT_EQ(Shown(), "ABC");
    Receive({'D'});
    EXPECT_TRUE(WaitShown("ABCD")) << Shown().toStdString();

    Click(page::kReceiveHexCheck);
    EXPECT_EQ(Shown(), "41 42 43 44 ");
}

TEST_F(CodeDownloadPage, UncheckedReceiveCollectsNothingInEitherForm)
{
    StartOnPty();
    Receive({0x01});
    ASSERT_TRUE(WaitShown("01 "));

    Click(page::kReceiveCheck);
    Receive({0x02, 0x03});
    // That nothing appears cannot be waited for, so the events run for a while to give a wrong
    // update time to show.
    gui_test::Spin(200);
    EXPECT_EQ(Shown(), "01 ");

    Click(page::kReceiveCheck);
    Receive({0x04});
    EXPECT_TRUE(WaitShown("01 04 ")) << Shown().toStdString();
    // The other form is drawn from the stored history, so bytes 02 and 03 would appear here had
    // they been kept but hidden.
    Click(page::kReceiveHexCheck);
    EXPECT_EQ(Shown(), "\x01\x04");
}

TEST_F(CodeDownloadPage, ClearEmptiesBothForms)
{
    StartOnPty();
    Receive({'x', 'y'});
    ASSERT_TRUE(WaitShown("78 79 "));

    Click(page::kClearButton);
    EXPECT_EQ(Shown(), "");
    // Switching form redraws from the log, which shows that the log was emptied and not just the
    // view.
    Click(page::kReceiveHexCheck);
    EXPECT_EQ(Shown(), "");
    Receive({'z'});
    EXPECT_TRUE(WaitShown("z")) << Shown().toStdString();
}

// Many blocks while the view appends: what it shows is exactly the history, line by line.
TEST_F(CodeDownloadPage, AppendedViewMatchesTheWholeHistory)
{
    StartOnPty();
    QString expected;
    size_t received = 0;
    for (int block = 0; block < 20; ++block) {
        // Sizes grow from 1000 to 1703 bytes in steps of 37, so the blocks end at varying places
        // within a line.
        Bytes bytes(1000 + static_cast<size_t>(block) * 37);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 13 + static_cast<size_t>(block));
        Receive(bytes);
        for (const uint8_t b : bytes) {
            expected += QString::asprintf("%02X ", b);
            // Counted over the whole stream and not per block: a line begun by one block is filled
            // up by the next.
            if (++received % CReceiveLog::kHexBytesPerLine == 0)
                expected += '\n';
        }
    }
    EXPECT_TRUE(WaitShown(expected));
}

// A session longer than the log keeps: the view drops its oldest lines behind the marker as
// the log does, and what it shows is always the newest part of the history.
TEST_F(CodeDownloadPage, LongSessionKeepsTheNewestLinesBehindTheMarker)
{
    StartOnPty();
    std::string history;
    size_t received = 0;
    // 256 blocks of 4096 are 1,048,576 bytes, over three million characters in hex.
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
        // The search starts at the last character but one, so a line break that ends the history
        // is passed over and the one before it is found.
        const std::string lastLine = history.substr(history.rfind('\n', history.size() - 2) + 1);
        // Waiting after each block lets the view drop lines many times during the session, not
        // once at the end.
        ASSERT_TRUE(WaitUntil([&] { return Shown().toStdString().ends_with(lastLine); }, kWaitMs)) << "block " << block;
    }
    ExpectNewestLinesBehindOneMarker(history);
}

// Blocks as the worker hands them out, faster than the view updates.
void DeliverBlocks(CCodeDownload& page, const Bytes& bytes, size_t blockSize)
{
    // The last block takes what is left: 3000 bytes in sevens are 428 full blocks and one of 4.
    for (size_t pos = 0; pos < bytes.size(); pos += blockSize)
        page.OnReceive(nullptr, bytes.data() + pos, std::min(blockSize, bytes.size() - pos));
}

std::string HexHistory(const Bytes& bytes)
{
    std::string history;
    for (size_t i = 0; i < bytes.size(); ++i) {
        AppendHexText(history, &bytes[i], 1);
        // A break follows each full line, even when no byte comes after it, as the view does.
        if ((i + 1) % CReceiveLog::kHexBytesPerLine == 0)
            history += '\n';
    }
    return history;
}

// However many blocks came since the last update, the view takes them in one edit.
TEST_F(CodeDownloadPage, BlocksBetweenTwoUpdatesAreShownInOneInsert)
{
    StartOnPty();
    // Two intervals of idling let any pending update finish and the interval run out before edits
    // are counted.
    gui_test::Spin(2 * CCodeDownload::kShowIntervalMs);
    int edits = 0;
    // Qt emits this signal for each change to the document, so the count is the number of edits
    // and not of blocks.
    QObject::connect(ReceiveBox()->document(), &QTextDocument::contentsChange, [&] { ++edits; });
    Bytes bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);

    std::thread worker([&] { DeliverBlocks(Page(), bytes, 7); });
    // Joining at once blocks the GUI thread, so no update can run until all 429 blocks are in.
    // That is what makes exactly one edit the right number.
    worker.join();

    EXPECT_TRUE(WaitShown(QString::fromStdString(HexHistory(bytes))));
    EXPECT_EQ(edits, 1);
}

// Blocks that trickle in faster than the view's interval: the view updates at most once an
// interval (and at once for the first), and still shows every byte in order.
TEST_F(CodeDownloadPage, TricklingBlocksUpdateTheViewOncePerInterval)
{
    StartOnPty();
    gui_test::Spin(2 * CCodeDownload::kShowIntervalMs);
    int edits = 0;
    QObject::connect(ReceiveBox()->document(), &QTextDocument::contentsChange, [&] { ++edits; });
    // A whole number of sevens, so the fixed length passed below does not run past the end.
    Bytes bytes(7 * 150);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 5 + 3);
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> delivered{false};
    std::thread worker([&] {
        for (size_t pos = 0; pos < bytes.size(); pos += 7) {
            Page().OnReceive(nullptr, bytes.data() + pos, 7);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        delivered = true;
    });
    // Events run while the worker is still sending, unlike in the test above, so updates fall
    // between blocks.
    const bool done = WaitUntil([&] { return delivered.load(); }, kWaitMs);
    // Joined before the assertion: returning with a thread still joinable would terminate the
    // program.
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(WaitShown(QString::fromStdString(HexHistory(bytes))));
    // One edit per full interval, plus one for the immediate first update and one for the
    // remainder. If three and a half intervals have passed, up to 5 edits are allowed.
    EXPECT_LE(edits, 2 + clock.elapsed() / CCodeDownload::kShowIntervalMs) << "in " << clock.elapsed() << " ms";
}

// Small blocks while the view updates on its own time, past the log's bound: every byte in
// order up to the newest, behind one marker.
TEST_F(CodeDownloadPage, ManySmallBlocksKeepTheirOrderBehindTheMarker)
{
    StartOnPty();
    // 900,000 bytes make 2.7 million characters of hex before line breaks, delivered in 14,755
    // blocks.
    Bytes bytes(900'000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i + i / 4093);
    const std::string history = HexHistory(bytes);
    std::atomic<bool> delivered{false};
    std::thread worker([&] {
        DeliverBlocks(Page(), bytes, 61);
        delivered = true;
    });
    // Waits with events running, so the view updates and drops lines while blocks still arrive.
    const bool done = WaitUntil([&] { return delivered.load(); }, kWaitMs);
    worker.join();
    ASSERT_TRUE(done);
    const std::string lastLine = history.substr(history.rfind('\n', history.size() - 2) + 1);
    ASSERT_TRUE(WaitUntil([&] { return Shown().toStdString().ends_with(lastLine); }, kWaitMs));
    ExpectNewestLinesBehindOneMarker(history);
}

}  // namespace
