#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/PortDirectory.h"
#include "serial/RuntimeException.h"
#include "serial/SerialPort.h"
#include "support/CaseName.h"
#include "support/PtyPair.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A terminal device that is no pty's slave end, on every machine that has ptys.
constexpr const char* kOtherTerminal = "/dev/ptmx";

// A fake /dev, /sys/class/tty and port folder under one temporary root.
class PortDirectoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Dev());
        fs::create_directories(Sys());
        fs::create_directories(Folder());
        fs::permissions(Folder(), fs::perms::owner_all);
    }

    std::string Dev() const { return m_root + "/dev"; }
    std::string Sys() const { return m_root + "/sys"; }
    std::string Folder() const { return m_root + "/ports"; }
    platform::PortDirectory Directory() const { return platform::PortDirectory(Dev(), Sys(), Folder()); }

    void Touch(const std::string& path) { std::ofstream(path) << ""; }
    void SerialType(const std::string& name, int type)
    {
        fs::create_directories(Sys() + "/" + name);
        std::ofstream(Sys() + "/" + name + "/type") << type << "\n";
    }

    TempFolder m_folder{"morven-ports-test"};
    const std::string m_root = m_folder.Path();
};

}  // namespace

TEST_F(PortDirectoryTest, FixedNumbersForKernelDevicesAndGhostsLeftOut)
{
    Touch(Dev() + "/ttyS0");
    SerialType("ttyS0", 4);
    Touch(Dev() + "/ttyS1");
    SerialType("ttyS1", 0);  // no UART behind it
    Touch(Dev() + "/ttyUSB0");
    Touch(Dev() + "/ttyACM2");
    Touch(Dev() + "/ttyS40");  // beyond the ttyS range
    Touch(Dev() + "/tty1");

    const auto ports = Directory().List();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].number, 1);
    EXPECT_EQ(ports[0].device, Dev() + "/ttyS0");
    EXPECT_EQ(ports[1].number, 33);
    EXPECT_EQ(ports[2].number, 67);
}

TEST_F(PortDirectoryTest, LinksNamedComNInAscendingOrder)
{
    PtyPair a, b;
    fs::create_symlink(a.SlavePath(), Folder() + "/COM12");
    fs::create_symlink(b.SlavePath(), Folder() + "/COM3");
    fs::create_symlink("/nonexistent/device", Folder() + "/COM5");  // dangling: gone
    fs::create_symlink(a.SlavePath(), Folder() + "/COM0");          // out of range
    fs::create_symlink(a.SlavePath(), Folder() + "/COM257");
    fs::create_symlink(a.SlavePath(), Folder() + "/COMX");
    fs::create_symlink(a.SlavePath(), Folder() + "/serial");

    const auto ports = Directory().List();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].number, 3);
    EXPECT_EQ(ports[0].device, b.SlavePath());
    EXPECT_EQ(ports[1].number, 12);
    EXPECT_EQ(Directory().DeviceFor(12), a.SlavePath());
    EXPECT_FALSE(Directory().DeviceFor(5));
}

TEST_F(PortDirectoryTest, AFolderThatIsALinkIsIgnored)
{
    PtyPair a;
    fs::create_directories(m_root + "/elsewhere");
    fs::create_symlink(a.SlavePath(), m_root + "/elsewhere/COM4");
    const std::string linked = m_root + "/linked";
    fs::create_directory_symlink(m_root + "/elsewhere", linked);
    EXPECT_TRUE(platform::PortDirectory(Dev(), Sys(), linked).List().empty());
}

TEST_F(PortDirectoryTest, OpenByNumberGoesThroughTheDirectory)
{
    PtyPair pty;
    fs::create_symlink(pty.SlavePath(), Folder() + "/COM7");
    const std::string file = m_root + "/plain";
    Touch(file);
    fs::create_symlink(file, Folder() + "/COM8");
    ::setenv("MORVEN_PORT_DIR", Folder().c_str(), 1);

    CSerialPort port;
    port.Open(7, {});
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.DevicePath(), pty.SlavePath());
    port.Close();

    try {
        port.Open(9, {});
        FAIL() << "absent port opened";
    } catch (const CRuntimeException& e) {
        EXPECT_EQ(ExceptionText(e), "串口 COM9 不存在");
    }
    EXPECT_THROW(port.Open(8, {}), CRuntimeException);
    EXPECT_FALSE(port.IsOpen());
    ::unsetenv("MORVEN_PORT_DIR");
}

