// The camera control page. Controls that only one protocol uses share their area with the
// ones the other protocols use; the page shows one set at a time.
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {1016, GroupBox, "机芯协议", 33, 21, 72, 78},
    {1017, RadioButton, "日立协议", 43, 35, 55, 10, kGroup},
    {1018, RadioButton, "PelcoD协议", 43, 50, 55, 10},
    {1019, RadioButton, "索尼协议", 43, 65, 55, 10},
    {1026, RadioButton, "自定义协议", 43, 80, 55, 10},

    {1165, GroupBox, "地址码", 33, 103, 72, 27, kGroup},
    {1060, Edit, "", 41, 112, 28, 12, kCentered | kAutoHScroll},
    {1166, PushButton, "更新", 73, 111, 26, 14},

    {1020, GroupBox, "变倍", 123, 27, 76, 95},
    {1021, PushButton, "+", 136, 44, 50, 28},
    {1022, PushButton, "-", 136, 82, 50, 28},

    {1023, GroupBox, "变焦", 211, 28, 76, 95},
    {1024, PushButton, "+", 224, 45, 50, 28},
    {1025, PushButton, "-", 224, 83, 50, 28},

    {1050, GroupBox, "方向控制", 307, 12, 120, 122},
    {1109, PushButton, "上", 351, 26, 32, 16},
    {1106, PushButton, "左", 315, 48, 32, 16},
    {1112, PushButton, "设置", 351, 48, 32, 16},
    {1108, PushButton, "右", 387, 48, 32, 16},
    {1110, PushButton, "下", 351, 70, 32, 16},
    {1115, PushButton, "菜单", 315, 70, 32, 16},
    {1116, PushButton, "返回", 387, 70, 32, 16},
    {1053, PushButton, "模式切换", 343, 98, 48, 14},
    {1051, Label, "最小值", 315, 28, 26, 8},
    {1052, Edit, "", 345, 26, 42, 12, kReadOnly | kAutoHScroll},
    {1054, Label, "最大值", 315, 46, 26, 8},
    {1055, Edit, "", 345, 44, 42, 12, kReadOnly | kAutoHScroll},
    {1056, Label, "设定值", 315, 64, 26, 8},
    {1057, Edit, "", 345, 62, 42, 12, kAutoHScroll},
    {1058, PushButton, "读取变倍极值", 315, 80, 56, 14},

    {1079, GroupBox, "日夜模式设置", 34, 134, 64, 86},
    {1080, PushButton, "白天", 43, 150, 46, 14},
    {1081, PushButton, "夜晚", 43, 172, 46, 14},
    {1082, CheckBox, "自动模式", 43, 196, 48, 10},

    {1089, GroupBox, "对焦模式", 105, 134, 64, 86},
    {1090, PushButton, "自动", 114, 150, 46, 14},
    {1091, PushButton, "手动", 114, 172, 46, 14},
    {1092, PushButton, "手动对焦", 114, 194, 46, 14},

    {1083, GroupBox, "机芯波特率设置", 177, 134, 120, 86},
    {1084, Label, " 波特率", 186, 153, 30, 8},
    {1085, DropDownList, "", 220, 151, 66, 60, kVScroll},
    {1086, Label, "校验位", 186, 175, 30, 8},
    {1087, DropDownList, "", 220, 173, 66, 60, kVScroll},
    {1088, PushButton, "设置", 220, 196, 40, 14},

    {1102, GroupBox, "图像状态", 307, 140, 120, 80},
    {1103, PushButton, "水平镜像", 317, 154, 48, 14},
    {1104, PushButton, "垂直翻转", 317, 174, 48, 14},
    {1105, PushButton, "状态重置", 317, 194, 48, 14},
    {1107, PushButton, "1", 317, 154, 22, 14, kHidden},
    {1113, PushButton, "2", 343, 154, 22, 14, kHidden},
    {1111, PushButton, "3", 369, 154, 22, 14, kHidden},
    {1118, PushButton, "设置", 317, 174, 30, 14, kHidden},
    {1114, PushButton, "运行", 351, 174, 30, 14, kHidden},
    {1119, PushButton, "删除", 385, 174, 30, 14, kHidden},
    {1093, Label, "预置位", 317, 197, 28, 8, kHidden},
    {1059, Edit, "", 349, 195, 30, 12, kHidden | kCentered | kAutoHScroll},
    {1120, PushButton, "调用", 385, 194, 30, 14, kHidden},
};

}  // namespace

constinit const DialogTemplate kCameraControl = {kCameraControlDialog, "", 8, 443, 259, kChildDialog, kControls};

}  // namespace resources::templates
