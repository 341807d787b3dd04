/*
 * Checks how line settings turn into termios fields and how a serial port opens or refuses a
 * device. The table-driven half is plain computation: DriverFields supplies a struct with known
 * bits, ComposeLineSettings changes it, and masks compare the result, so no device takes part. The
 * other half opens real paths through CSerialPort, among them a pseudo-terminal from PtyPair, a
 * plain temporary file and a missing name, and expects refusals as CRuntimeException. termios2
 * comes from asm/termbits.h, whose struct termios clashes with the one in the C library's
 * termios.h, so the two headers must not meet here.
 */
#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "LineCodes.h"
#include "platform/SerialTermios2.h"
#include "serial/RuntimeException.h"
#include "serial/SerialPort.h"
#include "support/CaseName.h"
#include "support/PtyPair.h"
#include "support/TermiosFields.h"

namespace {

// A row lists bits that must be 1 and bits that must be 0 after composing; a bit in neither mask
// is not checked. A mask left at 0 makes its comparison pass for any fields, so a row spells out
// just what it is about.
struct LineCase {
    const char* name;
    platform::LineSettings settings;
    uint32_t cflagSet = 0;
    uint32_t cflagClear = 0;
    uint32_t iflagSet = 0;
    uint32_t iflagClear = 0;
};

// Start from fields that have every optional bit set, so "left as the driver had it"
// and "cleared" can be told apart.
termios2 DriverFields()
{
    termios2 f{};
    // In the common Linux layout CS6 is 0x10, CS7 is 0x20 and CS8 is 0x30. The SixDataBits row
    // therefore checks that 0x20, set here by CS7, is gone: the old size must be cleared before
    // the new one is put in, or 7 and 6 bits would combine into 8.
    f.c_cflag = CS7 | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    f.c_iflag = IXON | IXOFF | ICRNL;
    f.c_lflag = ICANON | ECHO;
    f.c_oflag = OPOST;
    // Deliberately not 0x11 and 0x13, so that characters written by the compose step differ from
    // characters it left alone.
    f.c_cc[VSTART] = 0x21;
    f.c_cc[VSTOP] = 0x23;
    return f;
}

// clang-format off
const LineCase kLineCases[] = {
    {.name = "EvenParity", .settings = Line(ParityEven, 8, StopBitsOne, FlowNone), .cflagSet = PARENB,
     .cflagClear = PARODD | CMSPAR},
    {.name = "MarkParity", .settings = Line(ParityMark, 8, StopBitsOne, FlowNone),
     .cflagSet = PARENB | PARODD | CMSPAR},
    {.name = "NoParity", .settings = Line(ParityNone, 8, StopBitsOne, FlowNone),
     .cflagClear = PARENB | PARODD | CMSPAR},
    {.name = "OddParity", .settings = Line(ParityOdd, 8, StopBitsOne, FlowNone), .cflagSet = PARENB | PARODD,
     .cflagClear = CMSPAR},
    {.name = "SpaceParity", .settings = Line(ParitySpace, 8, StopBitsOne, FlowNone), .cflagSet = PARENB | CMSPAR,
     .cflagClear = PARODD},
    {.name = "UnknownParityKeepsDriver", .settings = Line(5, 8, StopBitsOne, FlowNone),
     .cflagSet = PARENB | PARODD | CMSPAR},
    {.name = "OneStopBit", .settings = Line(ParityNone, 8, StopBitsOne, FlowNone), .cflagClear = CSTOPB},
    {.name = "OneAndHalfStopBits", .settings = Line(ParityNone, 5, StopBitsOneAndHalf, FlowNone),
     .cflagSet = CSTOPB | CS5},
    {.name = "TwoStopBits", .settings = Line(ParityNone, 8, StopBitsTwo, FlowNone), .cflagSet = CSTOPB},
    {.name = "UnknownStopBitsKeepsDriver", .settings = Line(ParityNone, 8, 3, FlowNone), .cflagSet = CSTOPB},
    {.name = "FlowNoneClearsBoth", .settings = Line(ParityNone, 8, StopBitsOne, FlowNone), .cflagClear = CRTSCTS,
     .iflagClear = IXON | IXOFF},
    {.name = "FlowCtsRts", .settings = Line(ParityNone, 8, StopBitsOne, FlowCtsRts), .cflagSet = CRTSCTS,
     .iflagClear = IXON | IXOFF},
    // The DTR and DSR handshakes have no equivalent: RTS/CTS stays as the driver had it, XON/XOFF goes off.
    {.name = "FlowCtsDtrClearsXonXoff", .settings = Line(ParityNone, 8, StopBitsOne, FlowCtsDtr), .cflagSet = CRTSCTS,
     .iflagClear = IXON | IXOFF},
    {.name = "FlowDsrRtsClearsXonXoff", .settings = Line(ParityNone, 8, StopBitsOne, FlowDsrRts), .cflagSet = CRTSCTS,
     .iflagClear = IXON | IXOFF},
    {.name = "FlowDsrDtrClearsXonXoff", .settings = Line(ParityNone, 8, StopBitsOne, FlowDsrDtr), .cflagSet = CRTSCTS,
     .iflagClear = IXON | IXOFF},
    {.name = "FlowXonXoff", .settings = Line(ParityNone, 8, StopBitsOne, FlowXonXoff), .cflagClear = CRTSCTS,
     .iflagSet = IXON | IXOFF},
    {.name = "FlowUnknownChangesNothing", .settings = Line(ParityNone, 8, StopBitsOne, 6), .cflagSet = CRTSCTS,
     .iflagSet = IXON | IXOFF},
    {.name = "SixDataBits", .settings = Line(ParityNone, 6, StopBitsOne, FlowNone), .cflagSet = CS6,
     .cflagClear = CS8 & ~CS6},
};
// clang-format on

}  // namespace

class LineSettingsTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineSettingsTest, ComposesTheTermiosFields)
{
    const LineCase& c = GetParam();
    termios2 f = DriverFields();
    // A refusal ends the case here, since the fields would then say nothing about the settings.
    ASSERT_EQ(platform::ComposeLineSettings(f, c.settings), 0);
    // Comparing with the whole mask demands all of its bits; a test for non-zero would let PARENB
    // alone pass where PARENB | PARODD is wanted.
    EXPECT_EQ(f.c_cflag & c.cflagSet, c.cflagSet);
    EXPECT_EQ(f.c_cflag & c.cflagClear, 0u);
    EXPECT_EQ(f.c_iflag & c.iflagSet, c.iflagSet);
    EXPECT_EQ(f.c_iflag & c.iflagClear, 0u);
    // Raw in every case, and the speed through BOTHER.
    EXPECT_EQ(f.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(f.c_oflag & OPOST, 0u);
    // BOTHER in the CBAUD bits tells the kernel to take the rate from c_ispeed and c_ospeed, which
    // is why the two numbers below are checked with it.
    EXPECT_EQ(f.c_cflag & CBAUD, static_cast<tcflag_t>(BOTHER));
    EXPECT_EQ(f.c_ispeed, 9600u);
    EXPECT_EQ(f.c_ospeed, 9600u);
}

// googletest needs the names from a generator to be unique within the suite and made of ASCII
// letters, digits and underscores, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Codes, LineSettingsTest, testing::ValuesIn(kLineCases), CaseName());

TEST(LineSettings, XonXoffCharactersOnlyForCodeFive)
{
    termios2 f = DriverFields();
    platform::ComposeLineSettings(f, Line(ParityNone, 8, StopBitsOne, FlowXonXoff));
    EXPECT_EQ(f.c_cc[VSTART], 0x11);
    EXPECT_EQ(f.c_cc[VSTOP], 0x13);
    // The first call has already replaced both characters, so the RTS/CTS half needs fresh fields
    // to show that it leaves 0x21 and 0x23 in place.
    f = DriverFields();
    platform::ComposeLineSettings(f, Line(ParityNone, 8, StopBitsOne, FlowCtsRts));
    EXPECT_EQ(f.c_cc[VSTART], 0x21);
    EXPECT_EQ(f.c_cc[VSTOP], 0x23);
}

TEST(LineSettings, RefusesImpossibleValues)
{
    termios2 f = DriverFields();
    // 9 and 4 lie just outside the sizes the rows above use, which run from 5 to 8.
    EXPECT_NE(platform::ComposeLineSettings(f, Line(ParityNone, 9, StopBitsOne, FlowNone)), 0);
    EXPECT_NE(platform::ComposeLineSettings(f, Line(ParityNone, 4, StopBitsOne, FlowNone)), 0);
    platform::LineSettings zeroBaud = Line(ParityNone, 8, StopBitsOne, FlowNone);
    zeroBaud.baudRate = 0;  // B0 would hang the line up
    EXPECT_NE(platform::ComposeLineSettings(f, zeroBaud), 0);
}

TEST(SerialPort, AnUnusualBaudRateReachesTheDriver)
{
    PtyPair pty;
    CSerialPort port;
    platform::LineSettings s = Line(ParityNone, 8, StopBitsOne, FlowNone);
    // Linux has no B constant for 250000, so this rate can reach the driver only as a plain
    // number; the value is read back from the open port.
    s.baudRate = 250000;
    port.OpenDevice(pty.SlavePath(), s);
    const TermiosFields f = ReadTermiosFields(port);
    EXPECT_EQ(f.ospeed, 250000u);
    EXPECT_EQ(f.lflag & ICANON, 0u);
}

TEST(SerialPort, SecondOpenOfTheSameDeviceIsRefused)
{
    PtyPair pty;
    CSerialPort first;
    first.OpenDevice(pty.SlavePath(), Line(ParityNone, 8, StopBitsOne, FlowNone));
    CSerialPort second;
    // Caught by hand because the message text matters as well as the type. FAIL() returns from the
    // test, so an accepted open does not run on into the checks below.
    try {
        second.OpenDevice(pty.SlavePath(), Line(ParityNone, 8, StopBitsOne, FlowNone));
        FAIL() << "second open accepted";
    } catch (const CRuntimeException& e) {
        EXPECT_NE(ExceptionText(e).find("已被其他程序占用"), std::string::npos) << ExceptionText(e);
    }
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    // The object that was refused is used again: a failed open must leave it able to open the
    // device once the first port has let go.
    EXPECT_NO_THROW(second.OpenDevice(pty.SlavePath(), Line(ParityNone, 8, StopBitsOne, FlowNone)));
}

TEST(SerialPort, APathThatIsNotATerminalIsRefused)
{
    // An array rather than a pointer to a literal, because mkstemp writes the final name over the
    // X characters.
    char path[] = "/tmp/morven-notatty-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    CSerialPort port;
    try {
        port.OpenDevice(path, Line(ParityNone, 8, StopBitsOne, FlowNone));
        FAIL() << "plain file accepted";
    } catch (const CRuntimeException& e) {
        EXPECT_NE(ExceptionText(e).find("不是串口设备"), std::string::npos);
    }
    EXPECT_FALSE(port.IsOpen());
    ::unlink(path);
}

TEST(SerialPort, MissingDeviceCarriesTheSystemError)
{
    CSerialPort port;
    try {
        port.OpenDevice("/dev/morven-no-such-device", Line(ParityNone, 8, StopBitsOne, FlowNone));
        FAIL();
    } catch (const CRuntimeException& e) {
        // The errno of the failed open has to survive into the exception, not just a message.
        EXPECT_EQ(e.ErrorCode(), ENOENT);
    }
}

TEST(SerialPort, PortNumbersOutsideTheRangeOpenNothing)
{
    // 257 is the first number above the range and 0 the first below it; both must throw before any
    // device is held.
    for (int number : {0, -1, 257, 1000}) {
        CSerialPort port;
        EXPECT_THROW(port.Open(number, Line(ParityNone, 8, StopBitsOne, FlowNone)), CRuntimeException) << number;
        EXPECT_FALSE(port.IsOpen());
    }
}
