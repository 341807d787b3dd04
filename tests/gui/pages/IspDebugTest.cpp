// The sensor register page in the real console against camsim: the frames of both command
// forms as camsim decoded them, the bytes read back, fields that are refused, a silent camera.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ConsoleOnCamsim.h"
#include "resources/Dialog137SensorRegistersIds.h"
#include "support/CaseName.h"

namespace {

using gui_test::ConsoleOnCamsim;
using gui_test::Count;

// Works the register page through its own controls and judges the outcome from two sides: the text
// the page shows and the frames camsim logs. The fixture types the fields and clicks the button,
// while tables pair inputs with the exact frame or message expected. A test that counts frames
// marks the log just before its click and reads from there, so its preparation does not count.
// Writes get no answer, so camsim's log and a later read are the evidence for them.
constexpr int kTab = CMorvenConsoleDlg::kIspTab;

using namespace resources::sensor_registers;

// Tail of the message for a field that is not a hex number; the field's name goes in front. The
// line break belongs to it, because Messages() is compared whole.
constexpr char kHexOnly[] = "必须是十六进制数（例如 3008，不加 0x，最大 FFFFFFFF）！\n";

class IspDebugTest : public ConsoleOnCamsim {
protected:
    // The order of clicks matters: after kRadioPo3100k, kRadioOv10633 brings back the 16-bit form,
    // while kRadioOv5642 leaves the 8-bit one in force. An empty list keeps the form the page
    // starts in.
    void Choose(const std::vector<int>& radios)
    {
        for (int radio : radios)
            Click(radio);
    }
    void Write(const char* address, const char* value)
    {
        Type(kWriteAddressEdit, address);
        Type(kWriteValueEdit, value);
        Click(kWriteButton);
    }
    // The count is hex text, so "10" asks for sixteen registers. Callers look at the result box as
    // soon as this returns, so the click has to last until the read is over.
    void Read(const char* address, const char* count)
    {
        Type(kReadAddressEdit, address);
        Type(kReadCountEdit, count);
        Click(kReadButton);
    }
};

TEST_F(IspDebugTest, StartsInTheSixteenBitForm)
{
    StartClosed(kTab);
    // A failed ASSERT inside StartClosed or Start leaves just that function, so the test has to
    // stop itself here before it uses the page.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Page().IsChecked(kRadioOv10633));
    EXPECT_FALSE(Page().IsChecked(kRadioOv5642));
    EXPECT_FALSE(Page().IsChecked(kRadioPo3100k));
    EXPECT_EQ(Text(kResultEdit), "");
}

// --- writes -----------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    std::vector<int> radios;  // clicked in this order
    const char* address;
    const char* value;
    // Searched for as a substring, so it may end early, after the frame or after write8. In 5A A5
    // 00 06 00 00 30 30 08 80 FF the 06 counts the six bytes before the closing FF, among them
    // sensor 30, address 30 08 and value 80. The 8-bit form has a one-byte address and a 00 after
    // the value: 32 1F 05 00.
    const char* logged;  // camsim's line for the frame
};

// Cases go by their names in test output.
class IspWrite : public IspDebugTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(IspWrite, SendsTheFrameOfTheChosenForm)
{
    const WriteCase& c = GetParam();
    Start(kTab);
    ASSERT_FALSE(HasFatalFailure());
    Choose(c.radios);

    const size_t mark = Mark();
    Write(c.address, c.value);

    EXPECT_EQ(Messages(), "");
    const std::string log = SettledLogSince(mark);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // The search above would also pass if the frame went out twice or with a read beside it; the
    // count rules that out.
    EXPECT_EQ(Count(log, "isp ["), 1u) << log;
    // A write is never answered, so the result box stays as it was.
    EXPECT_EQ(Text(kResultEdit), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Frames, IspWrite,
    testing::Values(
        WriteCase{"Ov10633Address3008Value80", {}, "3008", "80",
                  "isp [5A A5 00 06 00 00 30 30 08 80 FF] write16 sensor 30 reg 0x3008 value 0x80"},
        WriteCase{"Po3100kAddress1FValue05", {kRadioPo3100k}, "1F", "05",
                  "isp [5A A5 00 06 00 00 32 1F 05 00 FF] write8 sensor 32 reg 0x1F value 0x05"},
        WriteCase{"Po3100kAddressFF", {kRadioPo3100k}, "FF", "AB", "isp [5A A5 00 06 00 00 32 FF AB 00 FF] write8"},
        WriteCase{"Ov10633AddressFFFFValueFF", {kRadioPo3100k, kRadioOv10633}, "FFFF", "FF",
                  "isp [5A A5 00 06 00 00 30 FF FF FF FF] write16"},
        WriteCase{"Ov5642KeepsTheFormChosenBefore", {kRadioPo3100k, kRadioOv5642}, "2A", "7",
                  "isp [5A A5 00 06 00 00 32 2A 07 00 FF] write8"},
        WriteCase{"LowerCaseDigitsAndBlanksAroundThem", {}, " 30ab ", "c", "isp [5A A5 00 06 00 00 30 30 AB 0C FF]"}),
    CaseName());
// clang-format on

// --- reads ------------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::vector<int> radios;
    const char* address;
    const char* count;
    // One frame for each register read; the list's length is also the number of isp lines the log
    // may hold. A count of 10 lists eight frames, as the page stops there.
    std::vector<std::string> frames;  // in the order sent
    const char* shown;
};

