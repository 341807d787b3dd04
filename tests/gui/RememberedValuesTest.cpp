// Remembered values: what the technician typed and picked comes back after a restart of the
// console, from the user's configuration folder; MorvenConsole.ini is left byte for byte as it
// was, and a value read from the camera never takes the place of a typed one.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "gui/ConsoleOnCamsim.h"
#include "pages/isp/IspDebug.h"
#include "resources/Dialog130CameraControlIds.h"
#include "resources/Dialog132CurveCalibrationIds.h"
#include "resources/Dialog135CodeDownloadIds.h"
#include "resources/Dialog137SensorRegistersIds.h"

namespace {

namespace control = resources::camera_control;
namespace curve = resources::curve_calibration;
namespace terminal = resources::code_download;
namespace registers = resources::sensor_registers;

using enum CMorvenConsoleDlg::Tab;

// Both helpers act through mouse and key events, so the pages change along the path a user's input
// takes rather than through their setters.
class RememberedValuesTest : public gui_test::ConsoleOnCamsim {
protected:
    // Clicks the middle of the tab's rectangle on the bar, then returns the page that belongs to
    // that index. The tests fetch each page again after Restart instead of keeping the earlier
    // reference.
    toolkit::Dialog& ShowTab(int tab)
    {
        CTabSheet& tabs = Console().TabSheet();
        QTest::mouseClick(&tabs.Bar(), Qt::LeftButton, {}, tabs.Bar().tabRect(tab).center());
        return *tabs.Page(tab);
    }
    // The technician types `text` into an emptied edit.
    static void TypeAsUser(toolkit::Dialog& page, int id, const QString& text)
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        auto* edit = page.ControlAs<QLineEdit>(id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(RememberedValuesTest, WhatTheUserGaveComesBackAfterARestart)
{
    StartClosed(kControlTab);
    // Taken before any input and compared at the very end. The check for empty text keeps that
    // comparison from passing on two empty strings.
    const std::string settingsBefore = SettingsText();
    ASSERT_FALSE(settingsBefore.empty());

    toolkit::Dialog& controlPage = ShowTab(kControlTab);
    // The address is typed while kRadioPelcoD is chosen and the set value after the change to
    // kRadioCustom, so the address must outlast both the change of radio and the restart.
    Click(controlPage, control::kRadioPelcoD);
    TypeAsUser(controlPage, control::kAddressEdit, QStringLiteral("12"));
    Click(controlPage, control::kRadioCustom);
    TypeAsUser(controlPage, control::kSetValueEdit, QStringLiteral("500"));
    gui_test::Choose(controlPage, control::kBaudList, 3);
    gui_test::Choose(controlPage, control::kParityList, 1);

    toolkit::Dialog& curvePage = ShowTab(kCurveTab);
    TypeAsUser(curvePage, curve::kZoomMinEdit, QStringLiteral("100"));
    TypeAsUser(curvePage, curve::kZoomMaxEdit, QStringLiteral("900"));
    TypeAsUser(curvePage, curve::kStepEdit, QStringLiteral("50"));

    toolkit::Dialog& terminalPage = ShowTab(kDownloadTab);
    Click(terminalPage, terminal::kSendHexCheck);
    TypeAsUser(terminalPage, terminal::kSendBox, QStringLiteral("hello"));
    Click(terminalPage, terminal::kReceiveHexCheck);

    toolkit::Dialog& registerPage = ShowTab(kIspTab);
    Click(registerPage, registers::kRadioPo3100k);
    Click(registerPage, registers::kRadioOv5642);  // keeps the PO3100K form
    TypeAsUser(registerPage, registers::kWriteAddressEdit, QStringLiteral("3A"));
    TypeAsUser(registerPage, registers::kReadAddressEdit, QStringLiteral("10"));
    TypeAsUser(registerPage, registers::kReadCountEdit, QStringLiteral("4"));

    // The position is read back after the move, since the platform may not place the window at
    // exactly 40, 30.
    Console().move(40, 30);
    const QPoint position = Console().pos();

    Restart(kControlTab);
    EXPECT_EQ(Console().pos(), position);

    toolkit::Dialog& control2 = ShowTab(kControlTab);
    // The radio's mark alone would not prove enough: the text of kModeSwitch shows that the effect
    // of the choice came back too.
    EXPECT_TRUE(control2.IsChecked(control::kRadioCustom));
    EXPECT_EQ(control2.Text(control::kModeSwitch), "变倍") << "the Custom column is applied";
    EXPECT_EQ(control2.Text(control::kAddressEdit), "12");
    EXPECT_EQ(control2.Text(control::kSetValueEdit), "500");
    EXPECT_EQ(control2.ComboSelection(control::kBaudList), 3);
    EXPECT_EQ(control2.ComboSelection(control::kParityList), 1);

    toolkit::Dialog& curve2 = ShowTab(kCurveTab);
    EXPECT_EQ(curve2.Text(curve::kZoomMinEdit), "100");
    EXPECT_EQ(curve2.Text(curve::kZoomMaxEdit), "900");
    EXPECT_EQ(curve2.Text(curve::kStepEdit), "50");

    // The typed text returns, but both hex boxes must be clear after the restart although each was
    // clicked before it.
    toolkit::Dialog& terminal2 = ShowTab(kDownloadTab);
    EXPECT_EQ(terminal2.Text(terminal::kSendBox), "hello");
    EXPECT_FALSE(terminal2.IsChecked(terminal::kSendHexCheck));
    EXPECT_FALSE(terminal2.IsChecked(terminal::kReceiveHexCheck));
    EXPECT_TRUE(terminal2.IsChecked(terminal::kReceiveCheck));

    toolkit::Dialog& register2 = ShowTab(kIspTab);
    EXPECT_TRUE(register2.IsChecked(registers::kRadioOv5642));
    EXPECT_EQ(register2.Text(registers::kWriteAddressEdit), "3A");
    EXPECT_EQ(register2.Text(registers::kReadAddressEdit), "10");
    EXPECT_EQ(register2.Text(registers::kReadCountEdit), "4");

    // Compared only now, so that the first run, the restart and the second start are all covered.
    EXPECT_EQ(SettingsText(), settingsBefore);
}

TEST_F(RememberedValuesTest, LimitsReadFromTheCameraNeverReplaceTypedOnes)
{
    Start(kCurveTab);
    toolkit::Dialog& curvePage = ShowTab(kCurveTab);
    TypeAsUser(curvePage, curve::kZoomMinEdit, QStringLiteral("123"));
    Click(curvePage, curve::kReadLimitsButton);
    // The answer arrives while events are processed, hence the wait. The next check makes sure
    // that 123 really was overwritten on screen by 0; otherwise the end of the test would prove
    // nothing.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return curvePage.Text(curve::kZoomMaxEdit) == "1000"; })) << Messages();
    ASSERT_EQ(curvePage.Text(curve::kZoomMinEdit), "0");

    Restart(kCurveTab);
    toolkit::Dialog& curve2 = ShowTab(kCurveTab);
    // The typed 123 returns although 0 was shown last. The upper limit was never typed, so it
    // comes back empty and not as 1000.
    EXPECT_EQ(curve2.Text(curve::kZoomMinEdit), "123");
    EXPECT_EQ(curve2.Text(curve::kZoomMaxEdit), "");
}

TEST_F(RememberedValuesTest, RegisterFormComesBackWithItsRadio)
{
    StartClosed(kIspTab);
    Click(ShowTab(kIspTab), registers::kRadioPo3100k);
    Restart(kIspTab);
    toolkit::Dialog& page = ShowTab(kIspTab);
    // Both radios are checked, so a restored mark beside another one still set would fail.
    EXPECT_TRUE(page.IsChecked(registers::kRadioPo3100k));
    EXPECT_FALSE(page.IsChecked(registers::kRadioOv10633));
}

}  // namespace
