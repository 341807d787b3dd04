// The camera control page in the real console window on the offscreen platform, against
// camsim: every check reads the bytes camsim decoded from the line.
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gui/ConsoleOnCamsim.h"
#include "pages/control/SerialConsole.h"
#include "resources/Dialog102ConsoleIds.h"
#include "resources/Dialog130CameraControlIds.h"

#include "support/CaseName.h"
#include "support/Hex.h"

namespace {

using gui_test::Choose;
using gui_test::Count;
using gui_test::kPortClosedMessage;
using gui_test::WaitUntil;

using namespace resources::camera_control;
namespace panel = resources::console;

// These groups mirror how a protocol column treats the page: ExpectColumn applies one expected
// flag to a whole array, so a widget belongs here only if it is shown or enabled together with the
// rest of its group.
constexpr int kDirections[] = {kUp, kDown, kLeft, kRight};
constexpr int kLimitWidgets[] = {kZoomMinLabel,  kZoomMinEdit,  kZoomMaxLabel, kZoomMaxEdit,
                                 kSetValueLabel, kSetValueEdit, kReadLimits};
constexpr int kAddressWidgets[] = {kAddressGroup, kAddressEdit, kAddressUpdate};
constexpr int kSerialWidgets[] = {kBaudList, kParityList, kSerialSet};
constexpr int kFocusModes[] = {kFocusAuto, kFocusManual, kFocusOnePush};
constexpr int kPresetWidgets[] = {kPreset1, kPreset2,     kPreset3,    kPresetSet, kPresetClear,
                                  kTour,    kPresetLabel, kPresetEdit, kPresetCall};

// The log's name for a Pelco-D frame, checksum summed here on its own.
std::string Pelco(int address, int command1, int command2, int data1, int data2)
{
    // The leading 0xFF stays out of the sum, and the mask keeps the low byte. Calling preset 70 at
    // address 255 gives 255 + 7 + 70 = 332, or 0x14C, so the checksum is 0x4C.
    const int sum = (address + command1 + command2 + data1 + data2) & 0xFF;
    return "pelco-d [" + HexText({0xFF, address, command1, command2, data1, data2, sum}) + "]";
}
// Calling, storing and clearing a preset differ only in the second command byte: 0x07, 0x03 and
// 0x05. The preset number travels in the last data byte. Address 1 is the default because the page
// starts with "1" in its address box.
std::string CallPreset(int preset, int address = 1) { return Pelco(address, 0x00, 0x07, 0x00, preset); }
std::string SetPreset(int preset, int address = 1) { return Pelco(address, 0x00, 0x03, 0x00, preset); }
std::string ClearPreset(int preset, int address = 1) { return Pelco(address, 0x00, 0x05, 0x00, preset); }
// A Visca frame has no checksum; the closing 0xFF ends it. Only the command and its parameter vary
// here, so Visca(0x07, 0x03) stands for the bytes 81 01 04 07 03 FF.
std::string Visca(int command, int parameter)
{
    return "visca [" + HexText({0x81, 0x01, 0x04, command, parameter, 0xFF}) + "]";
}
std::string Hitachi(const char* text) { return "hitachi [" + std::string(text) + "]"; }
// The frame has the Pelco-D layout but is expected under the "custom" source name. Its address is
// fixed at 1 and its other bytes are zero, so the checksum is just 1 + command1: 0x41 for 0x40 and
// 0x61 for 0x60.
std::string Freeze(int command1)
{
    return "custom [" + HexText({0xFF, 0x01, command1, 0x00, 0x00, 0x00, (1 + command1) & 0xFF}) + "]";
}

// The shared console fixture on the control page, with pointer input through the window and
// a settled log in camsim's own decoding.
class SerialConsoleTest : public gui_test::ConsoleOnCamsim {
protected:
    SerialConsoleTest() : ConsoleOnCamsim("control-") {}

    // The console on camsim's port alone, the port opened through the panel, the first tab shown.
    void Start(std::vector<std::string> simArgs = {})
    {
        ConsoleOnCamsim::Start(CMorvenConsoleDlg::kControlTab, std::move(simArgs));
        // A failed ASSERT in the base Start returns only from that function, not from this one.
        // Without this check the code would go on to ask for a page that may never have been
        // created.
        if (HasFatalFailure())
            return;
        // The base fixture hands out its page as a general type. The cast yields null if another
        // tab is showing, and the assertion then ends the setup before a test can use the pointer.
        m_control = dynamic_cast<CSerialConsole*>(&ConsoleOnCamsim::Page());
        ASSERT_NE(m_control, nullptr);
    }

    // Hides the base Page so that tests get the concrete type. It dereferences m_control
    // unchecked, so it may only be called after Start has succeeded.
    CSerialConsole& Page() const { return *m_control; }

    void Select(int radio) { Click(Page(), radio); }

    // Waits until camsim has logged `what` after `mark`.
    bool Logged(size_t mark, const std::string& what, int timeoutMs = 5000) const
    {
        // Reads the log afresh on each poll and looks for a plain substring, so `what` may be part
        // of a line and may stand anywhere after the mark.
        return WaitUntil([&] { return LogSince(mark).find(what) != std::string::npos; }, timeoutMs);
    }
    // What camsim decoded from the line after `mark`, one line each without its time stamp. A
    // frame written behind the page's own is decoded after them: once it shows, nothing the
    // page sent is still on its way. Hides the shared fixture's form: these tests compare the
    // decoded lines whole.
    std::string SettledLogSince(size_t mark)
    {
        // A call of preset 0x63 (99) at address 1, with checksum 0x01 + 0x07 + 0x63 = 0x6B. The
        // log is cut at the first such frame, so a test must not make the page call preset 99 at
        // address 1 itself.
        static constexpr uint8_t kFence[] = {0xFF, 0x01, 0x00, 0x07, 0x00, 0x63, 0x6B};
        // The fence goes straight to the port the page shares, behind whatever the page has
        // already written. The port must be open for this, which is why tests that close it open
        // it again before they ask for a settled log.
        Console().SharedPort().Write(kFence, sizeof kFence);
        // An EXPECT rather than an ASSERT, because the function returns a value. If the fence
        // never shows, the test is marked as failed and the lines logged so far are still
        // returned.
        EXPECT_TRUE(Logged(mark, CallPreset(0x63))) << LogSince(mark);
        std::istringstream lines(LogSince(mark));
        std::string decoded;
        for (std::string line; std::getline(lines, line);) {
            // The first "] " ends the time stamp; the brackets around the frame bytes come later
            // in the line. A line without a stamp is kept whole.
            const size_t stamp = line.find("] ");
            const std::string text = stamp == std::string::npos ? line : line.substr(stamp + 2);
            if (text.starts_with(CallPreset(0x63)))
                break;
            // Only lines that open with a decoder's name count as traffic, so camsim's other log
            // lines cannot spoil a comparison with the empty string. "unknown " is in the list so
            // that bytes camsim could not decode still show up as something sent.
            for (const char* source : {"pelco-d ", "hitachi ", "visca ", "custom ", "framed ", "unknown "})
                if (text.starts_with(source))
                    decoded += text + "\n";
        }
        return decoded;
    }

