// Long runs in the real console against camsim: one camera conversation at a time, the "停止"
// buttons, and a close that ends the run before the console.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

#include "app/StatusLine.h"
#include "app/TerminationSignals.h"
#include "camera/CameraConversation.h"
#include "gui/ConsoleOnCamsim.h"
#include "pages/control/SerialConsole.h"
#include "pages/curves/CurveCalibration.h"
#include "pages/curves/CurveOffset.h"
#include "pages/download/CodeDownload.h"
#include "platform/Tick.h"
#include "resources/Dialog102ConsoleIds.h"
#include "resources/Dialog129CameraParamsIds.h"
#include "resources/Dialog130CameraControlIds.h"
#include "resources/Dialog131CurveOffsetIds.h"
#include "resources/Dialog132CurveCalibrationIds.h"
#include "resources/Dialog135CodeDownloadIds.h"
#include "resources/Dialog137SensorRegistersIds.h"
#include "resources/Dialog144UserDataIds.h"
#include "resources/ResourceIds.h"
#include "support/CaseName.h"
#include "widgets/Line.h"

namespace {

using gui_test::Count;
namespace control = resources::camera_control;
namespace params = resources::camera_params;
namespace user = resources::user_data;
namespace offset = resources::curve_offset;
namespace curve = resources::curve_calibration;
namespace download = resources::code_download;
namespace isp = resources::sensor_registers;

using enum CMorvenConsoleDlg::Tab;

// Logged by camsim per request received. It doesn't match the answer's text "calibrated zoom ",
// where a "d" follows "calibrate", so requests and answers can be counted apart in the same log.
constexpr char kCalibrateRequest[] = "calibrate zoom ";
// Compared for equality with whole messages, so it has to stay identical to the text the console
// shows when it refuses a second conversation.
constexpr char kBusy[] = "机芯正忙：请等待当前操作完成或先停止";

// A click that starts a run returns once the run is over, so a test can't act "during" it from its
// own straight line of code. It arms a trigger first, then starts the run; the trigger's timer
// fires while the run waits and handles events, and the test checks the outcome after the click
// returns.
class RunControl : public gui_test::ConsoleOnCamsim {
protected:
    // The curve page on a camera that takes `calibMs` a point.
    void StartCurve(const char* calibMs = "20") { Start(kCurveTab, {"--calib-ms", calibMs}); }
    CCurveCalibration& Curve() const { return Page<CCurveCalibration>(kCurveTab); }

    template <class T>
    T& Page(int tab) const
    {
        // Casting to a reference makes a wrong tab index throw std::bad_cast here instead of
        // handing the test a null page.
        return dynamic_cast<T&>(*Console().TabSheet().Page(tab));
    }

    // The run measures (max - min) / step + 1 points: "0", "100", "50" gives 3, and "0", "1000",
    // "2" gives 501. The call returns when the run has finished, been stopped or been cut off, so
    // results can be read straight after it.
    void Calibrate(const char* zoomMin, const char* zoomMax, const char* step)
    {
        Curve().SetText(curve::kZoomMinEdit, zoomMin);
        Curve().SetText(curve::kZoomMaxEdit, zoomMax);
        Curve().SetText(curve::kStepEdit, step);
        Click(Curve(), curve::kCalibrateButton);
    }

    // Runs `action` once, from inside the waits of whatever runs then, as soon as `ready` holds.
    void When(std::function<bool()> ready, std::function<void()> action)
    {
        // One trigger exists at a time: arming another destroys the timer before it. Arm it before
        // the call that starts the run, since nothing after that call executes until the run is
        // over.
        m_trigger = std::make_unique<QTimer>();
        // Well below the 20 ms that a curve point takes by default, so the condition is checked
        // several times per point.
        m_trigger->setInterval(2);
        // The two functions are copied into the slot, but what they themselves capture by
        // reference is not. The locals they use must outlive the run that the trigger fires in.
        QObject::connect(m_trigger.get(), &QTimer::timeout, [this, ready, action] {
            if (!ready())
                return;
            // Stopped before the action, because the action may handle events itself, and a timer
            // still running could then enter it a second time.
            m_trigger->stop();
            // Lets the test assert that the action ran at all. Without that check, a run that
            // ended too early would satisfy many of the "nothing happened" expectations.
            m_triggered = true;
            action();
        });
        m_trigger->start();
    }
    // The same once camsim has logged `what` `times` times after `mark`.
    void WhenLogged(size_t mark, std::string what, size_t times, std::function<void()> action)
    {
        // At least `times`, not exactly: more than one matching line may arrive between two looks
        // at the log.
        When([this, mark, what, times] { return Count(LogSince(mark), what) >= times; }, std::move(action));
    }

