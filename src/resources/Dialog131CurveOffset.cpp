// The curve offset calibration page: the sweep chart on the left, window, results and options
// on the right.
#include "resources/Dialog131CurveOffsetIds.h"
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;
using namespace curve_offset;

// Sets a chart and its progress bar, both 280 wide, beside the window, offset and option groups.
// The chart is a custom control named by its window class, which Win32 needs registered before it
// can create the dialog. Near values stand at x 358 and far ones at 392 in both offset rows, with
// the read-back row read-only. The near and far modes are check boxes, so the template allows both
// or neither.
constexpr ControlTemplate kControls[] = {
    {kChart, Custom, "CurveOffset", 10, 10, 280, 196, kNoStyle, "CLineChartCtrl"},
    {kWindowGroup, GroupBox, "校准参数设置", 300, 8, 130, 52},
    {kWindowMinLabel, Label, "偏移量最小值", 308, 23, 54, 8},
    {kWindowMinEdit, Edit, "", 366, 21, 56, 12, kAutoHScroll},
    {kWindowMaxLabel, Label, "偏移量最大值", 308, 41, 54, 8},
    {kWindowMaxEdit, Edit, "", 366, 39, 56, 12, kAutoHScroll},
    {kOffsetGroup, GroupBox, "偏移量", 300, 64, 130, 52},
    {kOffsetLabel, Label, "校准偏移量", 308, 79, 46, 8},
    {kNearOffsetEdit, Edit, "", 358, 77, 30, 12, kAutoHScroll},
    {kFarOffsetEdit, Edit, "", 392, 77, 30, 12, kAutoHScroll},
    {kReadBackLabel, Label, "回读偏移量", 308, 97, 46, 8},
    {kNearReadBackEdit, Edit, "", 358, 95, 30, 12, kReadOnly | kAutoHScroll},
    {kFarReadBackEdit, Edit, "", 392, 95, 30, 12, kReadOnly | kAutoHScroll},
    {kOptionsGroup, GroupBox, "配置参数", 300, 120, 130, 52},
    {kAutoSaveCheck, CheckBox, "自动保存", 310, 133, 60, 10},
    {kNearModeCheck, CheckBox, "近端校准", 310, 146, 60, 10},
    {kFarModeCheck, CheckBox, "远端校准", 310, 159, 60, 10},
    {kCalibrateButton, PushButton, "偏移量校准", 300, 180, 62, 14},
    {kReadButton, PushButton, "读取偏移量", 368, 180, 62, 14},
    {kWriteButton, PushButton, "写入偏移量", 368, 200, 62, 14},
    {kProgressBar, ProgressHorizontal, "", 10, 212, 280, 10},
};

}  // namespace

// kStopButton has an id but no row in the table, so looking for it in this template finds nothing.
constinit const DialogTemplate kCurveOffset = {kCurveOffsetDialog, "", 8, 440, 230, kChildDialog, kControls};

}  // namespace resources::templates
