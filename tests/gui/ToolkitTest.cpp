// The dialog toolkit on the offscreen platform: templates built into widgets, the helpers by
// id, the action guard, pointer pre-translation, timers, the message pump and the prompter's
// filter conversion and its notices.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

#include "GuiSupport.h"
#include "platform/MessagePump.h"
#include "resources/Dialog129CameraParamsIds.h"
#include "resources/Dialog130CameraControlIds.h"
#include "resources/Dialog132CurveCalibrationIds.h"
#include "resources/Dialog135CodeDownloadIds.h"
#include "resources/Dialog137SensorRegistersIds.h"
#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "serial/RuntimeException.h"
#include "support/CaseName.h"
#include "toolkit/CustomControls.h"
#include "toolkit/Dialog.h"
#include "toolkit/MessagePump.h"
#include "toolkit/QtPrompter.h"
#include "toolkit/TabControl.h"

namespace {

using resources::ControlKind;
namespace camera_control = resources::camera_control;
namespace camera_params = resources::camera_params;
namespace code_download = resources::code_download;
namespace curve_calibration = resources::curve_calibration;
namespace sensor_registers = resources::sensor_registers;
using toolkit::PointerAction;

// Opens the dialog's protected hooks to the tests by recording what each one is called with. The
// lists keep order and duplicates, so comparing a whole list also catches a call too many.
class ProbeDialog : public toolkit::Dialog {
public:
    using Dialog::Dialog;