    // The user clicks control `id` of page `tab`, that tab shown first.
    void ClickOn(int tab, int id)
    {
        // The tab stays in front afterwards, so actions that must leave the curve page showing
        // call ShowTab again.
        ShowTab(tab);
        Click(*Console().TabSheet().Page(tab), id);
    }

    size_t BusyNotices() const
    {
        size_t count = 0;
        // Counts since the test began, not since a mark; a later click that is accepted must leave
        // the number unchanged.
        for (const std::string& m : m_prompter.messages)
            count += m == kBusy;
        return count;
    }

    // Owned by the fixture and, as a member of the derived class, destroyed before the base's own
    // members.
    std::unique_ptr<QTimer> m_trigger;
    bool m_triggered = false;
};

// --- close -----------------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    // Called from inside a running calibration, so it has to return to let the run unwind; the
    // run's end is observed after Calibrate returns.
    std::function<void(CMorvenConsoleDlg&)> close;
};

class CloseDuringRun : public RunControl, public testing::WithParamInterface<CloseCase> {
protected:
    // Another opener can lock the camera's device once the console is gone.
    void ExpectPortFreeOnceDestroyed()
    {
        const std::string device = Sim().DevicePath();
        DestroyConsole();
        // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the device from
        // becoming the test's controlling terminal.
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // flock locks belong to the open file description, not to the process. A descriptor the
        // console had left open and locked would therefore make this fail even though both are in
        // the same process; LOCK_NB turns that into an error instead of a hang.
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the port is still held";
        ::close(fd);
    }
};

// The close is asked for after the third answer, from inside the run. The run must send no further
// request, the console must then end and hide, and destroying it must release the device.
TEST_P(CloseDuringRun, EndsTheRunAtItsNextPointThenTheConsoleAndFreesThePort)
{
    StartCurve();
    // SIGTERM and SIGINT reach the console as the program wires them.
    const CTerminationSignals termination([this] { Console().CloseConsole(resources::kIdCancel); });
    // Taken before the run starts, so the counts below cover this run and nothing that the
    // start-up logged.
    const size_t mark = Mark();
    size_t closeMark = 0;
    WhenLogged(mark, "calibrated zoom ", 3, [&] {
        // Marked immediately before the close, so that requests sent earlier are not counted
        // against it.
        closeMark = Mark();
        GetParam().close(Console());
    });
    Calibrate("0", "1000", "2");  // 501 points: minutes, were it not ended

    ASSERT_TRUE(m_triggered) << Messages();
    EXPECT_TRUE(Console().HasEnded());
    EXPECT_FALSE(Console().isVisible());
    // Three answers set off the close; the margin up to five covers requests that went out before
    // the timer next looked at the log.
    EXPECT_LE(Count(LogSince(mark), kCalibrateRequest), 5u);
    // The stricter half of the check: however many requests preceded the close, none may follow
    // it.
    EXPECT_EQ(Count(LogSince(closeMark), kCalibrateRequest), 0u) << LogSince(closeMark);
    EXPECT_EQ(Messages(), "");

    ExpectPortFreeOnceDestroyed();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ways, CloseDuringRun,
    testing::Values(CloseCase{"CloseBox", [](CMorvenConsoleDlg& console) { console.close(); }},
                    CloseCase{"EndButton", [](CMorvenConsoleDlg& console) { gui_test::Click(console, resources::console::kEndButton); }},
                    CloseCase{"Sigterm", [](CMorvenConsoleDlg&) { ::raise(SIGTERM); }},
                    CloseCase{"Sigint", [](CMorvenConsoleDlg&) { ::raise(SIGINT); }}), CaseName());
