// The sensor register page: the sensor type on the left, one register write and a read of
// up to eight registers on the right.
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {1100, GroupBox, "ISP类型", 24, 26, 87, 175},
    {1101, RadioButton, "OV 10633", 43, 49, 47, 10, kGroup},
    {1105, RadioButton, "OV 5642", 43, 71, 43, 10},
    {1106, RadioButton, "PO3100K", 43, 89, 45, 10},
    {1089, GroupBox, "寄存器配置", 177, 22, 173, 193, kGroup},
    {1091, Label, "寄存器地址", 187, 44, 41, 8},
    {1093, Edit, "", 232, 44, 63, 14, kUpperCase},
    {1092, Label, "配置数据", 187, 72, 33, 8},
    {1094, Edit, "", 232, 72, 63, 14, kUpperCase},
    {1095, PushButton, "配置", 211, 96, 50, 14},
    {1103, Label, "寄存器地址", 187, 122, 41, 8},
    {1104, Edit, "", 232, 122, 63, 14, kUpperCase},
    {1096, Label, "读取长度", 187, 145, 33, 8},
    {1097, Edit, "", 232, 145, 63, 14, kUpperCase},
    {1098, Label, "读取数据", 187, 168, 33, 8},
    {1099, Edit, "", 232, 168, 111, 14, kUpperCase | kReadOnly},
    {1102, PushButton, "读取", 211, 190, 50, 14},
};

}  // namespace

constinit const DialogTemplate kSensorRegisters = {kSensorRegistersDialog, "", 8, 437, 235, kChildDialog,
                                                   kControls};

}  // namespace resources::templates