    // The action and the id of the control under the pointer, with 0 where no enabled control lies
    // there.
    std::vector<std::pair<PointerAction, int>> pointer;
    std::vector<int> ticks;
    // Must be 1 once the dialog has been created and shown.
    int inits = 0;

protected:
    void OnInitDialog() override { ++inits; }
    void OnTimer(int id) override { ticks.push_back(id); }
    void OnPointerButton(PointerAction action, int id) override { pointer.emplace_back(action, id); }
};

// Builds the dialog, shows it and waits until the window is exposed, because visibility checks and
// simulated input need a window that is up. A failed wait is recorded with EXPECT, since ASSERT
// cannot be used in a function that returns a value.
std::unique_ptr<ProbeDialog> ShowDialog(int templateId)
{
    auto dialog = std::make_unique<ProbeDialog>(templateId);
    dialog->Create();
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
}

// --- templates into widgets ---------------------------------------------------------------

bool HasExpectedType(const resources::ControlTemplate& c, QWidget* w)
{
    switch (c.kind) {
    case ControlKind::GroupBox: return dynamic_cast<QGroupBox*>(w);
    case ControlKind::Label:
    case ControlKind::Icon: return dynamic_cast<QLabel*>(w);
    case ControlKind::PushButton: return dynamic_cast<QPushButton*>(w) && !static_cast<QPushButton*>(w)->isDefault();
    case ControlKind::DefPushButton: return dynamic_cast<QPushButton*>(w) && static_cast<QPushButton*>(w)->isDefault();
    case ControlKind::Edit:
        if (c.style & resources::kMultiLine)
            return dynamic_cast<QPlainTextEdit*>(w);
        return dynamic_cast<QLineEdit*>(w);
    case ControlKind::DropDownList: return dynamic_cast<QComboBox*>(w);
    case ControlKind::CheckBox: return dynamic_cast<QCheckBox*>(w);
    case ControlKind::RadioButton: return dynamic_cast<QRadioButton*>(w);
    case ControlKind::ProgressHorizontal:
        return dynamic_cast<QProgressBar*>(w) && static_cast<QProgressBar*>(w)->orientation() == Qt::Horizontal;
    case ControlKind::ProgressVertical:
        return dynamic_cast<QProgressBar*>(w) && static_cast<QProgressBar*>(w)->orientation() == Qt::Vertical;
    case ControlKind::TabControl: return dynamic_cast<toolkit::TabControl*>(w);
    case ControlKind::Custom:
        // The chart registers its class when the first one is made, so which widget comes
        // depends on what ran before in this process.
        if (toolkit::IsCustomControlRegistered(c.className))
            return w->metaObject() != &QFrame::staticMetaObject;  // not the placeholder
        return dynamic_cast<QFrame*>(w);
    }
    return false;
}

// Widgets other than the two edit classes count as not read-only, so the template test expects
// their kReadOnly bit to be clear.
bool IsReadOnly(QWidget* w)
{
    if (auto* line = dynamic_cast<QLineEdit*>(w))
        return line->isReadOnly();
    if (auto* plain = dynamic_cast<QPlainTextEdit*>(w))
        return plain->isReadOnly();
    return false;
}

// The parameter is the id of a dialog template.
class TemplateBuildTest : public testing::TestWithParam<int> {};

TEST_P(TemplateBuildTest, EveryControlHasItsKindPlaceTextAndInitialState)
{
    // The template found here is the reference against which the built window is compared. It is
    // dereferenced below, hence ASSERT.
    const resources::DialogTemplate* dialog = resources::FindDialog(GetParam());
    ASSERT_NE(dialog, nullptr);
    auto window = ShowDialog(GetParam());
    EXPECT_EQ(window->inits, 1);
    // The dialog units must come from the font in the template's own point size, since the pixel
    // positions checked below are derived from them.
    EXPECT_EQ(window->Units().cx, toolkit::BaseUnits(toolkit::DialogFont(dialog->pointSize)).cx);
    for (const resources::ControlTemplate& c : dialog->controls) {
        // The checks below find each control by its id, so those that carry kStaticId are left
        // out.
        if (c.id == resources::kStaticId)
            continue;
        QWidget* w = window->Control(c.id);
        ASSERT_NE(w, nullptr) << "control " << c.id;
        // The lookup must work both ways, from id to widget and from widget to id.
        EXPECT_EQ(window->ControlId(w), c.id);
        EXPECT_TRUE(HasExpectedType(c, w)) << "control " << c.id;
        // The position must match exactly, but the width only has to reach the template's, so a
        // widget may be wider than its template says.
        EXPECT_EQ(w->pos(), window->DialogToPixels(c.x, c.y, c.cx, c.cy).topLeft()) << "control " << c.id;
        EXPECT_GE(w->width(), window->DialogToPixels(c.x, c.y, c.cx, c.cy).width()) << "control " << c.id;
        EXPECT_EQ(window->IsEnabled(c.id), !(c.style & resources::kDisabled)) << "control " << c.id;
        EXPECT_EQ(window->IsShown(c.id), !(c.style & resources::kHidden)) << "control " << c.id;
        // For controls without a check mark this expects false on both sides.
        EXPECT_EQ(window->IsChecked(c.id), bool(c.style & resources::kChecked)) << "control " << c.id;
        EXPECT_EQ(IsReadOnly(w), bool(c.style & resources::kReadOnly)) << "control " << c.id;
        // For these two kinds the template text is not compared as a caption; the chart, for one,
        // carries it as its object name.
        if (c.kind != ControlKind::Custom && c.kind != ControlKind::Icon) {
            EXPECT_EQ(window->Text(c.id), c.text) << "control " << c.id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplateBuildTest,
                         testing::Values(resources::kAboutDialog, resources::kConsoleDialog,
                                         resources::kCameraParamsDialog, resources::kCameraControlDialog,
                                         resources::kCurveOffsetDialog, resources::kCurveCalibrationDialog,
                                         resources::kCodeDownloadDialog, resources::kSensorRegistersDialog,
                                         resources::kUserDataDialog),
                         [](const testing::TestParamInfo<int>& info) { return "Dialog" + std::to_string(info.param); });

TEST(TemplateBuild, ChartPlaceholderIsNamedAfterItsTemplateText)
{
    auto page = ShowDialog(resources::kCurveCalibrationDialog);
    QWidget* chart = page->Control(curve_calibration::kChart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->objectName().toStdString(), "FocusCurveFigure");
}

TEST(TemplateBuild, RegisteredCustomControlIsBuiltInPlaceOfThePlaceholder)
{
    // The class has no Q_OBJECT macro and therefore no meta-object of its own, which is why the
    // checks below use dynamic_cast and not qobject_cast.
    class Probe : public QWidget {
        using QWidget::QWidget;
    };
    // Must come before AddControl, which picks the widget by class name. Nothing in this test
    // takes the registration back.
    toolkit::RegisterCustomControl("CProbeCtrl", [](QWidget* parent) { return new Probe(parent); });
    auto dialog = ShowDialog(resources::kSensorRegistersDialog);

    // The two controls differ in what matters only by class name: one is registered and gets its
    // own widget, the other falls back to a QFrame.
    QWidget* known = dialog->AddControl({9001, ControlKind::Custom, "known", 300, 10, 40, 40, 0, "CProbeCtrl"});
    QWidget* unknown = dialog->AddControl({9002, ControlKind::Custom, "unknown", 350, 10, 40, 40, 0, "CNoSuchCtrl"});

    EXPECT_NE(dynamic_cast<Probe*>(known), nullptr);
    EXPECT_EQ(dynamic_cast<Probe*>(unknown), nullptr);
    EXPECT_NE(dynamic_cast<QFrame*>(unknown), nullptr);
    EXPECT_EQ(dialog->Control(9001), known);
    // Qt does not show a child that is added to a parent already visible, so AddControl has to do
    // it.
    EXPECT_TRUE(known->isVisible());
}

TEST(TemplateBuild, UpperCaseEditTurnsTypedLettersToCapitals)
{
    auto dialog = ShowDialog(resources::kSensorRegistersDialog);
    // The text goes in as single key events, as typing does; digits must pass unchanged.
    QTest::keyClicks(dialog->Control(sensor_registers::kWriteAddressEdit), "3a0f");
    EXPECT_EQ(dialog->Text(sensor_registers::kWriteAddressEdit), "3A0F");
}

// --- helpers by id ------------------------------------------------------------------------

TEST(Helpers, RadioButtonsOfAGroupExcludeEachOther)
{
    auto dialog = ShowDialog(resources::kCameraControlDialog);
    // CheckedRadio takes the id of a button in the group, not necessarily the checked one, and
    // gives 0 when none is checked.
    EXPECT_EQ(dialog->CheckedRadio(camera_control::kRadioHitachi), 0);

    dialog->CheckRadio(camera_control::kRadioPelcoD);
    EXPECT_EQ(dialog->CheckedRadio(camera_control::kRadioCustom), camera_control::kRadioPelcoD);
    gui_test::Click(*dialog, camera_control::kRadioVisca);
    EXPECT_EQ(dialog->CheckedRadio(camera_control::kRadioHitachi), camera_control::kRadioVisca);
    EXPECT_FALSE(dialog->IsChecked(camera_control::kRadioPelcoD));
    // QRadioButton ignores setChecked(false) on the checked button of an exclusive group, so
    // SetCheck needs more than that call to leave the group with no choice.
    dialog->SetCheck(camera_control::kRadioVisca, false);
    EXPECT_EQ(dialog->CheckedRadio(camera_control::kRadioHitachi), 0);
}

TEST(Helpers, ClickHandlersSeeTheNewCheckMarkAndSetCheckReportsOnlyAChange)
{
    auto dialog = ShowDialog(resources::kCameraControlDialog);
    std::vector<bool> clicked;
    std::vector<bool> changed;
    const int box = camera_control::kAutoDayNight;
    // The handler reads the box itself instead of being told its state, so it records true only if
    // the mark has changed before the handler runs.
    dialog->OnClicked(box, [&] { clicked.push_back(dialog->IsChecked(box)); });
    dialog->OnCheckChanged(box, [&](bool on) { changed.push_back(on); });

    gui_test::Click(*dialog, box);
    dialog->SetCheck(box, false);

    // The click reaches both handlers with true. SetCheck then adds false to the second list
    // alone, since it is a change but not a click.
    EXPECT_EQ(clicked, std::vector<bool>{true});
    EXPECT_EQ(changed, (std::vector<bool>{true, false}));
}

TEST(Helpers, ComboEntriesStartUnselectedAndSelectionsOutsideTheListClear)
{
    auto dialog = ShowDialog(resources::kCameraControlDialog);
    const int list = camera_control::kBaudList;
    std::vector<int> picked;
    dialog->OnSelectionChanged(list, [&] { picked.push_back(dialog->ComboSelection(list)); });

    for (const char* rate : {"4800", "9600", "19200"})
        dialog->ComboAdd(list, rate);
    // QComboBox selects the first entry added to an empty list on its own; ComboAdd must leave the
    // selection at -1.
    EXPECT_EQ(dialog->ComboSelection(list), -1);
    // The list is now 2400, 4800, 9600, 19200, so index 1 is 4800, index 2 is 9600 and index 4
    // lies just past the end.
    EXPECT_EQ(dialog->ComboInsert(list, 0, "2400"), 0);
    EXPECT_EQ(dialog->ComboText(list, 1), "4800");

    dialog->ComboSelect(list, 2);
    EXPECT_EQ(dialog->Text(list), "9600");
    dialog->ComboSelect(list, 4);
    EXPECT_EQ(dialog->ComboSelection(list), -1);
    EXPECT_TRUE(picked.empty());  // only the user's choices are reported

    // Choose stands for the user, so this selection is the first one that reaches the handler.
    gui_test::Choose(*dialog, list, 3);
    EXPECT_EQ(picked, std::vector<int>{3});
    dialog->ComboReset(list);
    EXPECT_EQ(dialog->ComboCount(list), 0);
}

TEST(Helpers, ProgressStepsAndWrapsPastTheTop)
{
    auto dialog = ShowDialog(resources::kCodeDownloadDialog);
    const int bar = code_download::kProgressBar;
    // No step has been set yet: three steps to 30 show that the default is 10.
    for (int i = 0; i < 3; ++i)
        dialog->ProgressStepIt(bar);
    EXPECT_EQ(dialog->ProgressPos(bar), 30);

    // From 15 a step of 10 leads to 25, which is 5 past the top of 20, and the bar starts again at
    // 5 instead of stopping at 20.
    dialog->ProgressSetRange(bar, 0, 20);
    dialog->ProgressSetStep(bar, 10);
    dialog->ProgressSetPos(bar, 15);
    dialog->ProgressStepIt(bar);
    EXPECT_EQ(dialog->ProgressPos(bar), 5);
}

TEST(Helpers, AnEmptyProgressRangeShowsAnEmptyBarNotABusyOne)
{
    auto dialog = ShowDialog(resources::kCodeDownloadDialog);
    // QProgressBar shows a moving busy indicator when minimum and maximum are both 0, so
    // ProgressSetRange has to keep the maximum above the minimum.
    dialog->ProgressSetRange(code_download::kProgressBar, 0, 0);
    dialog->ProgressSetPos(code_download::kProgressBar, 0);
    auto* bar = dialog->ControlAs<QProgressBar>(code_download::kProgressBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(bar->minimum(), bar->maximum());
    EXPECT_EQ(bar->value(), 0);
}

TEST(Helpers, UnknownIdsAreHarmless)
{
    auto dialog = ShowDialog(resources::kSensorRegistersDialog);
    // The three setters have no result to check; the test only needs them to return. The getters
    // answer with null, an empty string, false and -1.
    dialog->SetText(4242, "x");
    dialog->Enable(4242, false);
    dialog->ComboAdd(4242, "x");
    EXPECT_EQ(dialog->Control(4242), nullptr);
    EXPECT_EQ(dialog->Text(4242), "");
    EXPECT_FALSE(dialog->IsEnabled(4242));
    EXPECT_EQ(dialog->ComboSelection(4242), -1);
}

// --- the action guard ---------------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::function<void()> raise;
    std::string shown;
};

class ActionGuardTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ActionGuardTest, FailureOfAClickIsShownAndTheDialogGoesOn)
{
    // Declared before the dialog and so destroyed after it: the dialog never outlives the prompter
    // that takes its messages.
    gui_test::RecordingPrompter prompter;
    auto dialog = ShowDialog(resources::kCameraParamsDialog);
    int runs = 0;
    // Qt does not support exceptions that pass out of a handler into its event loop, so the guard
    // has to catch them around the handler.
    dialog->OnClicked(camera_params::kReadButton, [&] {
        ++runs;
        GetParam().raise();
    });

    // The second click shows that a failure neither disconnects the handler nor blocks later
    // messages.
    gui_test::Click(*dialog, camera_params::kReadButton);
    gui_test::Click(*dialog, camera_params::kReadButton);

    EXPECT_EQ(runs, 2);
    EXPECT_EQ(prompter.messages, (std::vector<std::string>{GetParam().shown, GetParam().shown}));
    EXPECT_TRUE(dialog->isVisible());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Failures, ActionGuardTest,
    testing::Values(
        FailureCase{"FixedText", [] { throw CRuntimeException(std::string("Thread already running - you  can't call start once!")); },
                    "Thread already running - you  can't call start once!"},
        FailureCase{"WriteFailureInChinese", [] { throw CRuntimeException(std::string("Too much data to write")); },
                    "一次写入的数据超过 4096 字节，串口驱动不能接收"},
        FailureCase{"SystemError", [] { throw CRuntimeException(EACCES); }, ExceptionText(CRuntimeException(EACCES))},
        FailureCase{"StandardException", [] { throw std::runtime_error("坏了"); }, "坏了"},
        FailureCase{"AnythingElse", [] { throw 42; }, "未知错误"}), CaseName());
// clang-format on

TEST(ActionGuard, GuardsInitialisationAndTimers)
{
    gui_test::RecordingPrompter prompter;
    // Fails in both hooks that run without a click, so the guard has to cover them separately.
    class Failing : public toolkit::Dialog {
    public:
        Failing() : Dialog(resources::kSensorRegistersDialog) {}

    protected:
        void OnInitDialog() override { throw CRuntimeException(std::string("init")); }
        void OnTimer(int) override
        {
            // The timer is stopped before the throw; otherwise it would fire again every 5 ms and
            // could add further messages to the list.
            KillTimer(3);
            throw CRuntimeException(std::string("tick"));
        }
    } dialog;

    dialog.Create();
    dialog.SetTimer(3, 5);
    // The result of the wait is not used, because the comparison below fails with the messages
    // that did arrive if there were too few.
    gui_test::WaitUntil([&] { return prompter.messages.size() == 2; });

    EXPECT_EQ(prompter.messages, (std::vector<std::string>{"init", "tick"}));
    // The controls exist although OnInitDialog threw, so a failure there does not undo the build.
    EXPECT_TRUE(dialog.Control(sensor_registers::kWriteButton) != nullptr);
}

// --- pointer pre-translation ----------------------------------------------------------------

class PointerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dialog = ShowDialog(resources::kCameraControlDialog);
        // The handle exists only once the native window has been created, so ShowDialog must come
        // first. It belongs to the dialog and must not be used after it.
        m_window = m_dialog->windowHandle();
        ASSERT_NE(m_window, nullptr);
    }

