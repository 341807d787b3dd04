// The line settings as the Windows driver gets them: the DCB fields of the parity, stop-bit
// and flow-control tables, every other field as the driver reported it.
#include <windows.h>

#include <cerrno>
#include <gtest/gtest.h>

#include "LineCodes.h"
#include "platform/PortDirectory.h"
#include "platform/SerialDcb.h"
#include "serial/RuntimeException.h"
#include "serial/SerialPort.h"
#include "support/CaseName.h"

namespace {

// A driver's DCB with every flag set and odd values, so "left as it was" shows.
DCB DriverDcb()
{
    // The baud rate, byte size and Xon/Xoff values differ from those the tests ask for, so a field
    // that was not written can be told from one that was.
    DCB d{};
    d.DCBlength = sizeof d;
    d.BaudRate = 1200;
    d.ByteSize = 7;
    // The rows with unknown parity or stop-bit codes expect exactly these two values back.
    d.Parity = ODDPARITY;
    d.StopBits = TWOSTOPBITS;
    d.fBinary = d.fParity = d.fOutxCtsFlow = d.fOutxDsrFlow = d.fDsrSensitivity = TRUE;
    d.fTXContinueOnXoff = d.fOutX = d.fInX = d.fErrorChar = d.fNull = d.fAbortOnError = TRUE;
    // Rows whose flow code asks for no handshake on a line expect these control values unchanged.
    d.fDtrControl = DTR_CONTROL_ENABLE;
    d.fRtsControl = RTS_CONTROL_TOGGLE;
    d.XonChar = 0x21;
    d.XoffChar = 0x23;
    d.XonLim = 7;
    d.XoffLim = 9;
    d.ErrorChar = '!';
    d.EofChar = 0x1A;
    d.EvtChar = '#';
    return d;
}

// One row: the settings put in and the DCB fields expected out. Fields not listed here are
// compared with a fresh DriverDcb in the test body.
struct DcbCase {
    const char* name;
    platform::LineSettings settings;
    // The DCB's own constant, not the code passed to Line: code 0 becomes EVENPARITY and code 2
    // NOPARITY.
    BYTE parity;
    BYTE stopBits;
    // fOutxCtsFlow, fOutxDsrFlow, fOutX and fInX (both the same), fDtrControl, fRtsControl
    bool cts;
    // Flow codes 0 to 5 clear the flags they do not use, although DriverDcb sets them all. Code 6
    // is unknown and leaves all three set.
    bool dsr;
    bool xonXoff;
    // Only a handshake code changes this or rts. Flow code 1 turns rts to handshake and keeps dtr
    // enabled; code 2 does the reverse and leaves rts on toggle.
    DWORD dtr;
    DWORD rts;
};

// clang-format off
const DcbCase kDcbCases[] = {
    {"EvenParity", Line(0, 8, 0, 0), EVENPARITY, ONESTOPBIT, false, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    {"MarkParity", Line(1, 8, 0, 0), MARKPARITY, ONESTOPBIT, false, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    {"NoParity", Line(2, 8, 0, 0), NOPARITY, ONESTOPBIT, false, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    {"OddParity", Line(3, 8, 0, 0), ODDPARITY, ONESTOPBIT, false, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    {"SpaceParity", Line(4, 8, 0, 0), SPACEPARITY, ONESTOPBIT, false, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    {"UnknownParityKeepsDriver", Line(5, 8, 0, 0), ODDPARITY, ONESTOPBIT, false, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    {"OneAndHalfStopBits", Line(2, 5, 1, 0), NOPARITY, ONE5STOPBITS, false, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    {"TwoStopBits", Line(2, 8, 2, 0), NOPARITY, TWOSTOPBITS, false, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    {"UnknownStopBitsKeepsDriver", Line(2, 8, 3, 0), NOPARITY, TWOSTOPBITS, false, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    {"FlowCtsRts", Line(2, 8, 0, 1), NOPARITY, ONESTOPBIT, true, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_HANDSHAKE},
    {"FlowCtsDtr", Line(2, 8, 0, 2), NOPARITY, ONESTOPBIT, true, false, false, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_TOGGLE},
    {"FlowDsrRts", Line(2, 8, 0, 3), NOPARITY, ONESTOPBIT, false, true, false, DTR_CONTROL_ENABLE, RTS_CONTROL_HANDSHAKE},
    {"FlowDsrDtr", Line(2, 8, 0, 4), NOPARITY, ONESTOPBIT, false, true, false, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_TOGGLE},
    {"FlowXonXoff", Line(2, 8, 0, 5), NOPARITY, ONESTOPBIT, false, false, true, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    {"FlowUnknownKeepsTheHandshakes", Line(2, 8, 0, 6), NOPARITY, ONESTOPBIT, true, true, true, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
};
// clang-format on

class DcbSettings : public testing::TestWithParam<DcbCase> {};

TEST_P(DcbSettings, WritesTheTableFieldsOnly)
{
    const DcbCase& c = GetParam();
    DCB d = DriverDcb();
    // Changes the DCB in place and returns 0 on success, nonzero when the settings are refused.
    ASSERT_EQ(platform::ComposeLineSettings(d, c.settings), 0);
    EXPECT_EQ(d.BaudRate, 9600u);
    // The data bits go in as the plain number, 5 in the row with one and a half stop bits and 8 in
    // the others.
    EXPECT_EQ(d.ByteSize, c.settings.dataBits);
    EXPECT_EQ(d.Parity, c.parity);
    EXPECT_EQ(d.StopBits, c.stopBits);
    EXPECT_FALSE(d.fDsrSensitivity);  // cleared whatever the code
    // The flags are DWORD bit fields, converted so they compare as bool with the row.
    EXPECT_EQ(bool(d.fOutxCtsFlow), c.cts);
    EXPECT_EQ(bool(d.fOutxDsrFlow), c.dsr);
    EXPECT_EQ(bool(d.fOutX), c.xonXoff);
    EXPECT_EQ(bool(d.fInX), c.xonXoff);
    EXPECT_EQ(d.fDtrControl, c.dtr);
    EXPECT_EQ(d.fRtsControl, c.rts);
    // Even with a parity chosen, the driver's parity check and the rest stay as they were.
    const DCB driver = DriverDcb();
    // Compared with a fresh driver DCB, since d itself has been changed by the call.
    EXPECT_EQ(d.fParity, driver.fParity);
    EXPECT_EQ(d.fBinary, driver.fBinary);
    EXPECT_EQ(d.fTXContinueOnXoff, driver.fTXContinueOnXoff);
    EXPECT_EQ(d.fErrorChar, driver.fErrorChar);
    EXPECT_EQ(d.fNull, driver.fNull);
    EXPECT_EQ(d.fAbortOnError, driver.fAbortOnError);
    EXPECT_EQ(d.ErrorChar, driver.ErrorChar);
    EXPECT_EQ(d.EofChar, driver.EofChar);
    EXPECT_EQ(d.EvtChar, driver.EvtChar);
}

INSTANTIATE_TEST_SUITE_P(Codes, DcbSettings, testing::ValuesIn(kDcbCases), CaseName());

TEST(DcbFlowControl, XonXoffCharactersAndLimitsOnlyForCodeFive)
{
    DCB d = DriverDcb();
    platform::ComposeLineSettings(d, Line(2, 8, 0, 5));
    // Code 5 replaces the driver's 0x21 and 0x23 with the usual XON and XOFF characters, and both
    // limits with 100.
    EXPECT_EQ(d.XonChar, 0x11);
    EXPECT_EQ(d.XoffChar, 0x13);
    EXPECT_EQ(d.XonLim, 100);
    EXPECT_EQ(d.XoffLim, 100);
    // Starts again from the driver's values; otherwise those written for code 5 would still be
    // there and hide whether code 1 touches them.
    d = DriverDcb();
    platform::ComposeLineSettings(d, Line(2, 8, 0, 1));
    EXPECT_EQ(d.XonChar, 0x21);
    EXPECT_EQ(d.XoffLim, 9);
}

TEST(DcbSettingsRefused, ImpossibleValuesLeaveTheDcb)
{
    // 9 and 4 lie just outside the range from 5 to 8, whose two ends the table above accepts.
    for (const platform::LineSettings& s : {Line(2, 9, 0, 0), Line(2, 4, 0, 0)}) {
        DCB d = DriverDcb();
        EXPECT_NE(platform::ComposeLineSettings(d, s), 0) << s.dataBits;
        // The requested rate was 9600, so finding 1200 shows the refusal came before the rate was
        // written.
        EXPECT_EQ(d.BaudRate, 1200u);
    }
    DCB d = DriverDcb();
    platform::LineSettings zeroBaud = Line(2, 8, 0, 0);
    // The other settings are valid, so only the zero rate can cause the refusal.
    zeroBaud.baudRate = 0;
    EXPECT_NE(platform::ComposeLineSettings(d, zeroBaud), 0);
}

TEST(SerialPortWin32, MissingPortCarriesTheSystemError)
{
    CSerialPort port;
    try {
        port.OpenDevice("\\\\.\\COM251", Line(2, 8, 0, 0));
        FAIL();
    } catch (const CRuntimeException& e) {
        // The exception must carry the system's own code as well as a text, so a caller can tell
        // why the open failed.
        EXPECT_NE(e.ErrorCode(), 0);
        EXPECT_FALSE(ExceptionText(e).empty());
    }
    EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPortWin32, AFileIsNotASerialDevice)
{
    char folder[MAX_PATH];
    char path[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    // With 0 as the unique number, Windows creates the file as well as naming it. It therefore
    // exists, and the refusal must come from the check for a serial device, not from a missing
    // path.
    ASSERT_NE(GetTempFileNameA(folder, "mvn", 0, path), 0u);
    CSerialPort port;
    try {
        port.OpenDevice(path, Line(2, 8, 0, 0));
        FAIL() << "plain file accepted";
    } catch (const CRuntimeException& e) {
        // An EXPECT rather than an ASSERT, so a wrong text still lets the test go on to delete the
        // file.
        EXPECT_NE(ExceptionText(e).find("不是串口设备"), std::string::npos) << ExceptionText(e);
    }
    // A refusal after the path was found must still leave the port closed.
    EXPECT_FALSE(port.IsOpen());
    DeleteFileA(path);
}

}  // namespace