// clang-format on

// A point the camera takes 55 s over: the stop ends the wait at once, not when the camera
// answers, and the port is free again (another opener can lock it).
TEST_P(CloseDuringRun, InsideALongWaitFreesThePortAtOnce)
{
    // camsim logs the delay when it begins, so seeing "answer in 55000 ms" means the run is in the
    // middle of waiting for its first point.
    StartCurve("55000");
    const CTerminationSignals termination([this] { Console().CloseConsole(resources::kIdCancel); });
    uint64_t closedAt = 0;
    WhenLogged(Mark(), "answer in 55000 ms", 1, [&] {
        closedAt = platform::MonotonicMs();
        GetParam().close(Console());
    });
    Calibrate("0", "100", "50");
    // Read as soon as Calibrate returns, so the difference from closedAt is the time the run took
    // to unwind after the close.
    const uint64_t ended = platform::MonotonicMs();

    ASSERT_TRUE(m_triggered) << Messages();
    // Bounded well below the camera's answer, generously above "at once".
    EXPECT_LT(ended - closedAt, 20000u);
    // The close was asked for during the run; by the time the run's click has returned, the
    // console must have ended as well.
    EXPECT_TRUE(Console().HasEnded());
    EXPECT_EQ(Messages(), "");
    ExpectPortFreeOnceDestroyed();
}

// The same long wait ended from the page's own button: here the console stays open, and the page
// must be ready for another run.
TEST_F(RunControl, StopInsideALongWaitEndsTheRunAtOnce)
{
    StartCurve("55000");
    uint64_t stoppedAt = 0;
    WhenLogged(Mark(), "answer in 55000 ms", 1, [&] {
        stoppedAt = platform::MonotonicMs();
        Click(Curve(), curve::kStopButton);
    });
    Calibrate("0", "100", "50");
    const uint64_t ended = platform::MonotonicMs();

    ASSERT_TRUE(m_triggered) << Messages();
    // Had the stop waited for the camera, this would be close to 55000 ms.
    EXPECT_LT(ended - stoppedAt, 20000u);
    EXPECT_EQ(Messages(), "");  // no "曲线校准失败!" for a point the technician stopped
    // 100 / 50 + 1 = 3 points were planned, and the stop fell into the first wait, so none counts
    // as measured.
    EXPECT_EQ(Console().StatusLine().Action().toStdString(), "曲线校准：已停止（0/3）");
    EXPECT_TRUE(Curve().IsEnabled(curve::kCalibrateButton));
    // The request is read through a static call and so isn't tied to this page; it must be down
    // again when the run is over.
    EXPECT_FALSE(CCameraConversation::StopRequested());
}

// --- one conversation at a time ---------------------------------------------------------------

TEST_F(RunControl, ParameterReadDuringARunIsRefusedAndTheRunGivesWhatItGivesAlone)
{
    StartCurve();
    // An undisturbed run over the same range gives the values to compare with.
    Calibrate("0", "200", "10");
    ASSERT_TRUE(Curve().RecordToSave());
    // A copy, because the second run puts its own record in place of this one.
    const std::vector<int16_t> alone = Curve().RecordToSave()->results;
    // 200 / 10 + 1 = 21 points.
    ASSERT_EQ(alone.size(), 21u) << Messages();

    const size_t mark = Mark();
    WhenLogged(mark, "calibrated zoom ", 3, [&] {
        ClickOn(kParamsTab, params::kReadButton);
        ShowTab(kCurveTab);
    });
    Calibrate("0", "200", "10");

    ASSERT_TRUE(m_triggered);
    ASSERT_TRUE(Curve().RecordToSave());
    // Equality with the undisturbed run shows that the refused click neither took an answer from
    // the run nor shifted one to another point.
    EXPECT_EQ(Curve().RecordToSave()->results, alone);
    EXPECT_EQ(Messages(), std::string(kBusy) + "\n");
    // The refusal must come before anything is sent, not after the camera has answered.
    EXPECT_EQ(Count(LogSince(mark), "read-device-config"), 0u);
    EXPECT_FALSE(CCameraConversation::InProgress());

    // Once the run is over the same click reads.
    const size_t after = Mark();
    ClickOn(kParamsTab, params::kReadButton);
    EXPECT_EQ(Count(LogSince(after), "read-device-config"), 1u);
    // Still the single notice from the click during the run; the accepted click added none.
    EXPECT_EQ(BusyNotices(), 1u);
}

