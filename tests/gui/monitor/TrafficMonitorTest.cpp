// "通信记录" in the real console against camsim: what the pages send and receive shows as
// decoded rows with their times; filters, pause, copy and save; the row cap.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "app/TrafficMonitorDlg.h"
#include "decode/TrafficFormat.h"
#include "decode/TrafficRecorder.h"
#include "gui/ConsoleOnCamsim.h"
#include "resources/Dialog129CameraParamsIds.h"
#include "resources/Dialog130CameraControlIds.h"
#include "support/TempFolder.h"

namespace {

using gui_test::ConsoleOnCamsim;
using gui_test::WaitUntil;

using enum CMorvenConsoleDlg::Tab;

// Drives the monitor through the real console: a test starts a tab, opens the monitor, clicks on a
// page and then looks for the resulting rows by name. Rows arrive some time after the click, so
// the tests wait for them through WaitForRow before reading frames by index. Those indexes belong
// to the model behind the window; they equal the view's row numbers only while no filter is set.
class TrafficMonitorTest : public ConsoleOnCamsim {
protected:
    // Opens the monitor as a user does: the window's right-click menu.
    CTrafficMonitorDlg& OpenMonitor()
    {
        for (QAction* action : Console().WindowMenu().actions())
            if (action->text() == QString::fromUtf8("通信记录"))
                action->trigger();
        CTrafficMonitorDlg* monitor = Console().TrafficMonitor();
        EXPECT_NE(monitor, nullptr);
        EXPECT_TRUE(monitor && monitor->isVisible());
        return *monitor;
    }

    CTrafficModel& Rows() { return Console().TrafficRows(); }

    // The first row at or after `from` named `name`, or -1 once the wait ran out.
    int WaitForRow(const std::string& name, int from = 0)
    {
        // The predicate runs again until it succeeds, and it stores the index as it succeeds. The
        // comparison with zero holds for every r, so it only turns the assignment into the true
        // that ends the wait.
        int found = -1;
        WaitUntil([&] {
            for (int r = from; r < Rows().rowCount(); ++r)
                if (Rows().Frame(r).name == name)
                    return (found = r) >= 0;
            return false;
        });
        return found;
    }

