// The port panel names the USB adapter behind the selected port, from sysfs (a fake one here).
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/MorvenConsoleDlg.h"
#include "gui/GuiSupport.h"
#include "resources/Dialog102ConsoleIds.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace resources::console;

TEST(PortPanelUsb, SelectedAdapterShowsItsProductAndSerialBesideTheDevice)
{
    TempFolder root{"morven-usb-panel"};
    TempWorkDir work;
    // Constructed before the console, so message boxes raised at any point in the dialog's life
    // are recorded and cannot block the test.
    gui_test::RecordingPrompter prompter;
    const std::string dev = root.Make("dev");
    const std::string sys = root.Make("sys");
    const std::string ports = root.Make("ports");
    // The fake tree follows sysfs: the device link made below ends in 1-3/1-3:1.0/ttyUSB0, while
    // the product and serial files lie two levels above that, in 1-3. The adapter's texts are
    // found only by following the link and then climbing.
    const std::string usb = root.Path() + "/devices/usb1/1-3";
    fs::create_directories(usb + "/1-3:1.0/ttyUSB0");
    std::ofstream(usb + "/idVendor") << "0403\n";
    std::ofstream(usb + "/product") << "FT232R USB UART\n";
    std::ofstream(usb + "/serial") << "A50285BI\n";
    fs::create_directories(sys + "/ttyUSB0");
    fs::create_symlink(usb + "/1-3:1.0/ttyUSB0", sys + "/ttyUSB0/device");
    // Ordinary empty files take the place of device nodes; the test needs their names, not a
    // working port.
    std::ofstream(dev + "/ttyUSB0") << "";
    std::ofstream(dev + "/ttyACM0") << "";  // no sysfs entry: no adapter to name

    CMorvenConsoleDlg console(platform::PortDirectory(dev, sys, ports));
    console.Create();
    console.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
    auto* label = console.ControlAs<QLabel>(kDevicePathLabel);
    ASSERT_NE(label, nullptr);

    gui_test::Choose(console, kPortList, 0);  // COM33, /dev/ttyUSB0
    EXPECT_EQ(label->toolTip().toStdString(), dev + "/ttyUSB0\nUSB：FT232R USB UART，序列号 A50285BI");
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("A50285BI"))) << label->text().toStdString();

    // Chosen after the USB port on purpose: the tooltip must shrink to the bare path, so an
    // adapter line left over from the previous selection would fail here.
    gui_test::Choose(console, kPortList, 1);  // COM65, /dev/ttyACM0
    EXPECT_EQ(label->toolTip().toStdString(), dev + "/ttyACM0");
}

}  // namespace