// Nobody asked for the tour's tick: during a run it waits for the next one without a word.
TEST_F(RunControl, PresetTourTickDuringARunSkipsQuietly)
{
    StartCurve();
    // Protocol and tour are set before the run starts, while the camera is free, so only the ticks
    // fall into the run.
    ClickOn(kControlTab, control::kRadioPelcoD);
    ClickOn(kControlTab, control::kTour);
    auto& tour = Page<CSerialConsole>(kControlTab);
    // Without a running tour the ticks below would be silent for the wrong reason.
    ASSERT_TRUE(tour.HasTimer(CSerialConsole::kTourTimer));
    ShowTab(kCurveTab);
    const size_t mark = Mark();
    size_t tickMark = 0;
    WhenLogged(mark, "calibrated zoom ", 2, [&] {
        tickMark = Mark();
        // Ticks are delivered by hand, so the test doesn't depend on the tour's interval falling
        // inside a short run.
        for (int tick = 0; tick < 3; ++tick)
            tour.OnTimer(CSerialConsole::kTourTimer);
    });
    Calibrate("0", "100", "10");

    ASSERT_TRUE(m_triggered);
    EXPECT_EQ(BusyNotices(), 0u) << Messages();
    EXPECT_EQ(Count(LogSince(tickMark), "pelco-d "), 0u) << LogSince(tickMark);
    // A skipped tick must not end the tour: its timer is still there to try again.
    EXPECT_TRUE(tour.HasTimer(CSerialConsole::kTourTimer));
}

struct CameraButton {
    int tab;
    int id;
};

// Clicks each listed button between two points of a run, then proves from the log that the run
// finished untouched and that nothing but its own requests arrived. A new button that talks to the
// camera belongs in the list; the expected number of notices follows from its size.
TEST_F(RunControl, EveryCameraButtonDuringARunSendsNothingAndSaysTheCameraIsBusy)
{
    // Buttons of every page that talk to the camera (the control page in Hitachi).
    const CameraButton buttons[] = {
        {kControlTab, control::kDay},
        {kControlTab, control::kMirror},
        {kControlTab, control::kFlip},
        {kControlTab, control::kResetOrFreeze},
        {kParamsTab, params::kReadButton},
        {kUserTab, user::kReadButton},
        {kUserTab, user::kUpdateButton},
        {kOffsetTab, offset::kCalibrateButton},
        {kOffsetTab, offset::kReadButton},
        {kOffsetTab, offset::kWriteButton},
        {kDownloadTab, download::kDownloadToMemoryButton},
        {kDownloadTab, download::kSendButton},
        {kIspTab, isp::kWriteButton},
        {kIspTab, isp::kReadButton},
    };
    StartCurve();
    // Gives the send button something to send, so that its refusal can't be put down to an empty
    // box.
    Page<CCodeDownload>(kDownloadTab).SetText(download::kSendBox, "41 42");
    const size_t mark = Mark();
    WhenLogged(mark, "calibrated zoom ", 2, [&] {
        for (const CameraButton& b : buttons)
            ClickOn(b.tab, b.id);
        ShowTab(kCurveTab);
    });
    Calibrate("0", "100", "10");

    ASSERT_TRUE(m_triggered);
    EXPECT_EQ(BusyNotices(), std::size(buttons)) << Messages();
    // As many messages in all as there are busy notices: no button showed a file dialog's
    // complaint or another error besides its refusal.
    EXPECT_EQ(m_prompter.messages.size(), std::size(buttons)) << Messages();
    // 100 / 10 + 1 = 11 answers, so the run completed in spite of the clicks.
    EXPECT_EQ(Count(LogSince(mark), "calibrated zoom "), 11u);
    // The run's own requests alone reached the camera.
    const std::string log = SettledLogSince(mark);
    const size_t framed = Count(log, "framed [");
    // Each framed message is accounted for by one of the kinds the run sends; a single extra one
    // from a button would break the sum.
    EXPECT_EQ(framed, Count(log, kCalibrateRequest) + Count(log, "read-focus-curve") + Count(log, "set-motor") +
                          Count(log, "unknown code 0x7F"))
        << log;
    for (const char* other : {"hitachi", "pelco-d", "visca", "sensor", "boot"})
        EXPECT_EQ(Count(log, other), 0u) << other << "\n" << log;
    // The run's own 0x7F code is the one unknown code allowed; any other would make the left count
    // larger.
    EXPECT_EQ(Count(log, "unknown "), Count(log, "unknown code 0x7F")) << log;
}