    // Mouse events are sent to the console's top-level window, so every point has to be in that
    // window's coordinates, not in those of the page or the button.
    QPoint WindowPoint(QWidget* widget, QPoint local) const { return widget->mapTo(&Console(), local); }
    QPoint CentreOf(int id) const
    {
        QWidget* control = Page().Control(id);
        return WindowPoint(control, control->rect().center());
    }
    // A spot of the page where no control lies.
    QPoint Nowhere() const { return WindowPoint(&Page(), Page().DialogToPixels(2, 2, 1, 1).center()); }

    // Pointer input through the window, as the platform delivers it.
    void Press(QPoint at) { QTest::mousePress(Console().windowHandle(), Qt::LeftButton, {}, at); }
    // Qt delivers a release to the widget that took the press, wherever the pointer is by then.
    // Sending both through the window keeps that rule in play, so a button pressed and then left
    // still learns of the release.
    void Release(QPoint at) { QTest::mouseRelease(Console().windowHandle(), Qt::LeftButton, {}, at); }
    // QTest produces the whole gesture here: press, release, second press reported as a double
    // click, and second release. A test that calls this must not add its own Press or Release.
    void DoubleClick(QPoint at) { QTest::mouseDClick(Console().windowHandle(), Qt::LeftButton, {}, at); }

private:
    // Null until Start has found the page. The fixture does not own it.
    CSerialConsole* m_control = nullptr;
};

// --- protocol columns -------------------------------------------------------------------------

enum class Enabled { No, Yes, AsBefore };  // AsBefore: left as the previous column had it

// The full state the page must show once a protocol is selected. Two values mean that the column
// leaves something alone: Enabled::AsBefore for a widget's enabling and a null resetCaption for
// the button text. Both are checked against a Before captured ahead of the selection.
struct Column {
    const char* name;
    int radio;
    const char* directionCaption;
    const char* modeCaption;
    bool modeEnabled;
    bool directionsShown;
    Enabled directionsEnabled;
    Enabled menuSetEnabled;   // kMenuSet
    Enabled menuKeysEnabled;  // kMenuMenu and kMenuBack
    bool limitsShown;
    bool addressShown;
    bool serialAndFocusEnabled;
    const char* imageCaption;
    bool mirrorFlipShown;
    bool mirrorFlipEnabled;
    bool resetShown;
    bool resetEnabled;
    const char* resetCaption;  // nullptr: the caption the previous column left
    bool presetsShown;
};

// This is also the column the page starts in. It disables kMenuSet but leaves kMenuMenu and
// kMenuBack as they were: after Pelco-D they stay enabled, although hidden.
constexpr Column kHitachiColumn = {
    .name = "Hitachi",
    .radio = kRadioHitachi,
    .directionCaption = "方向控制",
    .modeCaption = "模式切换",
    .modeEnabled = false,
    .directionsShown = true,
    .directionsEnabled = Enabled::No,
    .menuSetEnabled = Enabled::No,
    .menuKeysEnabled = Enabled::AsBefore,
    .limitsShown = false,
    .addressShown = false,
    .serialAndFocusEnabled = false,
    .imageCaption = "图像状态",
    .mirrorFlipShown = true,
    .mirrorFlipEnabled = true,
    .resetShown = true,
    .resetEnabled = true,
    .resetCaption = "状态重置",
    .presetsShown = false,
};
// The one column that shows the address and preset widgets and enables the serial and focus ones.
// It hides the reset button without renaming it, so the caption from the column before remains:
// "状态重置" after Hitachi, "图像冻结" after Visca or Custom.
constexpr Column kPelcoColumn = {
    .name = "PelcoD",
    .radio = kRadioPelcoD,
    .directionCaption = "方向控制",
    .modeCaption = "模式切换",
    .modeEnabled = true,
    .directionsShown = true,
    .directionsEnabled = Enabled::Yes,
    .menuSetEnabled = Enabled::Yes,
    .menuKeysEnabled = Enabled::Yes,
    .limitsShown = false,
    .addressShown = true,
    .serialAndFocusEnabled = true,
    .imageCaption = "预置位设置",
    .mirrorFlipShown = false,
    .mirrorFlipEnabled = false,
    .resetShown = false,
    .resetEnabled = true,
    .resetCaption = nullptr,
    .presetsShown = true,
};
// Apart from its name and radio button, this column differs from Hitachi only in the reset button,
// which is captioned "图像冻结" and disabled.
constexpr Column kViscaColumn = {
    .name = "Visca",
    .radio = kRadioVisca,
    .directionCaption = "方向控制",
    .modeCaption = "模式切换",
    .modeEnabled = false,
    .directionsShown = true,
    .directionsEnabled = Enabled::No,
    .menuSetEnabled = Enabled::No,
    .menuKeysEnabled = Enabled::AsBefore,
    .limitsShown = false,
    .addressShown = false,
    .serialAndFocusEnabled = false,
    .imageCaption = "图像状态",
    .mirrorFlipShown = true,
    .mirrorFlipEnabled = true,
    .resetShown = true,
    .resetEnabled = false,
    .resetCaption = "图像冻结",
    .presetsShown = false,
};
// The direction pad is hidden here and its enabling is not touched, so the hidden keys are still
// enabled after Pelco-D and still disabled after Hitachi or Visca. The limit widgets appear in
// this column alone.
constexpr Column kCustomColumn = {
    .name = "Custom",
    .radio = kRadioCustom,
    .directionCaption = "定点对焦",
    .modeCaption = "变倍",
    .modeEnabled = true,
    .directionsShown = false,
    .directionsEnabled = Enabled::AsBefore,
    .menuSetEnabled = Enabled::AsBefore,
    .menuKeysEnabled = Enabled::AsBefore,
    .limitsShown = true,
    .addressShown = false,
    .serialAndFocusEnabled = false,
    .imageCaption = "图像状态",
    .mirrorFlipShown = true,
    .mirrorFlipEnabled = false,
    .resetShown = true,
    .resetEnabled = true,
    .resetCaption = "图像冻结",
    .presetsShown = false,
};

// What the page showed before a selection: the states a column leaves alone.
struct Before {
    std::string resetCaption;
    std::map<int, bool> enabled;  // empty: not known
};

// Must run before the click that selects the next column. Taken afterwards, it would compare the
// page with itself, and each "left as it was" check would pass whatever happened.
Before Capture(const CSerialConsole& page)
{
    Before before{page.Text(kResetOrFreeze), {}};
    // These are the widgets that some column marks AsBefore. One that newly gets that mark must be
    // added here too, because ExpectEnabled checks nothing for an id it does not find in the map.
    for (int id : {kUp, kDown, kLeft, kRight, kMenuSet, kMenuMenu, kMenuBack})
        before.enabled[id] = page.IsEnabled(id);
    return before;
}

// Yes and No are compared directly, while AsBefore is compared with the captured state. With an
// empty map an AsBefore widget goes unchecked, which is what a test wants when no earlier column
// exists.
void ExpectEnabled(const CSerialConsole& page, int id, Enabled enabled, const Before& before)
{
    if (enabled != Enabled::AsBefore) {
        EXPECT_EQ(page.IsEnabled(id), enabled == Enabled::Yes) << id;
    } else if (const auto it = before.enabled.find(id); it != before.enabled.end()) {
        EXPECT_EQ(page.IsEnabled(id), it->second) << id << " left as it was";
    }
}

// Compares the whole page with one column, hidden widgets included, since their enabling matters
// as soon as another column shows them again. These are EXPECT checks, so a single run reports
// every mismatch, each under the column's name.
void ExpectColumn(const CSerialConsole& page, const Column& c, const Before& before)
{
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(page.IsChecked(c.radio));
    EXPECT_EQ(page.Text(kDirectionGroup), c.directionCaption);
    EXPECT_EQ(page.Text(kModeSwitch), c.modeCaption);
    EXPECT_EQ(page.IsEnabled(kModeSwitch), c.modeEnabled);
    for (int id : kDirections) {
        EXPECT_EQ(page.IsShown(id), c.directionsShown) << id;
        ExpectEnabled(page, id, c.directionsEnabled, before);
    }
    // The menu keys are hidden in every column, as selecting a protocol always ends in direction
    // control. Only kModeSwitch under Pelco-D brings them up, so this function does not fit a page
    // in menu mode.
    for (int id : {kMenuSet, kMenuMenu, kMenuBack})
        EXPECT_FALSE(page.IsShown(id)) << id;
    ExpectEnabled(page, kMenuSet, c.menuSetEnabled, before);
    for (int id : {kMenuMenu, kMenuBack})
        ExpectEnabled(page, id, c.menuKeysEnabled, before);
    for (int id : kLimitWidgets)
        EXPECT_EQ(page.IsShown(id), c.limitsShown) << id;
    for (int id : kAddressWidgets)
        EXPECT_EQ(page.IsShown(id), c.addressShown) << id;
    for (int id : kSerialWidgets)
        EXPECT_EQ(page.IsEnabled(id), c.serialAndFocusEnabled) << id;
    for (int id : kFocusModes)
        EXPECT_EQ(page.IsEnabled(id), c.serialAndFocusEnabled) << id;
    EXPECT_EQ(page.Text(kImageGroup), c.imageCaption);
    for (int id : {kMirror, kFlip}) {
        EXPECT_EQ(page.IsShown(id), c.mirrorFlipShown) << id;
        EXPECT_EQ(page.IsEnabled(id), c.mirrorFlipEnabled) << id;
    }
    EXPECT_EQ(page.IsShown(kResetOrFreeze), c.resetShown);
    EXPECT_EQ(page.IsEnabled(kResetOrFreeze), c.resetEnabled);
    // A null caption means the button must still carry the text captured before the selection. The
    // choice is made before comparing, so Text is never matched against a null pointer.
    EXPECT_EQ(page.Text(kResetOrFreeze), c.resetCaption ? c.resetCaption : before.resetCaption);
    for (int id : kPresetWidgets)
        EXPECT_EQ(page.IsShown(id), c.presetsShown) << id;
}

TEST_F(SerialConsoleTest, StartsInTheHitachiColumnWithMenuKeysDisabledAndAddressOne)
{
    Start();
    // Nothing came before the first column, so an empty Before is passed and the AsBefore entries
    // are skipped. The two menu keys are therefore checked explicitly on the next lines.
    ExpectColumn(Page(), kHitachiColumn, Before{});
    EXPECT_FALSE(Page().IsEnabled(kMenuMenu));
    EXPECT_FALSE(Page().IsEnabled(kMenuBack));
    EXPECT_EQ(Page().Text(kAddressEdit), "1");
    EXPECT_EQ(Page().ComboCount(kBaudList), 5);
    EXPECT_EQ(Page().Text(kBaudList), "9600");
    EXPECT_EQ(Page().ComboText(kParityList, 0), "无校验");
    EXPECT_EQ(Page().ComboText(kParityList, 1), "偶校验");
    EXPECT_EQ(Page().Text(kParityList), "无校验");
}

// Every column reached from every other one, so that no column leans on what an earlier
// one left behind; selecting sends nothing.
TEST_F(SerialConsoleTest, ProtocolColumnsSetCaptionsVisibilityAndEnablingAndSendNothing)
{
    Start();
    const size_t mark = Mark();
    // Starting from Hitachi, the thirteen steps cover all twelve ordered pairs of the four
    // columns; the last step repeats the first, Hitachi to Pelco-D. A fifth column would need a
    // longer walk, with eight more pairs.
    const Column* sequence[] = {&kPelcoColumn,  &kCustomColumn,  &kViscaColumn, &kPelcoColumn,  &kHitachiColumn,
                                &kCustomColumn, &kHitachiColumn, &kViscaColumn, &kCustomColumn, &kPelcoColumn,
                                &kViscaColumn,  &kHitachiColumn, &kPelcoColumn};
    for (const Column* column : sequence) {
        const Before before = Capture(Page());
        Select(column->radio);
        ExpectColumn(Page(), *column, before);
        Snapshot(column->name);
    }
    // One settled log covers the entire walk, so a frame sent by any of the selections would
    // appear here.
    EXPECT_EQ(SettledLogSince(mark), "");
    EXPECT_TRUE(m_prompter.messages.empty()) << Messages();
}

TEST_F(SerialConsoleTest, DirectionButtonsUnderHitachiAndViscaAreDisabledAndSendNothing)
{
    Start();
    for (int radio : {kRadioHitachi, kRadioVisca}) {
        Select(radio);
        // The mark is taken after the selection, so the log holds only what the four presses and
        // releases on the pad caused.
        const size_t mark = Mark();
        for (int id : kDirections) {
            Press(CentreOf(id));
            Release(CentreOf(id));
        }
        EXPECT_EQ(SettledLogSince(mark), "") << radio;
    }
}

// --- press and hold -----------------------------------------------------------------------------

struct HoldCase {
    // One button under one protocol, with the frame its press must send and the frame that must
    // follow when it is released over the button.
    const char* name;
    int radio;
    int button;
    std::string start;
    std::string stop;
};

class HoldButtonTest : public SerialConsoleTest, public testing::WithParamInterface<HoldCase> {};

// The two halves differ only in where the release lands. The second half also shows that a hold
// which ended without a stop frame does not keep the next press from starting again.
TEST_P(HoldButtonTest, ReleaseAwayFromTheButtonSendsNoStopAndReleaseOverItDoes)
{
    const HoldCase& c = GetParam();
    Start();
    Select(c.radio);

    size_t mark = Mark();
    Press(CentreOf(c.button));
    // Waits for the start frame while the button is still down, which ties that frame to the press
    // and not to the release that follows.
    ASSERT_TRUE(Logged(mark, c.start)) << LogSince(mark);
    Release(Nowhere());
    std::string log = SettledLogSince(mark);
    EXPECT_EQ(Count(log, c.start), 1u) << log;
    EXPECT_EQ(Count(log, c.stop), 0u) << log;

    mark = Mark();
    Press(CentreOf(c.button));
    Release(CentreOf(c.button));
    log = SettledLogSince(mark);
    EXPECT_EQ(Count(log, c.start), 1u) << log;
    EXPECT_EQ(Count(log, c.stop), 1u) << log;
    // The counts alone would also accept a stop sent ahead of its start, so the order is checked
    // as well.
    EXPECT_LT(log.find(c.start), log.find(c.stop)) << log;
    EXPECT_TRUE(m_prompter.messages.empty()) << Messages();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EachHoldButton, HoldButtonTest,
    testing::Values(HoldCase{"PelcoZoomTele", kRadioPelcoD, kZoomTele, Pelco(1, 0, 0x20, 0, 0), Pelco(1, 0, 0, 0, 0)},
                    HoldCase{"PelcoZoomWide", kRadioPelcoD, kZoomWide, Pelco(1, 0, 0x40, 0, 0), Pelco(1, 0, 0, 0, 0)},
                    HoldCase{"PelcoFocusFar", kRadioPelcoD, kFocusFar, Pelco(1, 0, 0x80, 0, 0), Pelco(1, 0, 0, 0, 0)},
                    HoldCase{"PelcoFocusNear", kRadioPelcoD, kFocusNear, Pelco(1, 1, 0, 0, 0), Pelco(1, 0, 0, 0, 0)},
                    HoldCase{"PelcoTiltUp", kRadioPelcoD, kUp, Pelco(1, 0, 0x08, 0, 0xFF), Pelco(1, 0, 0, 0, 0)},
                    HoldCase{"PelcoTiltDown", kRadioPelcoD, kDown, Pelco(1, 0, 0x10, 0, 0xFF), Pelco(1, 0, 0, 0, 0)},
                    HoldCase{"PelcoPanLeft", kRadioPelcoD, kLeft, Pelco(1, 0, 0x04, 0xFF, 0), Pelco(1, 0, 0, 0, 0)},
                    HoldCase{"PelcoPanRight", kRadioPelcoD, kRight, Pelco(1, 0, 0x02, 0xFF, 0), Pelco(1, 0, 0, 0, 0)},
                    HoldCase{"HitachiZoomTele", kRadioHitachi, kZoomTele, Hitachi(":WFCBB99"), Hitachi(":WFCBBFE")},
                    HoldCase{"HitachiFocusNear", kRadioHitachi, kFocusNear, Hitachi(":WFCBBA9"), Hitachi(":WFCBBFE")},
                    HoldCase{"ViscaZoomWide", kRadioVisca, kZoomWide, Visca(0x07, 0x03), Visca(0x07, 0x00)},
                    HoldCase{"ViscaFocusFar", kRadioVisca, kFocusFar, Visca(0x08, 0x02), Visca(0x08, 0x00)},
                    HoldCase{"CustomZoomTeleSpeaksPelco", kRadioCustom, kZoomTele, Pelco(1, 0, 0x20, 0, 0),
                             Pelco(1, 0, 0, 0, 0)}), CaseName());
// clang-format on

TEST_F(SerialConsoleTest, SecondPressOfADoubleClickStartsNothingButItsReleaseStops)
{
    Start();
    Select(kRadioPelcoD);
    const size_t mark = Mark();
    // The gesture holds two presses and two releases. The first pair sends start and stop; the
    // second press arrives as a double click and starts nothing, yet its release sends another
    // stop. That makes one start and two stops.
    DoubleClick(CentreOf(kZoomWide));
    const std::string log = SettledLogSince(mark);
    EXPECT_EQ(Count(log, Pelco(1, 0, 0x40, 0, 0)), 1u) << log;
    EXPECT_EQ(Count(log, Pelco(1, 0, 0, 0, 0)), 2u) << log;
}

TEST_F(SerialConsoleTest, LensButtonWithThePortClosedShowsOnlyThePortMessage)
{
    Start();
    Click(Console(), panel::kCloseButton);
    const size_t mark = Mark();
    Press(CentreOf(kZoomTele));
    // Releasing away from the button sends no stop even with an open port, so the single message
    // expected below belongs to the press alone.
    Release(Nowhere());
    ASSERT_EQ(m_prompter.messages.size(), 1u) << Messages();
    EXPECT_EQ(m_prompter.messages[0], kPortClosedMessage);
    // The port has to be open again for the fence in SettledLogSince. The mark dates from before
    // the press, so a frame held back and sent on reopening would show up too.
    Click(Console(), panel::kOpenButton);
    EXPECT_EQ(SettledLogSince(mark), "");
}

// --- address code -------------------------------------------------------------------------------

struct AddressCase {
    // Text typed into the address box and the address the frames must then carry. Anything that
    // gives no number from 1 to 255 falls back to 1. "4294967298" is 2^32 + 2 and would turn into
    // a valid 2 if it were cut to 32 bits; "  7x" counts as 7.
    const char* name;
    const char* typed;
    int address;
};

class AddressCodeTest : public SerialConsoleTest, public testing::WithParamInterface<AddressCase> {};

TEST_P(AddressCodeTest, FramesCarryTheTypedAddressOrOne)
{
    const AddressCase& c = GetParam();
    Start();
    Select(kRadioPelcoD);
    Type(kAddressEdit, c.typed);
    const size_t mark = Mark();

    Click(Page(), kFocusAuto);   // through the command prologue
    Press(CentreOf(kZoomTele));  // the hold buttons read the address on their own
    Release(CentreOf(kZoomTele));

    const std::string log = SettledLogSince(mark);
    // Automatic focus is a call of preset 70, so this line checks the address used by ordinary
    // commands. The two after it check the address in the start and stop frames of a held button.
    EXPECT_NE(log.find(CallPreset(70, c.address)), std::string::npos) << log;
    EXPECT_NE(log.find(Pelco(c.address, 0, 0x20, 0, 0)), std::string::npos) << log;
    EXPECT_NE(log.find(Pelco(c.address, 0, 0, 0, 0)), std::string::npos) << log;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Typed, AddressCodeTest,
    testing::Values(AddressCase{"ZeroIsOutOfRange", "0", 0x01}, AddressCase{"TwoFiftySixIsOutOfRange", "256", 0x01},
                    AddressCase{"TextIsNoNumber", "abc", 0x01}, AddressCase{"NegativeIsOutOfRange", "-5", 0x01},
                    AddressCase{"HugeDoesNotWrapIntoRange", "4294967298", 0x01},
                    AddressCase{"TwelveIsOC", "12", 0x0C}, AddressCase{"LeadingBlanksAndTrailingText", "  7x", 0x07},
                    AddressCase{"TwoFiftyFiveIsTheLast", "255", 0xFF}), CaseName());
// clang-format on

TEST_F(SerialConsoleTest, UpdateTakesTheAddressWithoutSendingAndTheTourTickKeepsIt)
{
    Start();
    Select(kRadioPelcoD);
    Type(kAddressEdit, "5");
    size_t mark = Mark();
    Click(Page(), kAddressUpdate);
    EXPECT_EQ(SettledLogSince(mark), "");
    EXPECT_TRUE(m_prompter.messages.empty()) << Messages();

    mark = Mark();
    Click(Page(), kTour);
    // The box now reads 7, but no button has been pressed since. The tick must still use 5, the
    // address in force when the tour began: preset 1 goes out on the click and preset 2 on the
    // tick, both to address 5.
    Type(kAddressEdit, "7");
    // Ticks are delivered by calling OnTimer directly, so the test decides when a tour moves on
    // and need not wait for the real interval.
    Page().OnTimer(CSerialConsole::kTourTimer);
    const std::string log = SettledLogSince(mark);
    EXPECT_NE(log.find(CallPreset(1, 5)), std::string::npos) << log;
    EXPECT_NE(log.find(CallPreset(2, 5)), std::string::npos) << log;
}

// --- presets ---------------------------------------------------------------------------------------

TEST_F(SerialConsoleTest, PresetKeysCallUnlessSetOrClearArmedThemForOnePress)
{
    Start();
    Select(kRadioPelcoD);
    const size_t mark = Mark();
    // Set arms the next preset key only: the first press of key 2 stores, the second calls. Clear
    // does the same for key 3, and key 1 is back to calling. The arming clicks send nothing
    // themselves.
    Click(Page(), kPresetSet);
    Click(Page(), kPreset2);
    Click(Page(), kPreset2);
    Click(Page(), kPresetClear);
    Click(Page(), kPreset3);
    Click(Page(), kPreset1);
    const std::string log = SettledLogSince(mark);
    const std::vector<std::string> expected = {SetPreset(2), CallPreset(2), ClearPreset(3), CallPreset(1)};
    size_t at = 0;
    for (const std::string& frame : expected) {
        // The search resumes at the frame just found, not behind it, so two equal frames in a row
        // in the list would both match the same line. The total count after the loop catches extra
        // frames.
        at = log.find(frame, at);
        ASSERT_NE(at, std::string::npos) << frame << " in order in\n" << log;
    }
    EXPECT_EQ(Count(log, "pelco-d"), expected.size()) << log;
}

TEST_F(SerialConsoleTest, ArmedKeyModeSurvivesAPressRefusedForTheClosedPort)
{
    Start();
    Select(kRadioPelcoD);
    Click(Console(), panel::kCloseButton);
    Click(Page(), kPresetSet);
    EXPECT_TRUE(m_prompter.messages.empty()) << "arming needs no port";
    Click(Page(), kPreset2);
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0], kPortClosedMessage);

    Click(Console(), panel::kOpenButton);
    const size_t mark = Mark();
    // The refused press did not use up the armed mode. With the port open again the same key
    // stores preset 2 instead of calling it, without another click on Set.
    Click(Page(), kPreset2);
    const std::string log = SettledLogSince(mark);
    EXPECT_NE(log.find(SetPreset(2)), std::string::npos) << log;
}