// The port watch asks about one port; its answer must be the full listing's for every number,
// before and after devices and links go away.
TEST_F(PortDirectoryTest, PresenceOfOnePortAgreesWithTheList)
{
    PtyPair a, b;
    Touch(Dev() + "/ttyS0");
    SerialType("ttyS0", 4);
    Touch(Dev() + "/ttyS1");
    SerialType("ttyS1", 0);
    Touch(Dev() + "/ttyS5");  // no type to read: kept, as the listing keeps it
    Touch(Dev() + "/ttyUSB0");
    Touch(Dev() + "/ttyACM191");
    Touch(Dev() + "/ttyACM192");  // beyond the range
    fs::create_symlink(a.SlavePath(), Folder() + "/COM3");
    fs::create_symlink(b.SlavePath(), Folder() + "/COM33");  // a link beside the fixed ttyUSB0
    fs::create_symlink("/nonexistent/device", Folder() + "/COM5");
    Touch(Folder() + "/COM40");  // not a link
    const std::string file = m_root + "/plain";
    Touch(file);
    fs::create_symlink(file, Folder() + "/COM8");  // no device: left out
    fs::create_symlink(kOtherTerminal, Folder() + "/COM9");

    const auto agree = [&](const char* stage) {
        const platform::PortDirectory directory = Directory();
        std::vector<bool> listed(258, false);
        for (const platform::PortEntry& entry : directory.List())
            listed[static_cast<size_t>(entry.number)] = true;
        for (int n = 0; n <= 257; ++n)
            EXPECT_EQ(directory.IsPresent(n), listed[static_cast<size_t>(n)]) << stage << ": COM" << n;
    };
    agree("all present");
    for (const int n : {1, 3, 6, 9, 33, 256})
        EXPECT_TRUE(Directory().IsPresent(n)) << "COM" << n;
    fs::remove(Folder() + "/COM3");
    fs::remove(Dev() + "/ttyUSB0");
    fs::remove(Folder() + "/COM9");
    agree("some gone");
    fs::remove(Folder() + "/COM33");
    agree("link and device gone");
}

namespace {

// A USB device folder with its descriptor strings, and the tty's sysfs device link to a folder
// `below` levels under it (the interface, or a child of it as usb-serial drivers make).
struct UsbCase {
    const char* name;
    const char* tty;
    int below;
    const char* product;  // nullptr: the descriptor has none
    const char* serial;
};

class UsbAdapterTest : public PortDirectoryTest, public testing::WithParamInterface<UsbCase> {
protected:
    void PlugIn(const UsbCase& c)
    {
        const std::string usb = m_root + "/devices/pci0000:00/usb1/1-2";
        std::string device = usb + "/1-2:1.0";
        if (c.below > 1)
            device += std::string("/") + c.tty;
        fs::create_directories(device);
        std::ofstream(usb + "/idVendor") << "0403\n";
        if (c.product)
            std::ofstream(usb + "/product") << c.product << "\n";
        if (c.serial)
            std::ofstream(usb + "/serial") << c.serial << "\n";
        fs::create_directories(Sys() + "/" + c.tty);
        fs::create_symlink(device, Sys() + "/" + c.tty + "/device");
        Touch(Dev() + "/" + c.tty);
    }
};

TEST_P(UsbAdapterTest, EntryCarriesTheDescriptorStrings)
{
    const UsbCase& c = GetParam();
    PlugIn(c);
    Touch(Dev() + "/ttyS0");
    SerialType("ttyS0", 4);
    const auto ports = Directory().List();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].usbProduct, "") << "a UART is no USB adapter";
    EXPECT_EQ(ports[1].usbProduct, c.product ? c.product : "");
    EXPECT_EQ(ports[1].usbSerial, c.serial ? c.serial : "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Adapters, UsbAdapterTest,
                         testing::Values(UsbCase{"usb_serial_child_of_the_interface", "ttyUSB0", 2, "FT232R USB UART", "A50285BI"},
                                         UsbCase{"acm_on_the_interface", "ttyACM0", 1, "CDC Serial", "0001"},
                                         UsbCase{"descriptor_without_a_serial", "ttyUSB1", 2, "USB-Serial Controller", nullptr}),
                         CaseName());
// clang-format on