struct HoldCase {
    const char* name;
    // Does press and release in one go, both while the run is in progress; the button is the
    // zoom-tele control of the control page.
    std::function<void(CMorvenConsoleDlg&, QWidget* button)> pressAndRelease;
};

class HoldDuringRun : public RunControl, public testing::WithParamInterface<HoldCase> {};

// A release normally has something to send too, so a refused press must leave nothing for it to
// finish. One notice in total means that the release is silent as well.
TEST_P(HoldDuringRun, PressIsRefusedAndItsReleaseSendsNothing)
{
    StartCurve();
    const size_t mark = Mark();
    WhenLogged(mark, "calibrated zoom ", 2, [&] {
        ShowTab(kControlTab);
        GetParam().pressAndRelease(Console(), Console().TabSheet().Page(kControlTab)->Control(control::kZoomTele));
        ShowTab(kCurveTab);
    });
    Calibrate("0", "100", "10");

    ASSERT_TRUE(m_triggered);
    EXPECT_EQ(Messages(), std::string(kBusy) + "\n");
    EXPECT_EQ(Count(SettledLogSince(mark), "hitachi"), 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Inputs, HoldDuringRun,
    testing::Values(HoldCase{"Mouse",
                             [](CMorvenConsoleDlg& console, QWidget* button) {
                                 // The events go to the top-level window, so the button's centre
                                 // is converted to the console's coordinates and Qt finds the
                                 // widget under it, as with a real mouse.
                                 const QPoint at = button->mapTo(&console, button->rect().center());
                                 QTest::mousePress(console.windowHandle(), Qt::LeftButton, {}, at);
                                 QTest::mouseRelease(console.windowHandle(), Qt::LeftButton, {}, at);
                             }},
                    HoldCase{"PageUpKey",
                             [](CMorvenConsoleDlg&, QWidget* button) {
                                 // Keys reach the page through whatever control of it has the focus.
                                 auto* page = dynamic_cast<toolkit::Dialog*>(button->parentWidget());
                                 QWidget* focus = page->Control(control::kMirror);
                                 // The focus is put on a control other than the zoom button, so
                                 // the key has to be picked up by the page.
                                 focus->setFocus();
                                 for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                                     QKeyEvent event(type, Qt::Key_PageUp, Qt::NoModifier);
                                     // sendEvent delivers synchronously, so the press is fully
                                     // handled before the release is built.
                                     QApplication::sendEvent(focus, &event);
                                 }
                             }}), CaseName());
// clang-format on

TEST_F(RunControl, TabsEditsAndCheckBoxesStayUsableDuringARun)
{
    StartCurve();
    const size_t mark = Mark();
    WhenLogged(mark, "calibrated zoom ", 2, [&] {
        ClickOn(kOffsetTab, offset::kNearModeCheck);
        Page<CCurveOffset>(kOffsetTab).SetText(offset::kNearOffsetEdit, "12");
        ShowTab(kCurveTab);
    });
    // Read after arming but before the run: the trigger needs the event loop, so the box hasn't
    // been clicked yet.
    const bool nearBefore = Page<CCurveOffset>(kOffsetTab).IsChecked(offset::kNearModeCheck);
    Calibrate("0", "100", "10");

    ASSERT_TRUE(m_triggered);
    EXPECT_EQ(Messages(), "");
    // Compared with the earlier state instead of a fixed one, so the test doesn't depend on the
    // box's default.
    EXPECT_NE(Page<CCurveOffset>(kOffsetTab).IsChecked(offset::kNearModeCheck), nearBefore);
    EXPECT_EQ(Page<CCurveOffset>(kOffsetTab).Text(offset::kNearOffsetEdit), "12");
    EXPECT_EQ(Console().TabSheet().CurrentSelection(), kCurveTab);
}

