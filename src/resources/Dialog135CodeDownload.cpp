// The code download page: the download link's settings and actions on the left, the raw
// terminal on the right.
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {1060, GroupBox, "下载串口配置", 25, 19, 96, 98},
    {1062, Label, "波特率", 31, 44, 25, 8},
    {1061, DropDownList, "", 59, 44, 48, 30, kDisabled | kVScroll},
    {1063, Label, "校验位", 31, 70, 25, 8},
    {1064, DropDownList, "", 59, 70, 48, 30, kDisabled | kVScroll},
    {1065, CheckBox, "波特率自适应", 37, 96, 64, 10, kDisabled | kChecked},
    {1072, PushButton, "下载到内存", 25, 152, 50, 14},
    {1079, PushButton, "下载到FLASH", 25, 195, 50, 14, kDisabled},
    {1108, ProgressVertical, "", 98, 129, 22, 95},
    {1075, Label, "串口发送", 161, 27, 33, 8},
    {1076, Edit, "", 202, 26, 201, 14, kUpperCase | kAutoHScroll},
    {1077, CheckBox, "HEX", 408, 28, 23, 10, kChecked},
    {1078, PushButton, "发送", 335, 47, 50, 14},
    {1110, CheckBox, "串口接收", 161, 66, 48, 10, kChecked},
    {1074, CheckBox, "HEX", 231, 66, 22, 10, kChecked},
    {1111, PushButton, "清空", 335, 66, 50, 14},
    {1071, Edit, "", 161, 83, 263, 142, kMultiLine | kReadOnly | kVScroll},
};

}  // namespace

constinit const DialogTemplate kCodeDownload = {kCodeDownloadDialog, "", 8, 452, 248, kChildDialog, kControls};

}  // namespace resources::templates
