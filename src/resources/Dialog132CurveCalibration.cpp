// The focus curve calibration page: the curve chart on the left, the zoom range and the
// actions on the right.
#include "resources/Dialog132CurveCalibrationIds.h"
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;
using namespace curve_calibration;

constexpr ControlTemplate kControls[] = {
    {kChart, Custom, "FocusCurveFigure", 10, 10, 300, 196, kNoStyle, "CLineChartCtrl"},
    {kZoomMinLabel, Label, "ZOOM最小值", 322, 22, 50, 8},
    {kZoomMinEdit, Edit, "", 374, 20, 50, 12, kAutoHScroll},
    {kZoomMaxLabel, Label, "ZOOM最大值", 322, 42, 50, 8},
    {kZoomMaxEdit, Edit, "", 374, 40, 50, 12, kAutoHScroll},
    {kStepLabel, Label, "步径", 322, 62, 50, 8},
    {kStepEdit, Edit, "", 374, 60, 50, 12, kAutoHScroll},
    {kReadLimitsButton, PushButton, "读曲线极值", 340, 90, 62, 14},
    {kCalibrateButton, PushButton, "曲线校准", 340, 114, 62, 14},
    {kSaveButton, PushButton, "保存", 340, 138, 62, 14},
    {kProgressBar, ProgressHorizontal, "", 10, 212, 300, 10},
};

}  // namespace

constinit const DialogTemplate kCurveCalibration = {kCurveCalibrationDialog, "", 8, 440, 230, kChildDialog, kControls};

}  // namespace resources::templates