// --- stop ------------------------------------------------------------------------------------

TEST_F(RunControl, StopButtonsAreThereBesideTheirRunsAndOnlyDuringThem)
{
    StartCurve();
    struct StopButton {
        toolkit::Dialog& page;
        int id;
    };
    const StopButton stops[] = {
        {Page<CCurveCalibration>(kCurveTab), curve::kStopButton},
        {Page<CCurveOffset>(kOffsetTab), offset::kStopButton},
        {Page<CCodeDownload>(kDownloadTab), download::kStopButton},
    };
    for (const StopButton& s : stops) {
        QWidget* stop = s.page.Control(s.id);
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(s.page.Text(s.id), "停止");
        // No run is active here, so each stop button must be disabled.
        EXPECT_FALSE(s.page.IsEnabled(s.id));
        EXPECT_TRUE(s.page.rect().contains(stop->geometry())) << s.id;
        // Direct children only: their geometries share the page's coordinates, so the rectangles
        // can be compared as they are.
        for (QWidget* other : s.page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // isHidden is true for widgets hidden explicitly, not for those on a tab that is
            // merely behind another, so the overlap check also works for pages not in front.
            if (other == stop || other->isHidden())
                continue;
            EXPECT_FALSE(stop->geometry().intersects(other->geometry())) << s.id << " over " << s.page.ControlId(other);
        }
    }
}

TEST_F(RunControl, StoppedCurveRunKeepsItsPointsInSightAndLeavesNothingToSave)
{
    StartCurve();
    // A complete run first, 30 / 10 + 1 = 4 points, so that a record exists which the stopped run
    // must clear.
    Calibrate("0", "30", "10");
    ASSERT_TRUE(Curve().RecordToSave());
    ASSERT_EQ(Curve().RecordToSave()->Count(), 4);

    const size_t mark = Mark();
    bool stopEnabled = false;
    WhenLogged(mark, "calibrated zoom ", 3, [&] {
        stopEnabled = Curve().IsEnabled(curve::kStopButton);
        Click(Curve(), curve::kStopButton);
    });
    Calibrate("0", "1000", "2");

    ASSERT_TRUE(m_triggered);
    EXPECT_TRUE(stopEnabled);
    // Answers the camera gave, which can exceed the points the page took by one.
    const size_t answered = Count(SettledLogSince(mark), "calibrated zoom ");
    EXPECT_GE(answered, 3u);
    EXPECT_LE(answered, 5u);
    // The highest zooms, measured first, at their places on the right of the 501, inside the plot.
    // The stop ends the wait for a point at once: its answer, already on the way, is not taken.
    const CLineChartCtrl& chart = Curve().Chart();
    const CLine& line = chart.m_lines[0];
    const size_t measured = line.PointCount();
    // With 4 answers logged, 3 or 4 points are accepted: the last answer may have arrived after
    // the stop ended its wait.
    EXPECT_GE(measured + 1, answered);
    EXPECT_LE(measured, answered);
    // Positions run from 0 to 500. With 3 points measured, the first stored value must sit where
    // 501 - 3 = 498 does, and the last where 500 does.
    EXPECT_EQ(chart.XToPixel(line.m_xValues.front(), measured), chart.XToPixel(double(501 - measured), 501));
    EXPECT_EQ(chart.XToPixel(line.m_xValues.back(), measured), chart.XToPixel(500.0, 501));
    EXPECT_LT(chart.XToPixel(line.m_xValues.back(), measured), chart.m_rcPlot.right);
    EXPECT_FALSE(Curve().IsEnabled(curve::kStopButton));
    EXPECT_TRUE(Curve().IsEnabled(curve::kCalibrateButton));
    EXPECT_EQ(Console().StatusLine().Action().toStdString(),
              "曲线校准：已停止（" + std::to_string(measured) + "/501）");
    EXPECT_EQ(Messages(), "");
    // Neither the stopped run nor the one before it is saved behind the technician's back.
    EXPECT_FALSE(Curve().RecordToSave());
    // A path is ready, so a save that did go ahead would leave a file for the last check to find.
    m_prompter.fileAnswer = m_temp.Path() + "/result.txt";
    Click(Curve(), curve::kSaveButton);
    EXPECT_EQ(Messages(), std::string(CCurveCalibration::kNothingToSaveText) + "\n");
    EXPECT_FALSE(std::filesystem::exists(m_temp.Path() + "/result.txt"));
}