class IspRead : public IspDebugTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(IspRead, ReadsEachRegisterAndShowsItsByte)
{
    const ReadCase& c = GetParam();
    Start(kTab);
    ASSERT_FALSE(HasFatalFailure());
    Choose(c.radios);

    const size_t mark = Mark();
    Read(c.address, c.count);

    EXPECT_EQ(Messages(), "");
    EXPECT_EQ(Text(kResultEdit), c.shown);
    const std::string log = SettledLogSince(mark);
    EXPECT_EQ(Count(log, "isp ["), c.frames.size()) << log;
    // The position moves on from match to match, which checks the order. A search starts on the
    // previous match itself, so the frames within a case have to differ.
    size_t at = 0;
    for (const std::string& frame : c.frames) {
        at = log.find("isp [" + frame + "] read", at);
        // Fatal, because the next search would start from npos and fail for the later frames too.
        ASSERT_NE(at, std::string::npos) << frame << "\n" << log;
    }
    Snapshot(std::string("isp-") + c.name);
}

// camsim's registers start out as the low byte of their address (16-bit form) and as the
// complement of it (8-bit form).
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Frames, IspRead,
    testing::Values(
        ReadCase{"Ov10633FourFrom3010", {}, "3010", "4",
                 {"5A A5 00 05 00 01 30 30 10 FF", "5A A5 00 05 00 01 30 30 11 FF", "5A A5 00 05 00 01 30 30 12 FF",
                  "5A A5 00 05 00 01 30 30 13 FF"},
                 "10  11  12  13  "},
        ReadCase{"Po3100kTwoFrom10", {kRadioPo3100k}, "10", "2",
                 {"5A A5 00 05 00 01 32 10 00 FF", "5A A5 00 05 00 01 32 11 00 FF"}, "EF  EE  "},
        ReadCase{"HexDigitsOfTheResult", {}, "2A", "2",
                 {"5A A5 00 05 00 01 30 00 2A FF", "5A A5 00 05 00 01 30 00 2B FF"}, "2A  2B  "},
        ReadCase{"Count10IsSixteenReadsEight", {}, "0", "10",
                 {"5A A5 00 05 00 01 30 00 00 FF", "5A A5 00 05 00 01 30 00 01 FF", "5A A5 00 05 00 01 30 00 02 FF",
                  "5A A5 00 05 00 01 30 00 03 FF", "5A A5 00 05 00 01 30 00 04 FF", "5A A5 00 05 00 01 30 00 05 FF",
                  "5A A5 00 05 00 01 30 00 06 FF", "5A A5 00 05 00 01 30 00 07 FF"},
                 "00  01  02  03  04  05  06  07  "},
        ReadCase{"AddressesWrapPastFFFF", {}, "FFFF", "2",
                 {"5A A5 00 05 00 01 30 FF FF FF", "5A A5 00 05 00 01 30 00 00 FF"}, "FF  00  "},
        ReadCase{"Po3100kAddressFE", {kRadioPo3100k}, "FE", "1", {"5A A5 00 05 00 01 32 FE 00 FF"}, "01  "}),
    CaseName());
// clang-format on

TEST_F(IspDebugTest, AWrittenRegisterReadsBackInBothForms)
{
    Start(kTab);
    ASSERT_FALSE(HasFatalFailure());
    Write("3008", "80");
    Read("3007", "3");
    // Of these three registers the write changed 3008 alone: 3007 and 3009 still show the low byte
    // of their address.
    EXPECT_EQ(Text(kResultEdit), "07  80  09  ");

    Click(kRadioPo3100k);
    Write("1F", "05");
    Read("1F", "1");
    // Register 1F starts out as its complement, E0, so 05 has to come from the write.
    EXPECT_EQ(Text(kResultEdit), "05  ");
    EXPECT_EQ(Messages(), "");
}

