// The console's status line against camsim: the port and its settings, the bytes moved, the
// last camera action with its outcome, and the unplugged port, all without a message box.
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <unistd.h>

#include "app/StatusLine.h"
#include "gui/ConsoleOnCamsim.h"
#include "resources/Dialog102ConsoleIds.h"
#include "resources/Dialog129CameraParamsIds.h"
#include "resources/Dialog132CurveCalibrationIds.h"
#include "resources/Dialog144UserDataIds.h"
#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"

namespace {

namespace curve = resources::curve_calibration;

using enum CMorvenConsoleDlg::Tab;

// Fixture for the runs below. Status() asks the console on each call instead of keeping a
// reference, so a test has to start the console before it uses Status() or Action().
class StatusLineTest : public gui_test::ConsoleOnCamsim {
protected:
    CStatusLine& Status() const { return Console().StatusLine(); }
    std::string Action() const { return Status().Action().toStdString(); }

    // Starts a run from zoom 0 in steps of 10, so zoomMax alone sets the number of points: "100"
    // gives 0, 10, ... 100, which is 11, and "500" gives 51. Callers read Action() straight
    // afterwards, so they count on the click coming back only when the run is over.
    void Calibrate(const char* zoomMax)
    {
        Type(curve::kZoomMinEdit, "0");
        Type(curve::kZoomMaxEdit, zoomMax);
        Type(curve::kStepEdit, "10");
        Click(curve::kCalibrateButton);
    }
};

TEST_F(StatusLineTest, SitsBelowTheTemplateWhichKeepsItsPlaces)
{
    StartClosed(kParamsTab);
    const resources::DialogTemplate* console = resources::FindDialog(resources::kConsoleDialog);
    ASSERT_NE(console, nullptr);
    const QRect client = Console().DialogToPixels(0, 0, console->cx, console->cy);
    // The window is the template's height plus a strip of 12 dialog units. Both go through
    // DialogToPixels, so the check holds for whatever font sets the size of a unit.
    EXPECT_EQ(Console().height(), client.height() + Console().DialogToPixels(0, 0, 0, 12).height());
    EXPECT_EQ(Status().geometry().top(), client.height());
    // QRect::bottom() is the last row inside the rectangle, hence the 1 taken off the height.
    EXPECT_EQ(Status().geometry().bottom(), Console().height() - 1);
    for (const resources::ControlTemplate& control : console->controls) {
        // A template entry for which the console gives no widget is skipped.
        if (QWidget* w = Console().Control(control.id)) {
            EXPECT_LE(w->geometry().bottom(), client.bottom()) << control.id;
        }
    }
    EXPECT_EQ(Status().Port().toStdString(), CStatusLine::kClosedText);
    EXPECT_EQ(Status().Traffic().toStdString(), "发送 0 字节  接收 0 字节");
    // Our windows open from it.
    const auto buttons = Status().findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text().toStdString(), "通信记录");
}

TEST_F(StatusLineTest, PortAndBytesOnceOpenAndAfterARead)
{
    Start(kParamsTab);
    // A fatal assertion inside Start() leaves only Start(), so the test has to ask for it and end
    // here itself.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Status().Port().toStdString(),
              "COM" + std::to_string(Sim().ComNumber()) + " " + Sim().DevicePath() + " 9600 8N1");
    Click(resources::camera_params::kReadButton);
    EXPECT_EQ(Action(), "读取配置参数：完成");
    // The request's 7 bytes out, the parameter reply's 20 in.
    EXPECT_TRUE(gui_test::WaitUntil([&] { return Status().Traffic().toStdString() == "发送 7 字节  接收 20 字节"; }))
        << Status().Traffic().toStdString();

    Click(Console(), resources::console::kCloseButton);
    EXPECT_EQ(Status().Port().toStdString(), CStatusLine::kClosedText);
    EXPECT_EQ(Messages(), "");
}

TEST_F(StatusLineTest, FailedReadSaysSoBesideItsMessageBox)
{
    Start(kParamsTab, {"--silent"});
    ASSERT_FALSE(HasFatalFailure());
    Click(resources::camera_params::kReadButton);
    // The failure shows in both places: the line names the action, and the message box still
    // appears.
    EXPECT_EQ(Action(), "读取配置参数：失败");
    EXPECT_EQ(Messages(), "读取机芯参数配置失败!\n");
}

TEST_F(StatusLineTest, WriteOfTheUserData)
{
    Start(kUserTab);
    ASSERT_FALSE(HasFatalFailure());
    Click(resources::user_data::kReadButton);
    EXPECT_EQ(Action(), "读取用户数据：完成");
    Click(resources::user_data::kUpdateButton);
    // The write is reported as sent, not as completed, unlike the read above.
    EXPECT_EQ(Action(), "用户数据：已发送");
}

TEST_F(StatusLineTest, CompletedAndStoppedCurveRuns)
{
    Start(kCurveTab, {"--calib-ms", "20"});
    ASSERT_FALSE(HasFatalFailure());
    Calibrate("100");
    EXPECT_EQ(Action(), "曲线校准：11 点完成");

    auto trigger = std::make_unique<QTimer>();
    // Calibrate() does not return while the run goes on, so the stop has to come from a timer that
    // fires during it.
    QObject::connect(trigger.get(), &QTimer::timeout, [&] {
        // The log still holds the lines of the first run, so the threshold lies above its 11
        // points and is reached only once the second run is under way.
        if (gui_test::Count(Sim().LogText(), "calibrated zoom ") < 14)
            return;
        // Stopped before the click, so that a timeout during the click's own handling cannot press
        // the button again.
        trigger->stop();
        Click(curve::kStopButton);
    });
    trigger->start(5);
    Calibrate("500");
    const std::string action = Action();
    // How many points were done before the stop depends on timing, so only the start of the text
    // and the total of 51 are compared.
    EXPECT_EQ(action.rfind("曲线校准：已停止（", 0), 0u) << action;
    EXPECT_NE(action.find("/51）"), std::string::npos) << action;
    EXPECT_EQ(Messages(), "");
}

TEST_F(StatusLineTest, UnpluggedPortIsNamedThereWithoutAMessageBox)
{
    Start(kParamsTab);
    ASSERT_FALSE(HasFatalFailure());
    // Taken while the port is open, because the text is compared after it has closed.
    const std::string device = Console().SharedPort().DevicePath();
    // Only the link goes; the camsim process keeps running. The console has to notice the missing
    // port by itself, which is why the next line waits.
    ASSERT_EQ(::unlink(Sim().LinkPath().c_str()), 0);
    EXPECT_TRUE(gui_test::WaitUntil([&] { return !Console().PortOpen(); }));
    EXPECT_EQ(Action(), "串口已断开：" + device);
    EXPECT_EQ(Status().Port().toStdString(), CStatusLine::kClosedText);
    EXPECT_EQ(Messages(), "");
}

}  // namespace