TEST_F(RunControl, StoppedOffsetRunWritesNothingAndLeavesTheTypedOffsets)
{
    Start(kOffsetTab);
    auto& page = Page<CCurveOffset>(kOffsetTab);
    page.SetText(offset::kNearOffsetEdit, "7");
    page.SetText(offset::kFarOffsetEdit, "-8");
    // Checked so that the missing write below can't be explained by this option being off.
    page.SetCheck(offset::kAutoSaveCheck, true);
    const size_t mark = Mark();
    // Three values read means the run is under way and has not finished.
    WhenLogged(mark, "read-focus-value", 3, [&] { Click(page, offset::kStopButton); });
    Click(page, offset::kCalibrateButton);

    ASSERT_TRUE(m_triggered);
    const std::string log = SettledLogSince(mark);
    EXPECT_EQ(Count(log, "write-curve-offset"), 0u) << log;
    // One more than the trigger waited for: a read may already have gone out when the stop is
    // clicked.
    EXPECT_LE(Count(log, "read-focus-value"), 4u);
    EXPECT_EQ(page.Text(offset::kNearOffsetEdit), "7");
    EXPECT_EQ(page.Text(offset::kFarOffsetEdit), "-8");
    EXPECT_FALSE(page.IsEnabled(offset::kStopButton));
    EXPECT_TRUE(page.IsEnabled(offset::kCalibrateButton));
    EXPECT_EQ(Messages(), "");
}

TEST_F(RunControl, StoppedDownloadGivesThePortBackAtThePanelSettings)
{
    Start(kDownloadTab);
    auto& page = Page<CCodeDownload>(kDownloadTab);
    const std::string image = m_temp.Path() + "/big.ldr";
    {
        // Far more blocks than a loaded machine sends before the stop's click is handled.
        std::string bytes(1024 * 4096 + 100, '\x5A');
        // 1024 blocks of 4096 bytes and 100 bytes more, so a complete transfer would end in a
        // partial block.
        std::FILE* out = std::fopen(image.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    m_prompter.fileAnswer = image;
    bool stopEnabled = false;
    // Two blocks out.
    When([&] { return page.ProgressPos(download::kProgressBar) >= 20; },
         [&] {
             // Recorded inside the run, because the button is disabled again by the time the click
             // below returns.
             stopEnabled = page.IsEnabled(download::kStopButton);
             Click(page, download::kStopButton);
         });
    const size_t mark = Mark();
    Click(page, download::kDownloadToMemoryButton);

    ASSERT_TRUE(m_triggered);
    EXPECT_TRUE(stopEnabled);
    EXPECT_EQ(Messages(), "");
    EXPECT_FALSE(page.IsEnabled(download::kStopButton));
    EXPECT_TRUE(page.IsEnabled(download::kDownloadToMemoryButton));
    EXPECT_TRUE(Console().PortOpen());
    ASSERT_TRUE(Console().SharedPort().IsOpen());
    // The rate is read from the line itself: the port must be open and back at the panel's 9600,
    // whatever the download used.
    EXPECT_EQ(gui_test::LineBaud(Console().SharedPort()), 9600u);
    // The camera got part of the image, in whole blocks.
    ASSERT_TRUE(Sim().WaitForLog("boot stream ", 10000)) << LogSince(mark);
    const std::string log = LogSince(mark);
    unsigned long long length = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find("boot stream "), "boot stream %llu", &length), 1) << log;
    EXPECT_GT(length, 0u);
    // Fewer bytes than the image's full blocks, so the transfer really was cut short.
    EXPECT_LT(length, 1024u * 4096);
    // A stop falls between blocks: 8192 bytes, for instance, are two whole ones, while a remainder
    // would mean one was split.
    EXPECT_EQ(length % 4096, 0u);
}