TEST_F(IspDebugTest, CountZeroOrBelowReadsNothingAndEmptiesTheResult)
{
    Start(kTab);
    ASSERT_FALSE(HasFatalFailure());
    Read("3010", "1");
    ASSERT_EQ(Text(kResultEdit), "10  ");

    // FFFFFFFF passes as a hex field, so no message comes; as a signed 32-bit number it is -1, and
    // like 0 it asks for no register.
    for (const char* count : {"0", "FFFFFFFF"}) {
        const size_t mark = Mark();
        Read("3010", count);
        EXPECT_EQ(Text(kResultEdit), "") << count;
        EXPECT_EQ(Count(SettledLogSince(mark), "isp ["), 0u) << count;
    }
    EXPECT_EQ(Messages(), "");
}

TEST_F(IspDebugTest, ARegisterThatDoesNotAnswerShowsDashes)
{
    Start(kTab, {"--silent"});
    ASSERT_FALSE(HasFatalFailure());
    const size_t mark = Mark();

    Read("3010", "1");

    EXPECT_EQ(Text(kResultEdit), "--  ");
    EXPECT_EQ(Messages(), "");
    // The request reached camsim, so the dashes stand for a missing answer and not for a frame
    // that was not sent.
    EXPECT_NE(LogSince(mark).find("isp [5A A5 00 05 00 01 30 30 10 FF] read16"), std::string::npos);
    Snapshot("isp-no-answer");
}

// --- fields that are refused --------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    int button;
    // All four fields are typed in each case, but those of the other button stay empty: the
    // message must name the clicked button's field and not complain about the rest.
    const char* writeAddress;
    const char* writeValue;
    const char* readAddress;
    const char* readCount;
    std::string message;
};

class IspRefused : public IspDebugTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(IspRefused, NamesTheFieldAndSendsNothing)
{
    const RefusedCase& c = GetParam();
    Start(kTab);
    ASSERT_FALSE(HasFatalFailure());
    Read("3010", "1");
    // Text from a good read, so the last check can tell that a refusal leaves the box alone,
    // whereas a count of zero empties it.
    ASSERT_EQ(Text(kResultEdit), "10  ");
    Type(kWriteAddressEdit, c.writeAddress);
    Type(kWriteValueEdit, c.writeValue);
    Type(kReadAddressEdit, c.readAddress);
    Type(kReadCountEdit, c.readCount);

    const size_t mark = Mark();
    Click(c.button);

    EXPECT_EQ(Messages(), c.message);
    EXPECT_EQ(Count(SettledLogSince(mark), "isp ["), 0u);
    EXPECT_EQ(Text(kResultEdit), "10  ");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Fields, IspRefused,
    testing::Values(
        RefusedCase{"EmptyWriteAddress", kWriteButton, "", "80", "", "", "请输入寄存器地址！\n"},
        RefusedCase{"BlankWriteValue", kWriteButton, "3008", "  ", "", "", "请输入配置数据！\n"},
        RefusedCase{"NonHexWriteValue", kWriteButton, "3008", "GG", "", "", std::string("配置数据") + kHexOnly},
        RefusedCase{"WriteAddressWithItsOwnPrefix", kWriteButton, "0X3008", "80", "", "",
                    std::string("寄存器地址") + kHexOnly},
        RefusedCase{"EmptyReadAddress", kReadButton, "", "", "", "4", "请输入寄存器地址！\n"},
        RefusedCase{"EmptyReadCount", kReadButton, "", "", "3010", "", "请输入读取长度！\n"},
        RefusedCase{"NegativeReadCount", kReadButton, "", "", "3010", "-1", std::string("读取长度") + kHexOnly},
        RefusedCase{"AddressWiderThan32Bits", kReadButton, "", "", "100000000", "1",
                    std::string("寄存器地址") + kHexOnly}), CaseName());
// clang-format on

TEST_F(IspDebugTest, AnAddressTypedWithItsOwnPrefixIsRefused)
{
    Start(kTab);
    ASSERT_FALSE(HasFatalFailure());
    auto* edit = Page().ControlAs<QLineEdit>(kReadAddressEdit);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "0x3008");
    // The box turned the small x into a capital but kept the prefix, so the whole text is refused
    // as not being hex.
    ASSERT_EQ(Text(kReadAddressEdit), "0X3008");
    Type(kReadCountEdit, "1");

    const size_t mark = Mark();
    Click(kReadButton);

    EXPECT_EQ(Messages(), std::string("寄存器地址") + kHexOnly);
    EXPECT_EQ(Count(SettledLogSince(mark), "isp ["), 0u);
}

TEST_F(IspDebugTest, WriteWithTheSharedPortClosedShowsThePortsFailure)
{
    StartClosed(kTab);
    ASSERT_FALSE(HasFatalFailure());
    // Both fields are valid, so the one message to expect is the port's.
    Write("3008", "80");
    EXPECT_EQ(Messages(), "串口已关闭，数据没有写出\n");
}

}  // namespace