TEST_F(SerialConsoleTest, CallSendsATypedPresetInRangeAndNothingOtherwise)
{
    Start();
    Select(kRadioPelcoD);
    const size_t mark = Mark();
    // Each of these is dropped without a frame or a message. 0 and 256 lie just outside the
    // accepted range; 255, typed after the loop, is its upper end.
    for (const char* typed : {"0", "256", "abc", "", "-3"}) {
        Type(kPresetEdit, typed);
        Click(Page(), kPresetCall);
    }
    Type(kPresetEdit, "255");
    Click(Page(), kPresetCall);
    Type(kPresetEdit, "200");
    Click(Page(), kPresetCall);
    const std::string log = SettledLogSince(mark);
    EXPECT_EQ(Count(log, "pelco-d"), 2u) << log;
    EXPECT_NE(log.find(CallPreset(255)), std::string::npos) << log;
    EXPECT_NE(log.find(CallPreset(200)), std::string::npos) << log;
    EXPECT_TRUE(m_prompter.messages.empty()) << Messages();
}

TEST_F(SerialConsoleTest, TourCallsOneTwoThreeOnEveryTickUntilStopped)
{
    Start();
    Select(kRadioPelcoD);
    size_t mark = Mark();
    Click(Page(), kTour);
    // Preset 1 goes out with the click itself, before any tick, so the ticks below begin at 2.
    ASSERT_TRUE(Logged(mark, CallPreset(1))) << LogSince(mark);
    EXPECT_EQ(Page().Text(kTour), "停止");
    EXPECT_TRUE(Page().HasTimer(CSerialConsole::kTourTimer));

    // Counting on from the click, the ticks give 2 and 3, wrap round to 1 and reach 2 again. Each
    // tick has its own mark, so each must send exactly one frame.
    for (int preset : {2, 3, 1, 2}) {
        mark = Mark();
        Page().OnTimer(CSerialConsole::kTourTimer);
        const std::string log = SettledLogSince(mark);
        EXPECT_EQ(Count(log, "pelco-d"), 1u) << log;
        EXPECT_NE(log.find(CallPreset(preset)), std::string::npos) << preset << "\n" << log;
    }

    mark = Mark();
    Click(Page(), kTour);
    EXPECT_EQ(Page().Text(kTour), "运行");
    EXPECT_FALSE(Page().HasTimer(CSerialConsole::kTourTimer));
    EXPECT_EQ(SettledLogSince(mark), "");

    // A new run starts again at preset 1.
    mark = Mark();
    // The stopped run stood at preset 2 and would have gone on to 3, so a call of preset 1 shows
    // that the position was reset.
    Click(Page(), kTour);
    EXPECT_NE(SettledLogSince(mark).find(CallPreset(1)), std::string::npos);
}

