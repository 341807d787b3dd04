// Typed values that do not fit what their frame carries: refused with a message naming the
// field and its range, and nothing reaches the camera.
#include <functional>
#include <string>
#include <vector>

#include "gui/ConsoleOnCamsim.h"
#include "resources/Dialog130CameraControlIds.h"
#include "resources/Dialog131CurveOffsetIds.h"
#include "resources/Dialog132CurveCalibrationIds.h"
#include "resources/Dialog135CodeDownloadIds.h"
#include "resources/Dialog137SensorRegistersIds.h"
#include "resources/Dialog144UserDataIds.h"
#include "support/CaseName.h"

namespace {

namespace control = resources::camera_control;
namespace user = resources::user_data;
namespace offset = resources::curve_offset;
namespace curve = resources::curve_calibration;
namespace download = resources::code_download;
namespace isp = resources::sensor_registers;

// One refused entry. The test applies the members in this order: open the page, click the radio
// buttons, type the texts, press the button, compare the message.
struct RefusalCase {
    const char* name;
    int tab;
    std::vector<int> clicksBefore;  // radio buttons that set the page up
    // Control ids with their texts, typed in the order given. A field that is not listed keeps
    // what the page shows, so a case lists just the fields it depends on.
    std::vector<std::pair<int, const char*>> typed;
    int button;
    // The whole text of the box, without the line end that Messages() adds after it.
    const char* message;
};

// Googletest builds a new fixture object for each case, so the text typed or the radio button
// chosen in one case does not carry over to the next.
class ValueRefusal : public gui_test::ConsoleOnCamsim, public testing::WithParamInterface<RefusalCase> {};

TEST_P(ValueRefusal, SaysWhatFitsAndSendsNothing)
{
    const RefusalCase& c = GetParam();
    Start(c.tab);
    ASSERT_FALSE(HasFatalFailure());
    // The camera's own note of the opened port has to be in the log before the mark is taken. If
    // it came later, it would count as something the refused click had sent.
    ASSERT_TRUE(Sim().WaitForLog("port opened", 5000));
    // The radio buttons come before the typing because they decide which range applies: address
    // 3008 passes on the page as it opens, while with kRadioPo3100k even 100 is above the limit of
    // FF.
    for (const int radio : c.clicksBefore)
        Click(radio);
    // The texts go through the real controls, which may change them on the way: "0x41" is refused
    // as "0X". Most numbers lie just outside their range, such as -129 and 128 for a signed byte
    // or 65536 for sixteen bits, so a limit moved by one shows up.
    for (const auto& [id, text] : c.typed)
        Type(id, text);
    // Taken after the set-up and right before the click, so that the log check covers the click
    // alone.
    const size_t mark = Mark();
    Click(c.button);

    // The comparison is exact, so a second box after the first one fails the case too.
    EXPECT_EQ(Messages(), std::string(c.message) + "\n");
    // Any line the camera logged after the mark fails the case, whether or not it understood the
    // bytes.
    EXPECT_EQ(SettledLogSince(mark), "");
}

// clang-format off
const RefusalCase kCases[] = {
    {"SensorAddressWiderThanSixteenBits", 6, {}, {{isp::kWriteAddressEdit, "12345"}, {isp::kWriteValueEdit, "1"}},
     isp::kWriteButton, "寄存器地址超出范围：应为 0 到 FFFF（十六进制）！"},
    {"SensorValueWiderThanAByte", 6, {}, {{isp::kWriteAddressEdit, "3008"}, {isp::kWriteValueEdit, "1FF"}},
     isp::kWriteButton, "配置数据超出范围：应为 0 到 FF（十六进制）！"},
    {"EightBitFormAddressAboveFF", 6, {isp::kRadioPo3100k}, {{isp::kWriteAddressEdit, "100"}, {isp::kWriteValueEdit, "1"}},
     isp::kWriteButton, "寄存器地址超出范围：应为 0 到 FF（十六进制）！"},
    {"EightBitFormReadAddressAboveFF", 6, {isp::kRadioPo3100k}, {{isp::kReadAddressEdit, "1FE"}, {isp::kReadCountEdit, "1"}},
     isp::kReadButton, "寄存器地址超出范围：应为 0 到 FF（十六进制）！"},
    {"UserAddressAboveAByte", 2, {}, {{user::kAddressEdit, "300"}}, user::kUpdateButton,
     "机芯地址码必须是 0 到 255 之间的整数！"},
    {"UserOffsetBelowASignedByte", 2, {}, {{user::kFirstOffsetEdit, "-129"}}, user::kUpdateButton,
     "曲线偏移量（第一个）必须是 -128 到 127 之间的整数！"},
    {"UserBaudNotANumber", 2, {}, {{user::kBaudEdit, "9600bps"}}, user::kUpdateButton,
     "波特率必须是 0 到 65535 之间的整数！"},
    {"OffsetEmptyWouldWipeTheStoredOffsets", 3, {}, {{offset::kNearOffsetEdit, ""}, {offset::kFarOffsetEdit, "3"}},
     offset::kWriteButton, "近端校准偏移量必须是 -128 到 127 之间的整数！"},
    {"OffsetNotANumber", 3, {}, {{offset::kNearOffsetEdit, "abc"}, {offset::kFarOffsetEdit, "1"}}, offset::kWriteButton,
     "近端校准偏移量必须是 -128 到 127 之间的整数！"},
    {"OffsetAboveASignedByte", 3, {}, {{offset::kNearOffsetEdit, "128"}, {offset::kFarOffsetEdit, "0"}},
     offset::kWriteButton, "近端校准偏移量必须是 -128 到 127 之间的整数！"},
    {"CustomZoomValueEmpty", 0, {control::kRadioCustom}, {{control::kSetValueEdit, ""}}, control::kModeSwitch,
     "设定值必须是整数！"},
    {"CurveZoomBeyondSixteenBits", 4, {},
     {{curve::kZoomMinEdit, "0"}, {curve::kZoomMaxEdit, "70000"}, {curve::kStepEdit, "10"}}, curve::kCalibrateButton,
     "ZOOM最大值必须是 -32768 到 32767 之间的整数！"},
    {"UserBaudBeyondSixteenBits", 2, {}, {{user::kBaudEdit, "65536"}}, user::kUpdateButton,
     "波特率必须是 0 到 65535 之间的整数！"},
    {"CurveZoomNotANumber", 4, {}, {{curve::kZoomMinEdit, "x"}, {curve::kZoomMaxEdit, "100"}, {curve::kStepEdit, "10"}},
     curve::kCalibrateButton, "ZOOM最小值必须是 -32768 到 32767 之间的整数！"},
    {"HexTokenNotHex", 5, {}, {{download::kSendBox, "41 ZZ"}}, download::kSendButton,
     "HEX 发送内容中的“ZZ”不是十六进制数：每个字节写一到两位十六进制数字，以空格分隔（如 5A A5）！"},
    // The box takes capitals as they are typed.
    {"HexTokenWithAPrefix", 5, {}, {{download::kSendBox, "0x41"}}, download::kSendButton,
     "HEX 发送内容中的“0X”不是十六进制数：每个字节写一到两位十六进制数字，以空格分隔（如 5A A5）！"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Fields, ValueRefusal, testing::ValuesIn(kCases), CaseName());

}  // namespace
