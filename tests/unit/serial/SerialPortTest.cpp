#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/SerialDevice.h"
#include "serial/RuntimeException.h"
#include "serial/SerialPort.h"
#include "support/PtyPair.h"

namespace {

struct LineCase {
    const char* name;
    platform::LineSettings settings;
    uint32_t cflagSet;
    uint32_t cflagClear;
    uint32_t iflagSet;
    uint32_t iflagClear;
};

// Start from fields that have every optional bit set, so "left as the driver had it"
// and "cleared" can be told apart.
platform::TermiosFields DriverFields()
{
    platform::TermiosFields f;
    f.cflag = CS7 | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    f.iflag = IXON | IXOFF | ICRNL;
    f.lflag = ICANON | ECHO;
    f.oflag = OPOST;
    f.vstart = 0x21;
    f.vstop = 0x23;
    return f;
}

platform::LineSettings Line(int parity, int dataBits, int stopBits, int flow)
{
    // Plain codes, as CSerialPort::Open passes them on: codes outside the tables included.
    return {.baudRate = 9600,
            .parity = static_cast<SerialParity>(parity),
            .dataBits = dataBits,
            .stopBits = static_cast<SerialStopBits>(stopBits),
            .flowControl = static_cast<SerialFlowControl>(flow)};
}

const LineCase kLineCases[] = {
    {"EvenParity", Line(ParityEven, 8, StopBitsOne, FlowNone), PARENB, PARODD | CMSPAR, 0, 0},
    {"MarkParity", Line(ParityMark, 8, StopBitsOne, FlowNone), PARENB | PARODD | CMSPAR, 0, 0, 0},
    {"NoParity", Line(ParityNone, 8, StopBitsOne, FlowNone), 0, PARENB | PARODD | CMSPAR, 0, 0},
    {"OddParity", Line(ParityOdd, 8, StopBitsOne, FlowNone), PARENB | PARODD, CMSPAR, 0, 0},
    {"SpaceParity", Line(ParitySpace, 8, StopBitsOne, FlowNone), PARENB | CMSPAR, PARODD, 0, 0},
    {"UnknownParityKeepsDriver", Line(5, 8, StopBitsOne, FlowNone), PARENB | PARODD | CMSPAR, 0, 0, 0},
    {"OneStopBit", Line(ParityNone, 8, StopBitsOne, FlowNone), 0, CSTOPB, 0, 0},
    {"OneAndHalfStopBits", Line(ParityNone, 5, StopBitsOneAndHalf, FlowNone), CSTOPB | CS5, 0, 0, 0},
    {"TwoStopBits", Line(ParityNone, 8, StopBitsTwo, FlowNone), CSTOPB, 0, 0, 0},
    {"UnknownStopBitsKeepsDriver", Line(ParityNone, 8, 3, FlowNone), CSTOPB, 0, 0, 0},
    {"FlowNoneClearsBoth", Line(ParityNone, 8, StopBitsOne, FlowNone), 0, CRTSCTS, 0, IXON | IXOFF},
    {"FlowCtsRts", Line(ParityNone, 8, StopBitsOne, FlowCtsRts), CRTSCTS, 0, 0, IXON | IXOFF},
    // The DTR and DSR handshakes have no equivalent: RTS/CTS stays as the driver had it, XON/XOFF goes off.
    {"FlowCtsDtrClearsXonXoff", Line(ParityNone, 8, StopBitsOne, FlowCtsDtr), CRTSCTS, 0, 0, IXON | IXOFF},
    {"FlowDsrRtsClearsXonXoff", Line(ParityNone, 8, StopBitsOne, FlowDsrRts), CRTSCTS, 0, 0, IXON | IXOFF},
    {"FlowDsrDtrClearsXonXoff", Line(ParityNone, 8, StopBitsOne, FlowDsrDtr), CRTSCTS, 0, 0, IXON | IXOFF},
    {"FlowXonXoff", Line(ParityNone, 8, StopBitsOne, FlowXonXoff), 0, CRTSCTS, IXON | IXOFF, 0},
    {"FlowUnknownChangesNothing", Line(ParityNone, 8, StopBitsOne, 6), CRTSCTS, 0, IXON | IXOFF, 0},
    {"SixDataBits", Line(ParityNone, 6, StopBitsOne, FlowNone), CS6, CS8 & ~CS6, 0, 0},
};

}  // namespace

class LineSettingsTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineSettingsTest, ComposesTheTermiosFields)
{
    const LineCase& c = GetParam();
    platform::TermiosFields f = DriverFields();
    ASSERT_EQ(platform::ComposeLineSettings(f, c.settings), 0);
    EXPECT_EQ(f.cflag & c.cflagSet, c.cflagSet);
    EXPECT_EQ(f.cflag & c.cflagClear, 0u);
    EXPECT_EQ(f.iflag & c.iflagSet, c.iflagSet);
    EXPECT_EQ(f.iflag & c.iflagClear, 0u);
    // Raw in every case, and the speed through BOTHER.
    EXPECT_EQ(f.lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(f.oflag & OPOST, 0u);
    EXPECT_EQ(f.cflag & platform::kBaudMask, platform::kBaudOther);
    EXPECT_EQ(f.ispeed, 9600u);
    EXPECT_EQ(f.ospeed, 9600u);
}

INSTANTIATE_TEST_SUITE_P(Codes, LineSettingsTest, testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineSettings, XonXoffCharactersOnlyForCodeFive)
{
    platform::TermiosFields f = DriverFields();
    platform::ComposeLineSettings(f, Line(ParityNone, 8, StopBitsOne, FlowXonXoff));
    EXPECT_EQ(f.vstart, 0x11);
    EXPECT_EQ(f.vstop, 0x13);
    f = DriverFields();
    platform::ComposeLineSettings(f, Line(ParityNone, 8, StopBitsOne, FlowCtsRts));
    EXPECT_EQ(f.vstart, 0x21);
    EXPECT_EQ(f.vstop, 0x23);
}

TEST(LineSettings, RefusesImpossibleValues)
{
    platform::TermiosFields f = DriverFields();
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
    s.baudRate = 250000;
    port.OpenDevice(pty.SlavePath(), s);
    const platform::TermiosFields f = port.LineFields();
    EXPECT_EQ(f.ospeed, 250000u);
    EXPECT_EQ(f.lflag & ICANON, 0u);
}

TEST(SerialPort, SecondOpenOfTheSameDeviceIsRefused)
{
    PtyPair pty;
    CSerialPort first;
    first.OpenDevice(pty.SlavePath(), Line(ParityNone, 8, StopBitsOne, FlowNone));
    CSerialPort second;
    try {
        second.OpenDevice(pty.SlavePath(), Line(ParityNone, 8, StopBitsOne, FlowNone));
        FAIL() << "second open accepted";
    } catch (const CRuntimeException& e) {
        EXPECT_NE(ExceptionText(e).find("已被其他程序占用"), std::string::npos) << ExceptionText(e);
    }
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_NO_THROW(second.OpenDevice(pty.SlavePath(), Line(ParityNone, 8, StopBitsOne, FlowNone)));
}

TEST(SerialPort, APathThatIsNotATerminalIsRefused)
{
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
        EXPECT_EQ(e.ErrorCode(), ENOENT);
    }
}

TEST(SerialPort, PortNumbersOutsideTheRangeOpenNothing)
{
    for (int number : {0, -1, 257, 1000}) {
        CSerialPort port;
        EXPECT_THROW(port.Open(number, 9600, ParityNone, 8, StopBitsOne, FlowNone), CRuntimeException) << number;
        EXPECT_FALSE(port.IsOpen());
    }
}