struct LeftColumnCase {
    const char* name;
    int radio;
};

class TourLeftColumn : public SerialConsoleTest, public testing::WithParamInterface<LeftColumnCase> {};

// Runs once for each column other than Pelco-D. Leaving must stop the timer and also end the tour
// state behind it, so the two are checked separately.
TEST_P(TourLeftColumn, EndsTheTourAndSendsNoMorePresets)
{
    Start();
    Select(kRadioPelcoD);
    const size_t started = Mark();
    Click(Page(), kTour);
    ASSERT_TRUE(Logged(started, CallPreset(1))) << LogSince(started);
    ASSERT_TRUE(Page().HasTimer(CSerialConsole::kTourTimer));

    Select(GetParam().radio);
    EXPECT_FALSE(Page().HasTimer(CSerialConsole::kTourTimer));
    const size_t mark = Mark();
    // Stands for a tick that still arrives after the timer was stopped. It must send nothing, as
    // the tour ended with the change of column.
    Page().OnTimer(CSerialConsole::kTourTimer);
    EXPECT_EQ(Count(SettledLogSince(mark), "pelco-d"), 0u);

    // Back in Pelco-D the button offers a new tour, from preset 1.
    Select(kRadioPelcoD);
    EXPECT_EQ(Page().Text(kTour), "运行");
    const size_t again = Mark();
    Click(Page(), kTour);
    EXPECT_NE(SettledLogSince(again).find(CallPreset(1)), std::string::npos);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Columns, TourLeftColumn,
                         testing::Values(LeftColumnCase{"Hitachi", kRadioHitachi}, LeftColumnCase{"Visca", kRadioVisca},
                                         LeftColumnCase{"Custom", kRadioCustom}), CaseName());