    // Takes its rows from the model rather than the view, so a failure message also shows rows
    // that a filter hides.
    std::string AllRows()
    {
        std::string text;
        for (int r = 0; r < Rows().rowCount(); ++r)
            text += TrafficLine(Rows().Frame(r)) + "\n";
        return text;
    }
};

TEST_F(TrafficMonitorTest, ParameterReadShowsTheRequestAndTheDecodedReplyWithIncreasingTimes)
{
    Start(kParamsTab);
    // A fatal assertion inside a helper returns from that helper only, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    CTrafficMonitorDlg& monitor = OpenMonitor();
    // Connected before the click, so that a reset caused by the rows of this read is counted.
    QSignalSpy resets(&Rows(), &QAbstractItemModel::modelReset);

    Click(resources::camera_params::kReadButton);

    const int request = WaitForRow("读取机芯参数");
    // The search begins behind the request, so the row found is a reply that came after it. Had
    // the request been missing, request + 1 would be 0 and the search would cover all rows.
    const int reply = WaitForRow("机芯参数应答", request + 1);
    ASSERT_GE(request, 0) << AllRows();
    ASSERT_GT(reply, request) << AllRows();
    const TrafficFrame& sent = Rows().Frame(request);
    const TrafficFrame& received = Rows().Frame(reply);
    EXPECT_EQ(sent.direction, LineDirection::Sent);
    EXPECT_EQ(TrafficHex(sent), "5A A5 00 02 08 0C FF");
    EXPECT_EQ(received.direction, LineDirection::Received);
    EXPECT_NE(received.fields.find("波特率=9600"), std::string::npos) << received.fields;
    EXPECT_EQ(received.problem, "");
    EXPECT_LT(sent.sinceOpenUs, received.sinceOpenUs);
    EXPECT_EQ(Rows().Frame(0).name, "端口打开") << AllRows();
    EXPECT_EQ(resets.count(), 0) << "rows are appended, never reset";

    // The view shows them, each direction in its own colour.
    QAbstractItemModel* shown = monitor.Table().model();
    // No filter is set, so equal row counts let the model's indexes below serve for the view as
    // well.
    ASSERT_EQ(shown->rowCount(), Rows().rowCount());
    EXPECT_EQ(shown->index(request, CTrafficModel::DirectionColumn).data().toString(), QString::fromUtf8("发送"));
    EXPECT_EQ(shown->index(reply, CTrafficModel::DirectionColumn).data().toString(), QString::fromUtf8("接收"));
    EXPECT_NE(shown->index(request, CTrafficModel::DirectionColumn).data(Qt::ForegroundRole),
              shown->index(reply, CTrafficModel::DirectionColumn).data(Qt::ForegroundRole));
    EXPECT_EQ(shown->index(reply, CTrafficModel::NameColumn).data().toString(), QString::fromUtf8("机芯参数应答"));
}

TEST_F(TrafficMonitorTest, PressAndHoldShowsTheMotionAndTheStopFrame)
{
    Start(kControlTab);
    ASSERT_FALSE(HasFatalFailure());
    // Beside the console: the page finds the control under the pointer, which the monitor must not cover.
    CTrafficMonitorDlg& monitor = OpenMonitor();
    monitor.move(Console().frameGeometry().right() + 20, Console().y());
    using namespace resources::camera_control;
    Click(kRadioPelcoD);
    QWidget* button = Page().Control(kZoomTele);
    // The press goes to the console's window and not to the button itself, so the point must be in
    // the console's coordinates.
    const QPoint centre = button->mapTo(&Console(), button->rect().center());
    QTest::mousePress(Console().windowHandle(), Qt::LeftButton, {}, centre);
    // Waiting here keeps the button down until the motion frame is recorded. The result is
    // asserted only after the release, so a missing row does not end the test with the button
    // still pressed.
    const int motion = WaitForRow("变倍 望远");
    QTest::mouseRelease(Console().windowHandle(), Qt::LeftButton, {}, centre);
    const int stop = WaitForRow("停止", motion + 1);
    ASSERT_GE(motion, 0) << AllRows();
    ASSERT_GT(stop, motion) << AllRows();
    EXPECT_EQ(Rows().Frame(motion).protocol, TrafficProtocol::PelcoD);
    // The last byte of a Pelco-D frame is the sum of the bytes after the FF, modulo 256: 01 + 00 +
    // 20 + 00 + 00 gives 21, and the stop frame's lone 01 gives 01.
    EXPECT_EQ(TrafficHex(Rows().Frame(motion)), "FF 01 00 20 00 00 21");
    EXPECT_EQ(TrafficHex(Rows().Frame(stop)), "FF 01 00 00 00 00 01");
    EXPECT_LT(Rows().Frame(motion).sinceOpenUs, Rows().Frame(stop).sinceOpenUs);
}

TEST_F(TrafficMonitorTest, SaveWritesTheShownRowsAsALogAndAsCsv)
{
    Start(kParamsTab);
    ASSERT_FALSE(HasFatalFailure());
    CTrafficMonitorDlg& monitor = OpenMonitor();
    Click(resources::camera_params::kReadButton);
    ASSERT_GE(WaitForRow("机芯参数应答"), 0) << AllRows();

    // A name without extension gets the format's.
    m_prompter.fileAnswer = m_workDir + "/session";
    monitor.SaveLogButton().click();
    const std::string log = ReadBytes(m_workDir + "/session.txt");
    EXPECT_EQ(log, monitor.ShownText());
    // The request has no decoded fields, which leaves two spaces between its name and the bar.
    EXPECT_NE(log.find("发送  机芯协议  读取机芯参数  | 5A A5 00 02 08 0C FF\n"), std::string::npos) << log;
    EXPECT_NE(log.find("接收  机芯协议  机芯参数应答  波特率=9600"), std::string::npos) << log;

    m_prompter.fileAnswer = m_workDir + "/session.csv";
    monitor.SaveCsvButton().click();
    const std::string csv = ReadBytes(m_workDir + "/session.csv");
    // rfind limited to position 0 is a prefix test: the file must begin with the UTF-8 byte order
    // mark, directly followed by the header line.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF" + TrafficCsvHeader() + "\r\n", 0), 0u) << csv;
    EXPECT_NE(csv.find(",发送,机芯协议,读取机芯参数,,5A A5 00 02 08 0C FF\r\n"), std::string::npos) << csv;

    // A folder that is not there: a message, and nothing written.
    m_prompter.fileAnswer = m_workDir + "/missing/session.txt";
    monitor.SaveLogButton().click();
    EXPECT_NE(Messages().find("无法保存通信记录"), std::string::npos) << Messages();
    // "missing/" is 8 characters long, so the first mention of the file name must be the one
    // inside the full path. If neither text were found, npos and npos + 8 would differ and the
    // check would still fail.
    EXPECT_EQ(Messages().find("session.txt"), Messages().find("missing/session.txt") + 8);
}

TEST_F(TrafficMonitorTest, FiltersSearchPauseCopyAndClear)
{
    Start(kParamsTab);
    ASSERT_FALSE(HasFatalFailure());
    CTrafficMonitorDlg& monitor = OpenMonitor();
    Click(resources::camera_params::kReadButton);
    ASSERT_GE(WaitForRow("机芯参数应答"), 0) << AllRows();
    QAbstractItemModel* shown = monitor.Table().model();

    monitor.DirectionList().setCurrentIndex(2);  // 接收
    // Checked as "not sent" rather than "received", so a row of neither direction would pass.
    for (int r = 0; r < shown->rowCount(); ++r)
        EXPECT_NE(shown->index(r, CTrafficModel::DirectionColumn).data().toString(), QString::fromUtf8("发送"));
    // The filters work together: the row searched for next is a sent one, which the direction
    // filter would keep hidden.
    monitor.DirectionList().setCurrentIndex(0);
    // Lower case on purpose: the search has to match the upper-case hex "0C FF" of the request.
    monitor.SearchBox().setText(QString::fromUtf8("0c ff"));
    ASSERT_EQ(shown->rowCount(), 1);
    EXPECT_EQ(shown->index(0, CTrafficModel::NameColumn).data().toString(), QString::fromUtf8("读取机芯参数"));
    monitor.SearchBox().clear();
    // Entry 0 stands for no protocol filter, so each protocol sits one place after its enum value.
    monitor.ProtocolList().setCurrentIndex(static_cast<int>(TrafficProtocol::Port) + 1);
    EXPECT_EQ(shown->rowCount(), 1);
    monitor.ProtocolList().setCurrentIndex(0);

    // Copy: the selected rows as the log has them.
    monitor.Table().selectRow(1);
    monitor.CopyButton().click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), TrafficLine(Rows().Frame(1)) + "\n");

    // Paused, the rows are still recorded.
    monitor.PauseButton().click();
    EXPECT_EQ(monitor.PauseButton().text(), QString::fromUtf8("继续"));
    // Searching from the old row count keeps the reply of the first read from being taken for the
    // new one.
    const int before = Rows().rowCount();
    Click(resources::camera_params::kReadButton);
    EXPECT_GE(WaitForRow("机芯参数应答", before), before) << AllRows();
    EXPECT_TRUE(monitor.StatusLabel().text().contains(QString::fromUtf8("已暂停")));
    monitor.PauseButton().click();

    monitor.ClearButton().click();
    EXPECT_EQ(Rows().rowCount(), 0);
    EXPECT_EQ(shown->rowCount(), 0);
}

