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
    platform::LineSettings s;
    s.baudRate = 9600;
    s.parity = parity;
    s.dataBits = dataBits;
    s.stopBits = stopBits;
    s.flowControl = flow;
    return s;
}

const LineCase kLineCases[] = {
    {"EvenParity", Line(0, 8, 0, 0), PARENB, PARODD | CMSPAR, 0, 0},
    {"MarkParity", Line(1, 8, 0, 0), PARENB | PARODD | CMSPAR, 0, 0, 0},
    {"NoParity", Line(2, 8, 0, 0), 0, PARENB | PARODD | CMSPAR, 0, 0},
    {"OddParity", Line(3, 8, 0, 0), PARENB | PARODD, CMSPAR, 0, 0},
    {"SpaceParity", Line(4, 8, 0, 0), PARENB | CMSPAR, PARODD, 0, 0},
    {"UnknownParityKeepsDriver", Line(5, 8, 0, 0), PARENB | PARODD | CMSPAR, 0, 0, 0},
    {"OneStopBit", Line(2, 8, 0, 0), 0, CSTOPB, 0, 0},
    {"OneAndHalfStopBits", Line(2, 5, 1, 0), CSTOPB | CS5, 0, 0, 0},
    {"TwoStopBits", Line(2, 8, 2, 0), CSTOPB, 0, 0, 0},
    {"UnknownStopBitsKeepsDriver", Line(2, 8, 3, 0), CSTOPB, 0, 0, 0},
    {"FlowNoneClearsBoth", Line(2, 8, 0, 0), 0, CRTSCTS, 0, IXON | IXOFF},
    {"FlowCtsRts", Line(2, 8, 0, 1), CRTSCTS, 0, 0, IXON | IXOFF},
    {"FlowDtrHandshakeHasNoEquivalent", Line(2, 8, 0, 2), CRTSCTS, 0, IXON | IXOFF, 0},
    {"FlowDsrRtsHasNoEquivalent", Line(2, 8, 0, 3), CRTSCTS, 0, IXON | IXOFF, 0},
    {"FlowDsrDtrHasNoEquivalent", Line(2, 8, 0, 4), CRTSCTS, 0, IXON | IXOFF, 0},
    {"FlowXonXoff", Line(2, 8, 0, 5), 0, CRTSCTS, IXON | IXOFF, 0},
    {"FlowUnknownChangesNothing", Line(2, 8, 0, 6), CRTSCTS, 0, IXON | IXOFF, 0},
    {"SixDataBits", Line(2, 6, 0, 0), CS6, CS8 & ~CS6, 0, 0},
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
    platform::ComposeLineSettings(f, Line(2, 8, 0, 5));
    EXPECT_EQ(f.vstart, 0x11);
    EXPECT_EQ(f.vstop, 0x13);
    f = DriverFields();
    platform::ComposeLineSettings(f, Line(2, 8, 0, 1));
    EXPECT_EQ(f.vstart, 0x21);
    EXPECT_EQ(f.vstop, 0x23);
}

TEST(LineSettings, RefusesImpossibleValues)
{
    platform::TermiosFields f = DriverFields();
    EXPECT_NE(platform::ComposeLineSettings(f, Line(2, 9, 0, 0)), 0);
    EXPECT_NE(platform::ComposeLineSettings(f, Line(2, 4, 0, 0)), 0);
    platform::LineSettings zeroBaud = Line(2, 8, 0, 0);
    zeroBaud.baudRate = 0;  // B0 would hang the line up
    EXPECT_NE(platform::ComposeLineSettings(f, zeroBaud), 0);
}

TEST(SerialPort, AnUnusualBaudRateReachesTheDriver)
{
    PtyPair pty;
    CSerialPort port;
    platform::LineSettings s = Line(2, 8, 0, 0);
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
    first.OpenDevice(pty.SlavePath(), Line(2, 8, 0, 0));
    CSerialPort second;
    try {
        second.OpenDevice(pty.SlavePath(), Line(2, 8, 0, 0));
        FAIL() << "second open accepted";
    } catch (const CRuntimeException& e) {
        EXPECT_NE(ExceptionText(e).find("已被其他程序占用"), std::string::npos) << ExceptionText(e);
    }
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_NO_THROW(second.OpenDevice(pty.SlavePath(), Line(2, 8, 0, 0)));
}

TEST(SerialPort, APathThatIsNotATerminalIsRefused)
{
    char path[] = "/tmp/morven-notatty-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    CSerialPort port;
    try {
        port.OpenDevice(path, Line(2, 8, 0, 0));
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
        port.OpenDevice("/dev/morven-no-such-device", Line(2, 8, 0, 0));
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