// clang-format on

TEST_F(SerialConsoleTest, TourTickWithThePortClosedSendsNothingAndKeepsRunning)
{
    Start();
    Select(kRadioPelcoD);
    Click(Page(), kTour);
    Click(Console(), panel::kCloseButton);
    Page().OnTimer(CSerialConsole::kTourTimer);  // index moves on to preset 2 without sending
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0], kPortClosedMessage);
    EXPECT_TRUE(Page().HasTimer(CSerialConsole::kTourTimer));

    Click(Console(), panel::kOpenButton);
    const size_t mark = Mark();
    Page().OnTimer(CSerialConsole::kTourTimer);
    // The click called preset 1 and the refused tick used up preset 2, so the next tick on the
    // open port calls 3. A tour does not make up for a preset it could not send.
    EXPECT_NE(SettledLogSince(mark).find(CallPreset(3)), std::string::npos);
}

// --- menu mode --------------------------------------------------------------------------------------

TEST_F(SerialConsoleTest, ModeSwitchEntersAndLeavesMenuControlAndReselectingPelcoLeavesItSilently)
{
    Start();
    Select(kRadioPelcoD);
    size_t mark = Mark();
    Click(Page(), kModeSwitch);
    EXPECT_NE(SettledLogSince(mark).find(CallPreset(53)), std::string::npos);
    EXPECT_EQ(Page().Text(kDirectionGroup), "菜单控制");
    Snapshot("PelcoD-menu");
    for (int id : {kMenuSet, kMenuMenu, kMenuBack}) {
        EXPECT_TRUE(Page().IsShown(id)) << id;
        EXPECT_TRUE(Page().IsEnabled(id)) << id;
    }

    mark = Mark();
    // kMenuSet sends preset 53, the same one that enters the menu, so the expected list starts
    // with it again. The mark was moved after entering, which keeps that earlier 53 out of this
    // log.
    Click(Page(), kMenuSet);
    Click(Page(), kMenuMenu);
    Click(Page(), kMenuBack);
    Press(CentreOf(kUp));  // the camera takes the pad as menu navigation
    Release(CentreOf(kUp));
    std::string log = SettledLogSince(mark);
    size_t at = 0;
    for (const std::string& frame :
         {CallPreset(53), CallPreset(55), CallPreset(56), Pelco(1, 0, 0x08, 0, 0xFF), Pelco(1, 0, 0, 0, 0)}) {
        at = log.find(frame, at);
        ASSERT_NE(at, std::string::npos) << frame << " in order in\n" << log;
    }

    mark = Mark();
    Click(Page(), kModeSwitch);
    EXPECT_NE(SettledLogSince(mark).find(CallPreset(54)), std::string::npos);
    EXPECT_EQ(Page().Text(kDirectionGroup), "方向控制");
    for (int id : {kMenuSet, kMenuMenu, kMenuBack})
        EXPECT_FALSE(Page().IsShown(id)) << id;

    mark = Mark();
    Click(Page(), kModeSwitch);
    EXPECT_NE(SettledLogSince(mark).find(CallPreset(53)), std::string::npos);
    mark = Mark();
    // Pelco-D is already selected, yet choosing it again puts the page back to direction control.
    // Unlike kModeSwitch it does not send preset 54, so the camera is told nothing.
    Select(kRadioPelcoD);
    EXPECT_EQ(SettledLogSince(mark), "");
    EXPECT_EQ(Page().Text(kDirectionGroup), "方向控制");
    for (int id : {kMenuSet, kMenuMenu, kMenuBack})
        EXPECT_FALSE(Page().IsShown(id)) << id;
    mark = Mark();
    // The captions and hidden keys alone would not prove that the page left menu mode. Sending 53
    // rather than 54 shows that its own record of the mode was reset as well.
    Click(Page(), kModeSwitch);  // direction control again: the next switch enters the menu
    log = SettledLogSince(mark);
    EXPECT_NE(log.find(CallPreset(53)), std::string::npos) << log;
}

