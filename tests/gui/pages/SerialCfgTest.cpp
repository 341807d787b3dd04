// The camera parameter page in the real console against camsim: each parameter block camsim is
// given shows as its list entries and numbers.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gui/ConsoleOnCamsim.h"
#include "resources/Dialog129CameraParamsIds.h"
#include "support/CaseName.h"

namespace {

using gui_test::ConsoleOnCamsim;

// Checks how the parameter page turns one 13-byte block into text. camsim gets the block as a
// start argument, a click on the read button fetches it, and the test compares list entries and
// number boxes with a table row. The remaining tests cover the page before a read and reads that
// fail, where the number boxes must stay empty.
constexpr int kTab = CMorvenConsoleDlg::kParamsTab;

using namespace resources::camera_params;

constexpr int kLists[] = {kModelList,      kBaudList,        kParityList, kFrameRateList,
                          kCurveValidList, kCurveOffsetList, kIrcutList};
// Wider than kFieldEdits: it adds curve length, curve count and focus mode, which have no list
// beside them, so the emptiness checks cover them too.
constexpr int kEdits[] = {kBaudEdit,  kParityEdit,      kFrameRateEdit,  kCurveValidEdit, kCurveOffsetEdit,
                          kIrcutEdit, kCurveLengthEdit, kCurveCountEdit, kFocusModeEdit};

// In the order of the page's rows; each list's selected entry and the edit beside it.
constexpr int kFieldLists[] = {kBaudList, kParityList, kFrameRateList, kCurveValidList, kCurveOffsetList, kIrcutList};
// Has to keep the order and length of kFieldLists, because one index serves both as well as the
// entries and numbers of a DisplayCase: index 3 is the curve's validity in all four.
constexpr int kFieldEdits[] = {kBaudEdit, kParityEdit, kFrameRateEdit, kCurveValidEdit, kCurveOffsetEdit, kIrcutEdit};

struct DisplayCase {
    const char* name;
    // Bytes 0 and 1 are the baud rate, high byte first: 25 80 is 9600. Bytes 2, 3 and 4 are
    // parity, frame rate and curve validity, byte 6 the signed curve offset (F6 is -10), byte 7
    // IRCUT, byte 8 the focus mode, and bytes 9 and 10 the curve length: 03 E9 is 1001.
    const char* params;  // camsim's 13-byte block
    std::array<const char*, 6> entries;
    std::array<const char*, 6> numbers;
    const char* curveLength;
    // Focus byte 00 gives the automatic text; 01 and FF both give the manual one.
    const char* focusMode;
};

// Cases go by their names in test output.
class SerialCfgTest : public ConsoleOnCamsim {};

// TEST_P needs a fixture with a parameter, which the TEST_F tests of SerialCfgTest do not have,
// hence a second class.
class SerialCfgDisplay : public ConsoleOnCamsim, public testing::WithParamInterface<DisplayCase> {};

TEST_P(SerialCfgDisplay, ReadShowsEveryFieldTwice)
{
    const DisplayCase& c = GetParam();
    Start(kTab, {"--params", c.params});
    ASSERT_FALSE(HasFatalFailure());

    Click(kReadButton);

    EXPECT_EQ(Messages(), "");
    for (size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(Text(kFieldLists[i]), c.entries[i]) << "list " << kFieldLists[i];
        EXPECT_EQ(Text(kFieldEdits[i]), c.numbers[i]) << "edit " << kFieldEdits[i];
    }
    // The same text is expected whatever block the case holds.
    EXPECT_EQ(Text(kCurveCountEdit), "8");
    EXPECT_EQ(Text(kCurveLengthEdit), c.curveLength);
    EXPECT_EQ(Text(kFocusModeEdit), c.focusMode);
    // The model is never read from the camera.
    EXPECT_EQ(Text(kModelList), "QM-21");
    // The lists display the camera's values but take no input, and a successful read must not
    // enable them.
    for (int id : kLists)
        EXPECT_FALSE(Page().IsEnabled(id)) << id;
    Snapshot(std::string("params-") + c.name);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Records, SerialCfgDisplay,
    testing::Values(
        DisplayCase{"Baud9600DayAutomaticFocus", "25 80 00 00 01 00 00 01 00 03 E9 00 00",
                    {"9600", "无校验", "25帧", "有效", "正常", "白天"}, {"9600", "0", "0", "1", "0", "1"}, "1001",
                    "自动对焦模式"},
        // 2400 is not in the list: "9600" is selected, the number is exact. Codes beyond the
        // lists select the first entry (IRCUT: "白天"); -10 is already too large.
        DisplayCase{"Baud2400FrameCode7Ircut5OffsetMinus10", "09 60 01 07 02 00 F6 05 01 12 34 00 00",
                    {"9600", "偶校验", "25帧", "无效", "偏大", "白天"}, {"2400", "1", "7", "2", "-10", "5"}, "4660",
                    "手动对焦模式"},
        DisplayCase{"Baud4800LastFrameCodeAutomaticIrcutOffsetMinus9", "12 C0 02 03 01 00 F7 02 00 FF FF 00 00",
                    {"4800", "无校验", "10帧", "有效", "正常", "自动"}, {"4800", "2", "3", "1", "-9", "2"}, "65535",
                    "自动对焦模式"},
        // Numbers past the signed 16-bit range stay unsigned; +10 is too large as well.
        DisplayCase{"Baud32768NightOffsetPlus10", "80 00 00 02 00 00 0A 00 FF 80 00 00 00",
                    {"9600", "无校验", "30帧", "无效", "偏大", "夜晚"}, {"32768", "0", "2", "0", "10", "0"}, "32768",
                    "手动对焦模式"},
        DisplayCase{"OffsetMinus128FrameCode1", "25 80 00 01 00 00 80 01 00 00 00 00 00",
                    {"9600", "无校验", "15帧", "无效", "偏大", "白天"}, {"9600", "0", "1", "0", "-128", "1"}, "0",
                    "自动对焦模式"}), CaseName());
// clang-format on

TEST_F(SerialCfgTest, ParameterPageStartsWithFilledListsAndEmptyNumbers)
{
    StartClosed(kTab);
    ASSERT_FALSE(HasFatalFailure());
    // The order of entries counts. For parity, frame rate, curve validity and IRCUT the position
    // is the camera's code, so frame code 1 selects "15帧"; swapping two entries would show wrong
    // values.
    const struct {
        int id;
        std::vector<std::string> entries;
        const char* selected;
    } lists[] = {
        {kModelList, {"QM-21", "QM-22", "QM-23", "QM-24", "QM-25", "QM-26"}, "QM-21"},
        {kBaudList, {"9600", "4800"}, "9600"},
        {kParityList, {"无校验", "偶校验"}, "无校验"},
        {kFrameRateList, {"25帧", "15帧", "30帧", "10帧"}, "25帧"},
        {kCurveValidList, {"无效", "有效"}, "无效"},
        {kCurveOffsetList, {"正常", "偏大"}, "正常"},
        {kIrcutList, {"夜晚", "白天", "自动"}, "白天"},
    };
    for (const auto& list : lists) {
        // Fatal, because the loop below uses the list's own count to index the expected entries
        // and would run past their end if the list were longer.
        ASSERT_EQ(Page().ComboCount(list.id), static_cast<int>(list.entries.size())) << list.id;
        for (int i = 0; i < Page().ComboCount(list.id); ++i)
            EXPECT_EQ(Page().ComboText(list.id, i), list.entries[static_cast<size_t>(i)]) << list.id;
        EXPECT_EQ(Text(list.id), list.selected) << list.id;
        EXPECT_FALSE(Page().IsEnabled(list.id)) << list.id;
    }
    for (int id : kEdits)
        EXPECT_EQ(Text(id), "") << id;
}

TEST_F(SerialCfgTest, ParameterReadWithThePanelClosedAsksForThePortAndSendsNothing)
{
    StartClosed(kTab);
    ASSERT_FALSE(HasFatalFailure());
    Click(kReadButton);
    EXPECT_EQ(Messages(), std::string(gui_test::kPortClosedMessage) + "\n");
    EXPECT_EQ(Text(kBaudEdit), "");
    // The whole log is searched without a mark, since nothing in this test may send that request.
    EXPECT_EQ(Sim().LogText().find("read-device-config"), std::string::npos);
}

TEST_F(SerialCfgTest, ParameterReadFromASilentCameraFailsWithItsMessageAndShowsNothing)
{
    Start(kTab, {"--silent"});
    ASSERT_FALSE(HasFatalFailure());
    Click(kReadButton);
    EXPECT_EQ(Messages(), "读取机芯参数配置失败!\n");
    for (int id : kEdits)
        EXPECT_EQ(Text(id), "") << id;
    // The list keeps its starting entry, the second one, so a failed read does not reset it to the
    // first.
    EXPECT_EQ(Text(kIrcutList), "白天");
}

}  // namespace