    // Gives the point in the dialog's coordinates. The dialog is the top-level widget, so these
    // are also the coordinates of the window that gets the events.
    QPoint Centre(int id) const
    {
        QWidget* w = m_dialog->Control(id);
        return w->mapTo(m_dialog.get(), w->rect().center());
    }
    void Press(QPoint at) { QTest::mousePress(m_window, Qt::LeftButton, {}, at); }
    void Release(QPoint at) { QTest::mouseRelease(m_window, Qt::LeftButton, {}, at); }

    using Seen = std::vector<std::pair<PointerAction, int>>;
    std::unique_ptr<ProbeDialog> m_dialog;
    QWindow* m_window = nullptr;
};

TEST_F(PointerTest, PressAndReleaseNameTheControlUnderThePointer)
{
    Press(Centre(camera_control::kZoomTele));
    Release(Centre(camera_control::kZoomTele));
    EXPECT_EQ(m_dialog->pointer, (Seen{{PointerAction::Press, camera_control::kZoomTele},
                                       {PointerAction::Release, camera_control::kZoomTele}}));
}

TEST_F(PointerTest, ReleaseElsewhereNamesWhatIsUnderThePointerThen)
{
    // Qt sends the release to the widget that was pressed, here kZoomTele. The dialog must report
    // kZoomWide all the same, and so has to look up the control from the pointer position.
    Press(Centre(camera_control::kZoomTele));
    Release(Centre(camera_control::kZoomWide));
    Press(Centre(camera_control::kFocusFar));
    Release(QPoint(2, 2));  // over no control
    EXPECT_EQ(m_dialog->pointer, (Seen{{PointerAction::Press, camera_control::kZoomTele},
                                       {PointerAction::Release, camera_control::kZoomWide},
                                       {PointerAction::Press, camera_control::kFocusFar},
                                       {PointerAction::Release, 0}}));
}

