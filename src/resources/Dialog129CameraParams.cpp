// The camera parameter page: one row a field, its meaning in a combo box and its number beside.
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {kStaticId, Label, "机芯型号", 40, 23, 64, 8},
    {1112, DropDownList, "", 110, 20, 90, 80, kDisabled | kVScroll},

    {kStaticId, Label, "波特率", 40, 45, 64, 8},
    {1114, DropDownList, "", 110, 42, 90, 80, kDisabled | kVScroll},
    {1121, Edit, "", 210, 42, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "校验位", 40, 67, 64, 8},
    {1116, DropDownList, "", 110, 64, 90, 80, kDisabled | kVScroll},
    {1122, Edit, "", 210, 64, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "帧率", 40, 89, 64, 8},
    {1117, DropDownList, "", 110, 86, 90, 80, kDisabled | kVScroll},
    {1123, Edit, "", 210, 86, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "IRCUT模式", 40, 111, 64, 8},
    {1120, DropDownList, "", 110, 108, 90, 80, kDisabled | kVScroll},
    {1126, Edit, "", 210, 108, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "曲线有效性", 40, 133, 64, 8},
    {1118, DropDownList, "", 110, 130, 90, 80, kDisabled | kVScroll},
    {1124, Edit, "", 210, 130, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "曲线偏移量", 40, 155, 64, 8},
    {1119, DropDownList, "", 110, 152, 90, 80, kDisabled | kVScroll},
    {1125, Edit, "", 210, 152, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "曲线条数/长度", 40, 177, 64, 8},
    {1129, Edit, "", 110, 174, 90, 13, kReadOnly | kAutoHScroll},
    {1128, Edit, "", 210, 174, 60, 13, kReadOnly | kAutoHScroll},

    {kStaticId, Label, "附加信息", 40, 199, 64, 8},
    {1132, Edit, "", 110, 196, 160, 13, kReadOnly | kAutoHScroll},

    {1127, PushButton, "读取配置参数", 300, 20, 70, 16},
};

}  // namespace

constinit const DialogTemplate kCameraParams = {kCameraParamsDialog, "", 8, 440, 230, kChildDialog, kControls};

}  // namespace resources::templates
