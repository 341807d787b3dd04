// The curve offset calibration page: the sweep chart on the left, window, results and options
// on the right.
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {1027, Custom, "CurveOffset", 10, 10, 280, 196, kNoStyle, "CLineChartCtrl"},
    {1049, GroupBox, "校准参数设置", 300, 8, 130, 52},
    {1031, Label, "偏移量最小值", 308, 23, 54, 8},
    {1029, Edit, "", 366, 21, 56, 12, kAutoHScroll},
    {1032, Label, "偏移量最大值", 308, 41, 54, 8},
    {1030, Edit, "", 366, 39, 56, 12, kAutoHScroll},
    {1050, GroupBox, "偏移量", 300, 64, 130, 52},
    {1034, Label, "校准偏移量", 308, 79, 46, 8},
    {1033, Edit, "", 358, 77, 30, 12, kAutoHScroll},
    {1036, Edit, "", 392, 77, 30, 12, kAutoHScroll},
    {1039, Label, "回读偏移量", 308, 97, 46, 8},
    {1038, Edit, "", 358, 95, 30, 12, kReadOnly | kAutoHScroll},
    {1040, Edit, "", 392, 95, 30, 12, kReadOnly | kAutoHScroll},
    {1035, GroupBox, "配置参数", 300, 120, 130, 52},
    {1167, CheckBox, "自动保存", 310, 133, 60, 10},
    {1168, CheckBox, "近端校准", 310, 146, 60, 10},
    {1169, CheckBox, "远端校准", 310, 159, 60, 10},
    {1024, PushButton, "偏移量校准", 300, 180, 62, 14},
    {1025, PushButton, "读取偏移量", 368, 180, 62, 14},
    {1026, PushButton, "写入偏移量", 368, 200, 62, 14},
    {1109, ProgressHorizontal, "", 10, 212, 280, 10},
};

}  // namespace

constinit const DialogTemplate kCurveOffset = {kCurveOffsetDialog, "", 8, 440, 230, kChildDialog, kControls};

}  // namespace resources::templates