TEST_F(PointerTest, DisabledControlsAreNotFoundAndReportedOnce)
{
    // A disabled button gives id 0, as empty ground does. The full comparison also fails if the
    // same press is reported a second time on its way through the parents.
    m_dialog->Enable(camera_control::kZoomWide, false);
    Press(Centre(camera_control::kZoomWide));
    Release(Centre(camera_control::kZoomWide));
    EXPECT_EQ(m_dialog->pointer, (Seen{{PointerAction::Press, 0}, {PointerAction::Release, 0}}));
}

TEST_F(PointerTest, HiddenControlsAreSeenThrough)
{
    // Preset key "1" (hidden) lies on top of the mirror button.
    Press(Centre(camera_control::kPreset1));
    Release(Centre(camera_control::kPreset1));
    EXPECT_EQ(m_dialog->pointer, (Seen{{PointerAction::Press, camera_control::kMirror},
                                       {PointerAction::Release, camera_control::kMirror}}));
}

TEST_F(PointerTest, SecondPressOfADoubleClickIsReportedAsSuch)
{
    // A double click consists of four events; only the third, the second press, has an action of
    // its own.
    QTest::mouseDClick(m_window, Qt::LeftButton, {}, Centre(camera_control::kFocusFar));
    EXPECT_EQ(m_dialog->pointer, (Seen{{PointerAction::Press, camera_control::kFocusFar},
                                       {PointerAction::Release, camera_control::kFocusFar},
                                       {PointerAction::DoubleClick, camera_control::kFocusFar},
                                       {PointerAction::Release, camera_control::kFocusFar}}));
}

