// The user data page: the block's byte fields in two columns, the flag bits as check boxes.
#include "resources/Dialog144UserDataIds.h"
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;
using namespace user_data;

// Arranges an editable form in two columns of eight rows, 22 apart, over a line of three buttons.
// Labels stand at x 30 and 190, their fields at 90 and 270. The curve offset needs two values, so
// its row splits the usual 60 width into 28, a gap of 4 and 28. Check boxes sit 2 lower than an
// edit in the same row would, being 10 high instead of 13.
constexpr ControlTemplate kControls[] = {
    {kStaticId, Label, "波特率", 30, 23, 56, 8},
    {kBaudEdit, Edit, "", 90, 20, 60, 13, kAutoHScroll},
    {kStaticId, Label, "校验位", 30, 45, 56, 8},
    {kParityEdit, Edit, "", 90, 42, 60, 13, kAutoHScroll},
    {kStaticId, Label, "帧率", 30, 67, 56, 8},
    {kFrameRateEdit, Edit, "", 90, 64, 60, 13, kAutoHScroll},
    {kStaticId, Label, "机芯地址码", 30, 89, 56, 8},
    {kAddressEdit, Edit, "", 90, 86, 60, 13, kAutoHScroll},
    {kStaticId, Label, "机芯模式", 30, 111, 56, 8},
    {kModeEdit, Edit, "", 90, 108, 60, 13, kAutoHScroll},
    {kStaticId, Label, "日夜切换模式", 30, 133, 56, 8},
    {kDayNightEdit, Edit, "", 90, 130, 60, 13, kAutoHScroll},
    {kStaticId, Label, "亮度信息", 30, 155, 56, 8},
    {kBrightnessEdit, Edit, "", 90, 152, 60, 13, kAutoHScroll},
    {kStaticId, Label, "保留字", 30, 177, 56, 8},
    {kReservedEdit, Edit, "", 90, 174, 60, 13, kAutoHScroll},

    {kStaticId, Label, "曲线序号", 190, 23, 76, 8},
    {kCurveNumberEdit, Edit, "", 270, 20, 60, 13, kAutoHScroll},
    {kStaticId, Label, "曲线有效性", 190, 45, 76, 8},
    {kCurveValidEdit, Edit, "", 270, 42, 60, 13, kAutoHScroll},
    {kStaticId, Label, "曲线偏移量", 190, 67, 76, 8},
    {kFirstOffsetEdit, Edit, "", 270, 64, 28, 13, kAutoHScroll},
    {kSecondOffsetEdit, Edit, "", 302, 64, 28, 13, kAutoHScroll},
    {kStaticId, Label, "手动对焦", 190, 89, 76, 8},
    {kManualFocusEdit, Edit, "", 270, 86, 60, 13, kAutoHScroll},
    {kStaticId, Label, "手动白平衡", 190, 111, 76, 8},
    {kManualWhiteBalanceEdit, Edit, "", 270, 108, 60, 13, kAutoHScroll},
    {kStaticId, Label, "输出使能", 190, 133, 76, 8},
    {kTvCheck, CheckBox, "TV", 270, 132, 30, 10},
    {kHdmiCheck, CheckBox, "HDMI", 304, 132, 36, 10},
    {kStaticId, Label, "远距离对焦模式", 190, 155, 76, 8},
    {kLongRangeCheck, CheckBox, "使能", 270, 154, 40, 10},
    {kStaticId, Label, "远、近端曲线偏移量", 190, 177, 76, 8},
    {kOffsetModeCheck, CheckBox, "使能", 270, 176, 40, 10},

    {kReadButton, PushButton, "读取", 110, 204, 50, 14},
    {kDefaultsButton, PushButton, "缺省值", 195, 204, 50, 14},
    {kUpdateButton, PushButton, "更新", 280, 204, 50, 14},
};

}  // namespace

// The edits carry no style but kAutoHScroll, so the template itself does not hold an entry to
// digits or to the 0 to 255 of a byte; that is left to the code that reads them. kLongRangeCheck
// and kOffsetModeCheck both read 使能, and the label to their left gives the meaning, so label and
// box have to move together.
constinit const DialogTemplate kUserData = {kUserDataDialog, "", 8, 440, 230, kChildDialog, kControls};

}  // namespace resources::templates
