// The sensor register page: the sensor type on the left, one register write and a read of
// up to eight registers on the right.
#include "resources/Dialog137SensorRegistersIds.h"
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;
using namespace sensor_registers;

// Order matters here: kGroup on the first radio button opens an exclusive set, and kGroup on
// kRegisterGroup closes it, so exactly the three sensor choices between them exclude one another.
// A radio button placed after kRegisterGroup would fall outside that set.
constexpr ControlTemplate kControls[] = {
    {kSensorGroup, GroupBox, "ISP类型", 24, 26, 87, 175},
    {kRadioOv10633, RadioButton, "OV 10633", 43, 49, 47, 10, kGroup},
    {kRadioOv5642, RadioButton, "OV 5642", 43, 71, 43, 10},
    {kRadioPo3100k, RadioButton, "PO3100K", 43, 89, 45, 10},
    {kRegisterGroup, GroupBox, "寄存器配置", 177, 22, 173, 193, kGroup},
    {kWriteAddressLabel, Label, "寄存器地址", 187, 44, 41, 8},
    {kWriteAddressEdit, Edit, "", 232, 44, 63, 14, kUpperCase},
    {kWriteValueLabel, Label, "配置数据", 187, 72, 33, 8},
    {kWriteValueEdit, Edit, "", 232, 72, 63, 14, kUpperCase},
    {kWriteButton, PushButton, "配置", 211, 96, 50, 14},
    {kReadAddressLabel, Label, "寄存器地址", 187, 122, 41, 8},
    {kReadAddressEdit, Edit, "", 232, 122, 63, 14, kUpperCase},
    {kReadCountLabel, Label, "读取长度", 187, 145, 33, 8},
    {kReadCountEdit, Edit, "", 232, 145, 63, 14, kUpperCase},
    {kResultLabel, Label, "读取数据", 187, 168, 33, 8},
    {kResultEdit, Edit, "", 232, 168, 111, 14, kUpperCase | kReadOnly},
    {kReadButton, PushButton, "读取", 211, 190, 50, 14},
};

}  // namespace

// The extern declaration in Templates.h gives this const object external linkage, which FindDialog
// needs to reach it from another source file. The span only points at kControls, whose static
// storage keeps it valid.
constinit const DialogTemplate kSensorRegisters = {kSensorRegistersDialog, "", 8, 437, 235, kChildDialog, kControls};

}  // namespace resources::templates