TEST_F(PointerTest, WidgetEventsCountAsWell)
{
    QTest::mouseClick(m_dialog->Control(camera_control::kFocusNear), Qt::LeftButton);
    EXPECT_EQ(m_dialog->pointer, (Seen{{PointerAction::Press, camera_control::kFocusNear},
                                       {PointerAction::Release, camera_control::kFocusNear}}));
}

// --- keys of a window of its own ---------------------------------------------------------------

TEST(DialogKeys, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    auto ok = ShowDialog(resources::kAboutDialog);
    // The key goes to the dialog and not to a button, so the dialog has to find its default button
    // itself.
    QTest::keyClick(ok.get(), Qt::Key_Return);
    EXPECT_TRUE(ok->HasEnded());
    EXPECT_EQ(ok->Result(), resources::kIdOk);

    auto cancel = ShowDialog(resources::kAboutDialog);
    QTest::keyClick(cancel.get(), Qt::Key_Escape);
    EXPECT_TRUE(cancel->HasEnded());
    EXPECT_EQ(cancel->Result(), resources::kIdCancel);
}

TEST(DialogKeys, DoModalReturnsTheResultOfEndDialog)
{
    ProbeDialog dialog(resources::kAboutDialog);
    // Queued before DoModal because that call blocks: the timer can fire only in the loop that
    // DoModal runs. The 77 belongs to no button and shows that the result is handed through as it
    // is.
    QTimer::singleShot(0, [&] { dialog.EndDialog(77); });
    EXPECT_EQ(dialog.DoModal(), 77);
    EXPECT_FALSE(dialog.isVisible());
}

