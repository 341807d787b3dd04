// The focus curve calibration page: the curve chart on the left, the zoom range and the
// actions on the right.
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {1037, Custom, "FocusCurveFigure", 10, 10, 300, 196, kNoStyle, "CLineChartCtrl"},
    {1038, Label, "ZOOM最小值", 322, 22, 50, 8},
    {1040, Edit, "", 374, 20, 50, 12, kAutoHScroll},
    {1039, Label, "ZOOM最大值", 322, 42, 50, 8},
    {1041, Edit, "", 374, 40, 50, 12, kAutoHScroll},
    {1044, Label, "步径", 322, 62, 50, 8},
    {1043, Edit, "", 374, 60, 50, 12, kAutoHScroll},
    {1042, PushButton, "读曲线极值", 340, 90, 62, 14},
    {1045, PushButton, "曲线校准", 340, 114, 62, 14},
    {1046, PushButton, "保存", 340, 138, 62, 14},
    {1109, ProgressHorizontal, "", 10, 212, 300, 10},
};

}  // namespace

constinit const DialogTemplate kCurveCalibration = {kCurveCalibrationDialog, "", 8, 440, 230, kChildDialog,
                                                    kControls};

}  // namespace resources::templates