// --- camera serial setting ----------------------------------------------------------------------------

struct SerialCase {
    // The two list positions and the preset they must produce, 60 + 2 * baudIndex + parityIndex.
    // For 19200 baud with even parity that is 60 + 2 * 2 + 1 = 65.
    const char* name;
    int baudIndex;
    int parityIndex;
    int preset;
};

class CameraSerialTest : public SerialConsoleTest, public testing::WithParamInterface<SerialCase> {};

TEST_P(CameraSerialTest, AnnouncesThenSendsSixtyPlusTwiceBaudPlusParityAndLeavesThePanelAlone)
{
    const SerialCase& c = GetParam();
    Start();
    Select(kRadioPelcoD);
    Choose(Page(), kBaudList, c.baudIndex);
    Choose(Page(), kParityList, c.parityIndex);
    const size_t mark = Mark();
    Click(Page(), kSerialSet);
    const std::string log = SettledLogSince(mark);
    const size_t announce = log.find(CallPreset(75));
    ASSERT_NE(announce, std::string::npos) << log;
    // The search starts at the announcing call of preset 75, so the setting has to follow it. The
    // count of two rules out further frames.
    EXPECT_NE(log.find(CallPreset(c.preset), announce), std::string::npos) << log;
    EXPECT_EQ(Count(log, "pelco-d"), 2u) << log;
    // The setting concerns the camera's side only. Both the panel's list and the open port must
    // stay at 9600, whatever rate was chosen on the page.
    EXPECT_EQ(Console().Text(panel::kBaudList), "9600");
    EXPECT_EQ(gui_test::LineBaud(Console().SharedPort()), 9600u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Settings, CameraSerialTest,
    testing::Values(SerialCase{"Baud4800None", 0, 0, 60}, SerialCase{"Baud19200Even", 2, 1, 65},
                    SerialCase{"Baud57600Even", 4, 1, 69}, SerialCase{"Baud9600None", 1, 0, 62}), CaseName());
// clang-format on

// --- day and night, image toggles -----------------------------------------------------------------------

class DayNightReadBackTest : public SerialConsoleTest, public testing::WithParamInterface<const char*> {};

// Switching automatic mode off makes the page ask the camera which mode it is in. camsim answers
// from the scene it was started with, and the page then enables only the button for the other
// mode: Day for a night scene, Night for a day scene.
TEST_P(DayNightReadBackTest, AutomaticOffUnderHitachiOffersTheModeTheCameraIsNotIn)
{
    const std::string scene = GetParam();
    Start({"--scene", scene});
    size_t mark = Mark();
    Click(Page(), kAutoDayNight);
    ASSERT_TRUE(Page().IsChecked(kAutoDayNight));
    EXPECT_NE(SettledLogSince(mark).find(Hitachi(":WFCC810")), std::string::npos);
    EXPECT_FALSE(Page().IsEnabled(kDay));
    EXPECT_FALSE(Page().IsEnabled(kNight));

    mark = Mark();
    Click(Page(), kAutoDayNight);
    const std::string log = SettledLogSince(mark);
    // The query is looked for from the position of the "off" command onwards, since the two must
    // go out in that order.
    const size_t off = log.find(Hitachi(":WFCC800"));
    ASSERT_NE(off, std::string::npos) << log;
    EXPECT_NE(log.find(Hitachi(":RFFE700"), off), std::string::npos) << log;
    const bool night = scene == "night";
    EXPECT_EQ(Page().IsEnabled(kDay), night);
    EXPECT_EQ(Page().IsEnabled(kNight), !night);
}

// The scene string doubles as the case name, so a new scene must consist of letters, digits or
// underscores, as GoogleTest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Scenes, DayNightReadBackTest, testing::Values("day", "night"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(SerialConsoleTest, AutomaticOffWithoutAnAnswerLeavesBothDayAndNightOffered)
{
    Start();
    // Under Pelco-D the page learns nothing about the camera's current mode, so it cannot rule out
    // either button and has to leave both enabled.
    Select(kRadioPelcoD);
    size_t mark = Mark();
    Click(Page(), kAutoDayNight);
    EXPECT_NE(SettledLogSince(mark).find(CallPreset(52)), std::string::npos);
    mark = Mark();
    Click(Page(), kAutoDayNight);
    // The one preset 52 switches automatic mode both ways.
    EXPECT_NE(SettledLogSince(mark).find(CallPreset(52)), std::string::npos);
    EXPECT_TRUE(Page().IsEnabled(kDay));
    EXPECT_TRUE(Page().IsEnabled(kNight));
}

TEST_F(SerialConsoleTest, AutomaticBoxKeepsItsMarkWhenThePortIsClosed)
{
    Start();
    Click(Console(), panel::kCloseButton);
    // The click ticks the box before the command is refused. The mark stays, but Day and Night are
    // not disabled, because automatic mode was never sent to the camera.
    Click(Page(), kAutoDayNight);
    EXPECT_TRUE(Page().IsChecked(kAutoDayNight));
    EXPECT_TRUE(Page().IsEnabled(kDay));
    EXPECT_TRUE(Page().IsEnabled(kNight));
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0], kPortClosedMessage);
}