// --- timers and the message pump -----------------------------------------------------------------

TEST(Timers, TickByIdUntilKilled)
{
    auto dialog = ShowDialog(resources::kSensorRegistersDialog);
    dialog->SetTimer(7, 5);
    dialog->SetTimer(7, 5);  // a restart, not a second timer
    // Waits for several ticks, since a single one would not show that the timer repeats.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return dialog->ticks.size() >= 3; }));
    EXPECT_TRUE(dialog->HasTimer(7));
    EXPECT_FALSE(dialog->HasTimer(8));

    dialog->KillTimer(7);
    // The count is taken after KillTimer. The 50 ms that follow are ten periods of 5 ms, enough
    // for a timer still running to show itself.
    const size_t seen = dialog->ticks.size();
    gui_test::Spin(50);

    EXPECT_FALSE(dialog->HasTimer(7));
    EXPECT_EQ(dialog->ticks.size(), seen);
    // Every recorded tick must carry the id 7. The cast matches the signed type that std::count
    // returns.
    EXPECT_EQ(std::count(dialog->ticks.begin(), dialog->ticks.end(), 7), static_cast<long>(seen));
}

// The parameter is the requested wait in milliseconds.
class QtPumpLength : public testing::TestWithParam<unsigned> {};

// PumpMessages(ms) lasts at least ms + 1 under either pump: the waits' poll counts are sized on
// it. The worker's queued call runs meanwhile.
TEST_P(QtPumpLength, WaitRunsCallsQueuedFromAWorkerAndLastsAtLeastItsTimePlusOne)
{
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        QMetaObject::invokeMethod(
            qApp, [&] { ran = true; }, Qt::QueuedConnection);
    });
    worker.join();
    QElapsedTimer clock;
    clock.start();

    toolkit::WaitWithEvents(GetParam());

    EXPECT_GE(clock.nsecsElapsed(), (static_cast<qint64>(GetParam()) + 1) * 1'000'000);
    EXPECT_TRUE(ran);
}