TEST_F(PortDirectoryTest, LinkToAUsbAdapterNamesTheAdapter)
{
    // A pty stands in for the adapter's device, outside the fake /dev: listed through the link
    // only, its sysfs entry under its own name.
    PtyPair adapter;
    const std::string name = fs::path(adapter.SlavePath()).filename().string();
    const std::string usb = m_root + "/devices/usb1/1-1";
    fs::create_directories(usb + "/1-1:1.0/" + name);
    std::ofstream(usb + "/idVendor") << "067b\n";
    std::ofstream(usb + "/product") << "PL2303\n";
    fs::create_directories(Sys() + "/" + name);
    fs::create_symlink(usb + "/1-1:1.0/" + name, Sys() + "/" + name + "/device");
    fs::create_symlink(adapter.SlavePath(), Folder() + "/COM5");

    const auto ports = Directory().List();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].number, 5);
    EXPECT_EQ(ports[0].usbProduct, "PL2303");
}

// Backdates a link as if it had been made an hour ago, for a pty of that number back then.
void Backdate(const std::string& link)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, link.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

// camsim killed with SIGKILL leaves its link behind, and the kernel gives the pty's number
// to the next program that opens one: a link older than its pty is not that program's port.
TEST_F(PortDirectoryTest, ALinkOlderThanThePtyItLeadsToIsLeftOut)
{
    PtyPair reused;
    fs::create_symlink(reused.SlavePath(), Folder() + "/COM9");
    fs::create_symlink(kOtherTerminal, Folder() + "/COM10");
    EXPECT_TRUE(Directory().IsPresent(9));

    Backdate(Folder() + "/COM9");
    Backdate(Folder() + "/COM10");  // not a pty: its age says nothing
    std::vector<int> numbers;
    for (const platform::PortEntry& entry : Directory().List())
        numbers.push_back(entry.number);
    EXPECT_EQ(numbers, std::vector<int>{10});
    EXPECT_FALSE(Directory().IsPresent(9));
    EXPECT_TRUE(Directory().IsPresent(10));
}

TEST_F(PortDirectoryTest, OnlyOurLinksToTerminalDevicesAreListed)
{
    PtyPair pty;
    const std::string file = m_root + "/plain";
    Touch(file);
    const std::string fifo = m_root + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(pty.SlavePath(), Folder() + "/COM1");
    fs::create_symlink(file, Folder() + "/COM2");
    fs::create_symlink(fifo, Folder() + "/COM3");
    fs::create_symlink("/dev/null", Folder() + "/COM4");
    fs::create_symlink(m_root, Folder() + "/COM5");
    fs::create_symlink(pty.SlavePath(), Folder() + "/COM6");
    // Another user's link could lead anywhere; only root can plant one here.
    const bool planted = ::geteuid() == 0 && ::lchown((Folder() + "/COM6").c_str(), 4242, 4242) == 0;

    std::vector<int> numbers;
    for (const platform::PortEntry& entry : Directory().List())
        numbers.push_back(entry.number);
    EXPECT_EQ(numbers, (planted ? std::vector<int>{1} : std::vector<int>{1, 6}));
    for (int n = 2; n <= 5; ++n)
        EXPECT_FALSE(Directory().IsPresent(n)) << "COM" << n;
    EXPECT_EQ(Directory().IsPresent(6), !planted);
}

TEST_F(PortDirectoryTest, AFolderOthersMayWriteIsRefusedNamingItsMode)
{
    PtyPair pty;
    fs::create_symlink(pty.SlavePath(), Folder() + "/COM7");
    EXPECT_EQ(Directory().FolderRefusal(), "");
    for (const auto& [mode, shown] : {std::pair{0777, "0777"}, std::pair{0720, "0720"}, std::pair{01703, "1703"}}) {
        ASSERT_EQ(::chmod(Folder().c_str(), static_cast<mode_t>(mode)), 0);
        EXPECT_TRUE(Directory().List().empty()) << shown;
        EXPECT_FALSE(Directory().IsPresent(7)) << shown;
        const std::string refusal = Directory().FolderRefusal();
        EXPECT_NE(refusal.find(Folder()), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(shown), std::string::npos) << refusal;
    }
    ASSERT_EQ(::chmod(Folder().c_str(), 0700), 0);
    EXPECT_EQ(Directory().List().size(), 1u);
}