TEST_F(SerialConsoleTest, DayUnderCustomSendsNothingButSwapsTheButtons)
{
    Start();
    Select(kRadioCustom);
    size_t mark = Mark();
    // The buttons swap on the press alone, without a frame behind it: each press disables its own
    // button and enables the other.
    Click(Page(), kDay);
    EXPECT_EQ(SettledLogSince(mark), "");
    EXPECT_FALSE(Page().IsEnabled(kDay));
    EXPECT_TRUE(Page().IsEnabled(kNight));
    Click(Page(), kNight);
    EXPECT_TRUE(Page().IsEnabled(kDay));
    EXPECT_FALSE(Page().IsEnabled(kNight));
}

TEST_F(SerialConsoleTest, HitachiDaySendsItsSecondStringAfterTheFirst)
{
    Start();
    // No selection is needed, as the page starts in the Hitachi column.
    const size_t mark = Mark();
    Click(Page(), kDay);
    const std::string log = SettledLogSince(mark);
    const size_t first = log.find(Hitachi(":WFCC800"));
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(Hitachi(":WFFE6C0"), first), std::string::npos) << log;
}

TEST_F(SerialConsoleTest, ToggleStartsAtZeroAndTurnsOverOnEveryPress)
{
    Start();
    Select(kRadioVisca);
    size_t mark = Mark();
    // The first press sends parameter 0x03 and the second 0x02. Flip also begins with 0x03 on its
    // first press.
    Click(Page(), kMirror);
    Click(Page(), kMirror);
    Click(Page(), kFlip);
    std::string log = SettledLogSince(mark);
    const size_t first = log.find(Visca(0x61, 0x03));
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(Visca(0x61, 0x02), first), std::string::npos) << log;
    EXPECT_NE(log.find(Visca(0x66, 0x03)), std::string::npos) << log;

    // The freeze frame ignores the address code.
    Select(kRadioPelcoD);
    // The address box is shown only under Pelco-D, so 12 is typed there before going on to Custom.
    // Freeze expects address 1 in both frames, so a frame built with 12 would not match.
    Type(kAddressEdit, "12");
    Select(kRadioCustom);
    mark = Mark();
    Click(Page(), kResetOrFreeze);
    Click(Page(), kResetOrFreeze);
    log = SettledLogSince(mark);
    const size_t freeze = log.find(Freeze(0x40));
    ASSERT_NE(freeze, std::string::npos) << log;
    EXPECT_NE(log.find(Freeze(0x60), freeze), std::string::npos) << log;
}