// --- unplugged during a run --------------------------------------------------------------------

enum class LongRun { Curve, Offset, Download };

struct UnplugCase {
    const char* name;
    LongRun run;
    // The name that starts the status line when the run is cut off.
    const char* runName;
    // What the run shows when the line goes while it waits for an answer instead: the start
    // of its own failure message, or "" for none.
    const char* waitCutMessage;
};

class UnplugDuringRun : public RunControl, public testing::WithParamInterface<UnplugCase> {
protected:
    // Starts the run and calls `unplug` from inside it, a few steps in.
    void RunUnplugging(LongRun run, std::function<void()> unplug)
    {
        // Each branch arms its trigger before starting the run, and returns when that run has
        // ended. The run must be long enough to be still going when the trigger fires.
        switch (run) {
        case LongRun::Curve:
            WhenLogged(Mark(), "calibrated zoom ", 3, std::move(unplug));
            Calibrate("0", "1000", "2");
            return;
        case LongRun::Offset:
            WhenLogged(Mark(), "read-focus-value", 3, std::move(unplug));
            // The console was started on the curve page, so the offset and download runs need
            // their tab brought forward first.
            ClickOn(kOffsetTab, offset::kCalibrateButton);
            return;
        case LongRun::Download: {
            auto& page = Page<CCodeDownload>(kDownloadTab);
            const std::string image = m_temp.Path() + "/big.ldr";
            // 64 blocks and 100 bytes: enough to be still in progress when the bar reaches 20.
            WriteBytes(image, std::string(64 * 4096 + 100, '\x5A'));
            m_prompter.fileAnswer = image;
            When([&page] { return page.ProgressPos(download::kProgressBar) >= 20; }, std::move(unplug));
            ClickOn(kDownloadTab, download::kDownloadToMemoryButton);
            return;
        }
        }
    }
};

// The camera goes away between two steps, so the run's next write meets the hung-up line: the
// run ends at once and says so in the words of a lost line, not in the system's error text.
TEST_P(UnplugDuringRun, EndsTheRunInTheWordsOfALostLine)
{
    StartCurve();
    uint64_t unpluggedAt = 0;
    RunUnplugging(GetParam().run, [&] {
        // The clock is read after the kill, so the time camsim takes to go away isn't charged to
        // the run.
        Sim().Kill();
        unpluggedAt = platform::MonotonicMs();
    });
    const uint64_t ended = platform::MonotonicMs();

    ASSERT_TRUE(m_triggered) << Messages();
    // The run must notice the lost line itself and not sit out an answer's timeout.
    EXPECT_LT(ended - unpluggedAt, 3000u);
    EXPECT_EQ(Console().StatusLine().Action().toStdString(),
              std::string(GetParam().runName) + "：串口已断开，操作已中止");
    const std::string messages = Messages();
    const std::string waitCut = GetParam().waitCutMessage;
    // Two outcomes are accepted, since the loss may meet a write or a wait. A write gives exactly
    // the lost-line message. A wait gives a message beginning with waitCutMessage, where rfind
    // from position 0 tests the prefix, or no message at all when that is empty, as for the offset
    // run.
    EXPECT_TRUE(messages == "串口已断开，操作已中止\n" ||
                (waitCut.empty() ? messages.empty() : messages.rfind(waitCut, 0) == 0))
        << messages;
    EXPECT_EQ(messages.find("输入/输出错误"), std::string::npos) << messages;
    if (GetParam().run == LongRun::Curve) {
        // The third answer sets off the unplugging but may not have been taken yet, so two points
        // are certain to be kept.
        EXPECT_GE(Curve().Chart().m_lines[0].PointCount(), 2u) << "the points measured before the loss";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, UnplugDuringRun,
                         testing::Values(UnplugCase{"CurveCalibration", LongRun::Curve, "曲线校准", "串口已断开，操作已中止"},
                                         UnplugCase{"CurveOffset", LongRun::Offset, "偏移量校准", ""},
                                         UnplugCase{"CodeDownload", LongRun::Download, "代码下载", "串口已断开，操作已中止"}),
                         CaseName());
// clang-format on

}  // namespace
