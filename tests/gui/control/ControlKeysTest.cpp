// The control page from the keyboard, against camsim, and the tooltips that name what each
// button sends.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "camera/ControlFrames.h"
#include "camera/MorvenMsgHandle.h"
#include "gui/ConsoleOnCamsim.h"
#include "resources/Dialog130CameraControlIds.h"
#include "support/CaseName.h"
#include "toolkit/KeyState.h"

namespace {

using gui_test::Count;
using namespace resources::camera_control;
using enum ControlProtocol;

constexpr int kRadios[] = {kRadioHitachi, kRadioPelcoD, kRadioVisca, kRadioCustom};  // by ControlProtocol

// Tests start the console, choose a protocol and set the focus before taking a Mark, so log
// entries from that setup are not counted. SettledLogSince then returns what camsim logged after
// the mark.
class ControlKeysFixture : public gui_test::ConsoleOnCamsim {
protected:
    ControlKeysFixture() : ConsoleOnCamsim("control-keys-") {}

    // Chooses the protocol by clicking its radio button. The enumerator's value is the index, so
    // reordering either the enum or kRadios alone would select a different protocol.
    void SelectProtocol(ControlProtocol protocol) { Click(kRadios[static_cast<size_t>(protocol)]); }

    // A key event as the platform delivers it to the control that has the keyboard.
    static void SendKey(QWidget* focus, QEvent::Type type, int key, bool autoRepeat)
    {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        // sendEvent calls the handler directly and returns when it is done, so the next event is
        // not sent before this one has been handled.
        QApplication::sendEvent(focus, &event);
    }
    // Down, `repeats` auto-repeat pairs as X11 sends them (release and press), then up.
    static void HoldKey(QWidget* focus, int key, int repeats)
    {
        // With five repeats this makes twelve events: a real press, five flagged release and press
        // pairs, and a real release. Only the first and last lack the repeat flag, which is what
        // tells them from the pairs.
        SendKey(focus, QEvent::KeyPress, key, false);
        for (int i = 0; i < repeats; ++i) {
            SendKey(focus, QEvent::KeyRelease, key, true);
            SendKey(focus, QEvent::KeyPress, key, true);
        }
        SendKey(focus, QEvent::KeyRelease, key, false);
    }
    QWidget* Focus(int id)
    {
        QWidget* control = Page().Control(id);
        control->setFocus();
        return control;
    }
};

// The Pelco-D strings end in a checksum, the sum of the five bytes after FF modulo 256. For tilt
// up, 01 + 00 + 08 + 00 + FF = 108 in hex, which leaves 08; a new case needs the same sum.
struct KeyCase {
    const char* name;
    ControlProtocol protocol;
    int key;
    const char* start;  // camsim's decoding of the start frame
    const char* stop;
};

class ControlKeysTest : public ControlKeysFixture, public testing::WithParamInterface<KeyCase> {};

TEST_P(ControlKeysTest, HeldKeySendsOneStartAndOneStop)
{
    const KeyCase& c = GetParam();
    Start(CMorvenConsoleDlg::kControlTab);
    SelectProtocol(c.protocol);
    // A button that holds nothing: the key is the page's, not the button's.
    QWidget* focus = Focus(kMirror);
    // Taken after the protocol and focus are set, so that the counts below cover the key alone.
    const size_t mark = Mark();
    HoldKey(focus, c.key, 5);
    const std::string log = SettledLogSince(mark);
    // If start and stop decode to the same text, one search finds both, so the expected count is
    // two.
    if (std::string(c.start) == c.stop) {
        EXPECT_EQ(Count(log, c.start), 2u) << log;
    } else {
        EXPECT_EQ(Count(log, c.start), 1u) << log;
        EXPECT_EQ(Count(log, c.stop), 1u) << log;
    }
    // Comparing the first start with the last stop checks their order; the counts above already
    // ensure that both were found.
    EXPECT_LT(log.find(c.start), log.rfind(c.stop)) << log;
    // The key acts through the page, so the on-screen button must not be left looking pressed, in
    // particular for the Page Up case that zooms the same way.
    EXPECT_FALSE(Page().ControlAs<QAbstractButton>(kZoomTele)->isDown());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, ControlKeysTest,
    testing::Values(
        KeyCase{"zoom_tele_page_up_pelco", PelcoD, Qt::Key_PageUp, "pelco-d [FF 01 00 20 00 00 21]", "pelco-d [FF 01 00 00 00 00 01]"},
        KeyCase{"zoom_wide_page_down_visca", Visca, Qt::Key_PageDown, "visca [81 01 04 07 03 FF]", "visca [81 01 04 07 00 FF]"},
        KeyCase{"focus_far_home_hitachi", Hitachi, Qt::Key_Home, "hitachi [:WFCBBAA]", "hitachi [:WFCBBFE]"},
        KeyCase{"focus_near_end_custom", Custom, Qt::Key_End, "pelco-d [FF 01 01 00 00 00 02]", "pelco-d [FF 01 00 00 00 00 01]"},
        KeyCase{"tilt_up_arrow_pelco", PelcoD, Qt::Key_Up, "pelco-d [FF 01 00 08 00 FF 08]", "pelco-d [FF 01 00 00 00 00 01]"},
        KeyCase{"pan_left_arrow_pelco", PelcoD, Qt::Key_Left, "pelco-d [FF 01 00 04 FF 00 04]", "pelco-d [FF 01 00 00 00 00 01]"}),
    CaseName());
// clang-format on

TEST_F(ControlKeysFixture, SpaceOnAFocusedHoldButtonPressesAndReleasesIt)
{
    Start(CMorvenConsoleDlg::kControlTab);
    SelectProtocol(PelcoD);
    QWidget* zoomWide = Focus(kZoomWide);
    const size_t mark = Mark();
    SendKey(zoomWide, QEvent::KeyPress, Qt::Key_Space, false);
    EXPECT_TRUE(Page().ControlAs<QAbstractButton>(kZoomWide)->isDown());
    // A repeated press while the button is down must not send a second start. The release that
    // follows is unflagged and so counts as the real one.
    SendKey(zoomWide, QEvent::KeyPress, Qt::Key_Space, true);
    SendKey(zoomWide, QEvent::KeyRelease, Qt::Key_Space, false);
    const std::string log = SettledLogSince(mark);
    EXPECT_EQ(Count(log, "pelco-d [FF 01 00 40 00 00 41]"), 1u) << log;
    EXPECT_EQ(Count(log, "pelco-d [FF 01 00 00 00 00 01]"), 1u) << log;
}

struct RepeatCase {
    const char* name;
    int key;
    int focus;
    const char* start;
};

class LateRepeatTest : public ControlKeysFixture, public testing::WithParamInterface<RepeatCase> {
protected:
    // The probe installed by the test body holds a reference to a local of that body, so it must
    // not stay installed afterwards. This destructor runs before the base fixture's, so the probe
    // is replaced by an empty one before the console is torn down.
    ~LateRepeatTest() override { toolkit::InstallKeyStateProbe({}); }
};

// On a busy machine Qt reads X11's repeat pairs before their press has come in and reports a
// plain release and press, at whatever intervals the load leaves: the key's own state still
// tells them from the real release.
TEST_P(LateRepeatTest, HeldKeySendsOneStartAndOneStop)
{
    const RepeatCase& c = GetParam();
    Start(CMorvenConsoleDlg::kControlTab);
    SelectProtocol(PelcoD);
    bool held = true;
    // The probe reads held at the moment of each call, so the test decides what the keyboard
    // reports independently of the events it sends.
    toolkit::InstallKeyStateProbe(
        [&held](const QKeyEvent&) { return held ? toolkit::KeyState::Down : toolkit::KeyState::Up; });
    QWidget* focus = Focus(c.focus);
    const size_t mark = Mark();
    SendKey(focus, QEvent::KeyPress, c.key, false);
    // Each value is the wait after a press, and half of it the wait between release and press. The
    // longest such break is 250 / 2 = 125 ms, so a handler that took a shorter silence for a real
    // release would send a stop too early.
    constexpr int kGapsMs[] = {3, 41, 0, 17, 90, 1, 38, 250, 5, 40};
    for (size_t i = 0; i < std::size(kGapsMs); ++i) {
        // Pairs 2, 5 and 8 carry the repeat flag and the other seven look like real releases and
        // presses, so both forms occur within one hold.
        const bool flagged = i % 3 == 2;  // now and then Qt does see the repeat
        SendKey(focus, QEvent::KeyRelease, c.key, flagged);
        gui_test::Spin(kGapsMs[i] / 2);
        SendKey(focus, QEvent::KeyPress, c.key, flagged);
        gui_test::Spin(kGapsMs[i]);
    }
    // The state must change before the last release is sent, or that release would look like
    // another repeat and no stop would follow.
    held = false;
    SendKey(focus, QEvent::KeyRelease, c.key, false);
    const std::string log = SettledLogSince(mark);
    EXPECT_EQ(Count(log, c.start), 1u) << log;
    EXPECT_EQ(Count(log, "pelco-d [FF 01 00 00 00 00 01]"), 1u) << log;
    EXPECT_LT(log.find(c.start), log.rfind("pelco-d [FF 01 00 00 00 00 01]")) << log;
}

// Page Up and Home go to a button that does not hold, so the page handles them, while Space goes
// to the focused hold button itself. Both routes have to recognise late repeats.
INSTANTIATE_TEST_SUITE_P(
    Keys, LateRepeatTest,
    testing::Values(RepeatCase{"page_up", Qt::Key_PageUp, kMirror, "pelco-d [FF 01 00 20 00 00 21]"},
                    RepeatCase{"home", Qt::Key_Home, kMirror, "pelco-d [FF 01 00 80 00 00 81]"},
                    RepeatCase{"space_on_zoom_wide", Qt::Key_Space, kZoomWide, "pelco-d [FF 01 00 40 00 00 41]"}),
    CaseName());

struct SilentKeyCase {
    const char* name;
    ControlProtocol protocol;
    int focus;
    int key;
};

class SilentKeyTest : public ControlKeysFixture, public testing::WithParamInterface<SilentKeyCase> {};

TEST_P(SilentKeyTest, SendsNothing)
{
    Start(CMorvenConsoleDlg::kControlTab);
    SelectProtocol(GetParam().protocol);
    QWidget* focus = Focus(GetParam().focus);
    const size_t mark = Mark();
    HoldKey(focus, GetParam().key, 2);
    const std::string log = SettledLogSince(mark);
    // Three prefixes serve four protocols, since the Custom lens key above is logged as pelco-d.
    for (const char* source : {"pelco-d ", "hitachi ", "visca "})
        EXPECT_EQ(log.find(source), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SilentKeyTest,
    testing::Values(SilentKeyCase{"arrows_where_the_pad_is_disabled", Hitachi, kMirror, Qt::Key_Up},
                    SilentKeyCase{"arrows_where_the_pad_is_hidden", Custom, kFlip, Qt::Key_Right},
                    SilentKeyCase{"home_in_the_address_edit_moves_its_cursor", PelcoD, kAddressEdit, Qt::Key_Home}),
    CaseName());

// --- tooltips ------------------------------------------------------------------------------------

std::string Described(const ControlFrames& frames)
{
    std::string text;
    for (const ControlFrame& frame : frames)
        text += (text.empty() ? "" : "\n") + DescribeFrame(frame);
    return frames.empty() ? "不发送" : text;
}

std::string HoldTip(const ControlFrames& press, const ControlFrames& release)
{
    return "按下：" + Described(press) + "\n松开：" + Described(release);
}

class ToolTipTest : public ControlKeysFixture, public testing::WithParamInterface<ControlProtocol> {
protected:
    std::string Tip(int id) const { return Page().Control(id)->toolTip().toStdString(); }
};

// Expected texts are built from the frame encoders, so this test checks that each button is tied
// to the right encoder and arguments, not the bytes themselves.
TEST_P(ToolTipTest, EachButtonNamesTheFramesOfTheEncoders)
{
    const ControlProtocol p = GetParam();
    StartClosed(CMorvenConsoleDlg::kControlTab);
    SelectProtocol(p);
    if (p == PelcoD)
        Page().SetText(kAddressEdit, "12");
    // Address 12 is entered for Pelco-D alone, which shows that its tooltips follow the edit
    // field; the other protocols are expected to use address 1.
    const uint8_t a = p == PelcoD ? 12 : 1;
    // Pan and tilt frames are expected for Pelco-D alone. Elsewhere both lists are empty, so the
    // tip says for press and release alike that nothing is sent.
    const ControlFrames panTiltStop = p == PelcoD ? PanTiltFrames(PanTiltMotion::Stop, a) : ControlFrames{};

    EXPECT_EQ(Tip(kZoomTele), HoldTip(LensFrames(LensMotion::ZoomTele, p, a), LensFrames(LensMotion::ZoomStop, p, a)));
    EXPECT_EQ(Tip(kZoomWide), HoldTip(LensFrames(LensMotion::ZoomWide, p, a), LensFrames(LensMotion::ZoomStop, p, a)));
    EXPECT_EQ(Tip(kFocusFar), HoldTip(LensFrames(LensMotion::FocusFar, p, a), LensFrames(LensMotion::FocusStop, p, a)));
    EXPECT_EQ(Tip(kFocusNear),
              HoldTip(LensFrames(LensMotion::FocusNear, p, a), LensFrames(LensMotion::FocusStop, p, a)));
    EXPECT_EQ(Tip(kUp), HoldTip(p == PelcoD ? PanTiltFrames(PanTiltMotion::TiltUp, a) : ControlFrames{}, panTiltStop));
    EXPECT_EQ(Tip(kDay), Described(DayModeFrames(p, a)));
    EXPECT_EQ(Tip(kNight), Described(NightModeFrames(p, a)));
    EXPECT_EQ(Tip(kAutoDayNight), Described(AutoDayNightFrames(p, true, a)));
    EXPECT_EQ(Tip(kFocusManual), Described(PresetFrames(PresetAction::Call, 71, a)));
    EXPECT_EQ(Tip(kMirror), Described(MirrorFrames(p, 0)));
    EXPECT_EQ(Tip(kFlip), Described(FlipFrames(p, 0)));
    EXPECT_EQ(Tip(kResetOrFreeze), Described(ResetOrFreezeFrames(p, 0)));
    EXPECT_EQ(Tip(kPreset2), Described(PresetFrames(PresetAction::Call, 2, a)));
    // Baud "9600" (index 1), no parity: preset 75, then 62.
    EXPECT_EQ(Tip(kSerialSet), Described(PresetFrames(PresetAction::Call, 75, a)) + "\n" +
                                   Described(PresetFrames(PresetAction::Call, 62, a)));
}

// Names the test instances, with kNames in the same order as the enumerators because the value is
// used as the index.
std::string ProtocolName(const testing::TestParamInfo<ControlProtocol>& info)
{
    constexpr const char* kNames[] = {"Hitachi", "PelcoD", "Visca", "Custom"};
    return kNames[static_cast<size_t>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Protocols, ToolTipTest, testing::Values(Hitachi, PelcoD, Visca, Custom), ProtocolName);

// Uses literal texts, so it also pins the wording and bytes that the parameterised test takes from
// the encoders. The first check relies on Hitachi being selected at start.
TEST_F(ControlKeysFixture, ToolTipsFollowWhatAClickChanged)
{
    StartClosed(CMorvenConsoleDlg::kControlTab);
    EXPECT_EQ(Page().Control(kZoomTele)->toolTip().toStdString(), "按下：Hitachi :WFCBB99\n松开：Hitachi :WFCBBFE");
    SelectProtocol(PelcoD);
    EXPECT_EQ(Page().Control(kZoomTele)->toolTip().toStdString(),
              "按下：Pelco-D FF 01 00 20 00 00 21\n松开：Pelco-D FF 01 00 00 00 00 01");
    Click(kPresetSet);  // the keys store next
    EXPECT_EQ(Page().Control(kPreset1)->toolTip().toStdString(), "Pelco-D FF 01 00 03 00 01 05");
    // The preset number occupies one byte of the frame, as the 01 before the checksum 05 shows,
    // and 300 does not fit into it, so the call button is expected to announce that nothing is
    // sent.
    Page().SetText(kPresetEdit, "300");
    EXPECT_EQ(Page().Control(kPresetCall)->toolTip().toStdString(), "不发送");
}

}  // namespace
