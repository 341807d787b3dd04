// The camera parameter page: one row a field, its meaning in a combo box and its number beside.
#include "resources/Dialog129CameraParamsIds.h"
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;
using namespace camera_params;

// Builds a display page: the combo boxes are disabled and the edits read-only, which leaves
// kReadButton as the one control a user can work. Rows are 22 apart, with labels at x 40, meanings
// at 110 and numbers at 210. The model row has no number box, the count and length row has two
// edits, and the last edit runs 110 to 270 across both columns. Labels share kStaticId, so code
// cannot pick out one of them by id.
constexpr ControlTemplate kControls[] = {
    {kStaticId, Label, "机芯型号", 40, 23, 64, 8},
    {kModelList, DropDownList, "", 110, 20, 90, 80, kDisabled | kVScroll},

    {kStaticId, Label, "波特率", 40, 45, 64, 8},
    {kBaudList, DropDownList, "", 110, 42, 90, 80, kDisabled | kVScroll},
    {kBaudEdit, Edit, "", 210, 42, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "校验位", 40, 67, 64, 8},
    {kParityList, DropDownList, "", 110, 64, 90, 80, kDisabled | kVScroll},
    {kParityEdit, Edit, "", 210, 64, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "帧率", 40, 89, 64, 8},
    {kFrameRateList, DropDownList, "", 110, 86, 90, 80, kDisabled | kVScroll},
    {kFrameRateEdit, Edit, "", 210, 86, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "IRCUT模式", 40, 111, 64, 8},
    {kIrcutList, DropDownList, "", 110, 108, 90, 80, kDisabled | kVScroll},
    {kIrcutEdit, Edit, "", 210, 108, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "曲线有效性", 40, 133, 64, 8},
    {kCurveValidList, DropDownList, "", 110, 130, 90, 80, kDisabled | kVScroll},
    {kCurveValidEdit, Edit, "", 210, 130, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "曲线偏移量", 40, 155, 64, 8},
    {kCurveOffsetList, DropDownList, "", 110, 152, 90, 80, kDisabled | kVScroll},
    {kCurveOffsetEdit, Edit, "", 210, 152, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "曲线条数/长度", 40, 177, 64, 8},
    {kCurveCountEdit, Edit, "", 110, 174, 90, 13, kReadOnly | kAutoHScroll},
    {kCurveLengthEdit, Edit, "", 210, 174, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "附加信息", 40, 199, 64, 8},
    {kFocusModeEdit, Edit, "", 110, 196, 160, 13, kReadOnly | kAutoHScroll},

    {kReadButton, PushButton, "读取配置参数", 300, 20, 70, 16},
};

}  // namespace

// constinit makes the compiler reject a template that needs work at start-up, so static
// initialisers elsewhere can read it whatever their order. kControls has static storage and lives
// as long as the program.
constinit const DialogTemplate kCameraParams = {kCameraParamsDialog, "", 8, 440, 230, kChildDialog, kControls};

}  // namespace resources::templates