// The zero case matters most: even then the queued call must run and a full millisecond must pass.
INSTANTIATE_TEST_SUITE_P(Waits, QtPumpLength, testing::Values(0u, 10u, 30u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                             return "Ms" + std::to_string(info.param);
                         });

TEST(MessagePump, PumpMessagesUsesTheInstalledQtPump)
{
    toolkit::InstallQtMessagePump();
    bool fired = false;
    // Fires only if PumpMessages really processes Qt events during its 40 ms; a plain sleep would
    // leave the flag false.
    QTimer::singleShot(1, [&] { fired = true; });
    PumpMessages(40);
    // Puts an empty pump back before the check, so the Qt pump does not stay installed for tests
    // that run later in this process.
    platform::InstallMessagePump({});
    EXPECT_TRUE(fired);
}

// --- the prompter's file filter -----------------------------------------------------------------

struct FilterCase {
    const char* name;
    const char* windowsForm;
    const char* qtForm;
};

class FileFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FileFilterTest, ConvertsToQtForm)
{
    EXPECT_EQ(toolkit::QtFileFilter(GetParam().windowsForm).toStdString(), GetParam().qtForm);
}

INSTANTIATE_TEST_SUITE_P(Filters, FileFilterTest,
                         testing::Values(FilterCase{"TwoFilters", "LDR文件 (*.ldr)|*.ldr|All Files (*.*)|*.*||",
                                                    "LDR文件 (*.ldr);;All Files (*)"},
                                         FilterCase{"PatternList", "Images|*.bmp;*.png||", "Images (*.bmp *.png)"},
                                         FilterCase{"WithoutClosingBars", "Text (*.txt)|*.txt", "Text (*.txt)"},
                                         FilterCase{"Empty", "", ""}),
                         CaseName());

}  // namespace

namespace {

// Qt lists top-level widgets whether shown or not, so a box that was closed but still exists has
// to be filtered out by its visibility.
QList<QMessageBox*> VisibleBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}

// A notice comes up while the caller goes on, so a wait beneath it keeps running; a second one
// replaces the text of the box still up instead of stacking another.
TEST(Notice, ReturnsAtOnceAndKeepsOneBoxUp)
{
    toolkit::QtPrompter prompter("标题");
    ProbeDialog owner(resources::kAboutDialog);
    owner.Create();
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    prompter.ShowNotice("第一");
    prompter.ShowNotice("第二");
    // ASSERT, because first() must not be called on an empty list.
    ASSERT_EQ(VisibleBoxes().size(), 1);
    QMessageBox* box = VisibleBoxes().first();
    EXPECT_EQ(box->text(), QStringLiteral("第二"));
    // A modal box would block input to the owner window while the notice is up.
    EXPECT_EQ(box->windowModality(), Qt::NonModal);

    // After the box is closed the prompter must bring one up again with the new text, so it may
    // not rely on the old box still being visible.
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([] { return VisibleBoxes().isEmpty(); }, 5000));
    prompter.ShowNotice("第三");
    ASSERT_EQ(VisibleBoxes().size(), 1);
    EXPECT_EQ(VisibleBoxes().first()->text(), QStringLiteral("第三"));
}

}  // namespace