// --- Custom: set zoom value --------------------------------------------------------------------------

TEST_F(SerialConsoleTest, CustomZoomReadsLimitsFirstAndAcceptsOnlyValuesWithinThem)
{
    // The first number given to --limits ends up as the zoom maximum and the second as the
    // minimum, as the two edit boxes show further down.
    Start({"--limits", "800,100,300,-300", "--calib-ms", "0"});
    Select(kRadioCustom);

    // One above the maximum of 800. The page can only know that after asking the camera, so this
    // first press must read the limits and then refuse the value without a calibrate command.
    Type(kSetValueEdit, "801");
    size_t mark = Mark();
    Click(Page(), kModeSwitch);
    std::string log = SettledLogSince(mark);
    EXPECT_EQ(Count(log, "read-motor-limits"), 1u) << log;
    EXPECT_EQ(Count(log, "calibrate"), 0u) << log;
    ASSERT_EQ(m_prompter.messages.size(), 1u) << Messages();
    EXPECT_EQ(m_prompter.messages[0], "输入值超出范围，有效范围为 [100  800]");
    EXPECT_EQ(Page().Text(kZoomMinEdit), "100");
    EXPECT_EQ(Page().Text(kZoomMaxEdit), "800");
    Snapshot("Custom-limits");

    m_prompter.messages.clear();
    // Both limits themselves are accepted, 99 is one below the minimum, and "abc" is no number at
    // all. The limits were read on the press before the loop and must not be requested again.
    for (const char* typed : {"800", "100", "abc", "99"}) {
        SCOPED_TRACE(typed);
        Type(kSetValueEdit, typed);
        mark = Mark();
        Click(Page(), kModeSwitch);
        log = SettledLogSince(mark);
        EXPECT_EQ(Count(log, "read-motor-limits"), 0u) << "limits are read once\n" << log;
        // atoi turns "abc" into 0, and the message check below takes 0 to mean "not a number". A
        // typed "0" could therefore not join this list without another way to tell the two apart.
        const int value = std::atoi(typed);
        // Checking the lower limit is enough here, because no value in the list exceeds 800.
        if (value >= 100) {
            EXPECT_NE(log.find("calibrate zoom " + std::to_string(value)), std::string::npos) << log;
            EXPECT_TRUE(m_prompter.messages.empty()) << Messages();
        } else {
            EXPECT_EQ(Count(log, "calibrate"), 0u) << log;
            ASSERT_EQ(m_prompter.messages.size(), 1u) << Messages();
            // Not a number is said as such, not as a 0 out of range.
            EXPECT_EQ(m_prompter.messages[0],
                      value == 0 ? "设定值必须是整数！" : "输入值超出范围，有效范围为 [100  800]");
        }
        m_prompter.messages.clear();
    }
}

TEST_F(SerialConsoleTest, ReadLimitsButtonShowsTheCameraLimits)
{
    // A negative minimum must reach the edit box with its sign.
    Start({"--limits", "2000,-40,300,-300"});
    Select(kRadioCustom);
    Click(Page(), kReadLimits);
    EXPECT_EQ(Page().Text(kZoomMinEdit), "-40");
    EXPECT_EQ(Page().Text(kZoomMaxEdit), "2000");
    EXPECT_TRUE(m_prompter.messages.empty()) << Messages();
}

// Limits never read are no limits: zoom 0 must not pass a 0..0 range made up by the page.
TEST_F(SerialConsoleTest, CustomZoomWithoutReadableLimitsShowsOnlyTheReadFailure)
{
    Start({"--silent"});
    Select(kRadioCustom);
    Type(kSetValueEdit, "0");
    const size_t mark = Mark();
    Click(Page(), kModeSwitch);
    const std::string log = SettledLogSince(mark);
    // The request did reach the line, once: with no answer the page gives up and does not ask
    // again.
    EXPECT_EQ(Count(log, "read-motor-limits"), 1u) << log;
    EXPECT_EQ(Count(log, "calibrate"), 0u) << log;
    // Exactly one message means that the failed read ends the command. A range check carried out
    // after it would either add a second message or let the 0 through as a calibrate command.
    ASSERT_EQ(m_prompter.messages.size(), 1u) << Messages();
    EXPECT_EQ(m_prompter.messages[0], "读取马达位置极限值失败!");
    EXPECT_EQ(Page().Text(kZoomMinEdit), "0");
    EXPECT_EQ(Page().Text(kZoomMaxEdit), "0");
}

}  // namespace