// The name carries the running number, so a test can tell which rows survived.
TrafficFrame Numbered(int n)
{
    TrafficFrame f;
    f.name = std::to_string(n);
    return f;
}

// Bounded memory: past the cap the oldest rows go and are counted, in batches of any size.
TEST(TrafficModel, DropsTheOldestRowsPastTheCapAndCountsThem)
{
    CTrafficModel model(5);
    // Checks the model's signals and indexes at every change and aborts on the first
    // inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int next = 0;
    const auto batch = [&](int n) {
        std::vector<TrafficFrame> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back(Numbered(next++));
        model.Append(std::move(rows));
    };
    batch(3);
    EXPECT_EQ(model.rowCount(), 3);
    // 3 + 4 rows make 7 against a cap of 5, so "0" and "1" go and "2" becomes the first.
    batch(4);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.Dropped(), 2u);
    EXPECT_EQ(model.Frame(0).name, "2");
    // Now 19 rows, "0" to "18", have been appended. The 5 held before all go, and so do the first
    // 7 of this batch: 2 + 5 + 7 = 14 dropped, leaving "14" to "18".
    batch(12);  // more than the cap in one batch
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.Dropped(), 14u);
    EXPECT_EQ(model.Frame(0).name, "14");
    EXPECT_EQ(model.Frame(4).name, "18");
}

// Before the monitor's window is made nothing waits for a view's pace: each take is shown
// and capped at once, so rows past the cap are never held.
TEST(TrafficModel, RowsTakenWithNoViewShowAtOnce)
{
    CTrafficModel model(5);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    CTrafficRecorder recorder;
    model.Attach(recorder);
    const auto send = [&](int frames) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < frames; ++i)
            bytes.insert(bytes.end(), {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01});
        // One call hands over several whole frames back to back, and the model must still show one
        // row for each.
        recorder.OnLineBytes({LineDirection::Sent, bytes.data(), bytes.size(), LineStamp::Now(), true, bytes.size()});
    };
    send(3);
    // The first take must be finished before more is sent, or both sends could arrive as one.
    ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 3; }));
    send(4);
    // A single pass instead of a wait: rows held back for a later timer would still be missing
    // below. Of 3 + 4 rows the cap of 5 leaves 2 dropped.
    QCoreApplication::processEvents();  // the take, and nothing after it
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.Dropped(), 2u);
}

}  // namespace
