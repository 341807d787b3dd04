// The user data page: the block's byte fields in two columns, the flag bits as check boxes.
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {kStaticId, Label, "波特率", 30, 23, 56, 8},
    {1131, Edit, "", 90, 20, 60, 13, kAutoHScroll},
    {kStaticId, Label, "校验位", 30, 45, 56, 8},
    {1133, Edit, "", 90, 42, 60, 13, kAutoHScroll},
    {kStaticId, Label, "帧率", 30, 67, 56, 8},
    {1137, Edit, "", 90, 64, 60, 13, kAutoHScroll},
    {kStaticId, Label, "机芯地址码", 30, 89, 56, 8},
    {1139, Edit, "", 90, 86, 60, 13, kAutoHScroll},
    {kStaticId, Label, "机芯模式", 30, 111, 56, 8},
    {1141, Edit, "", 90, 108, 60, 13, kAutoHScroll},
    {kStaticId, Label, "日夜切换模式", 30, 133, 56, 8},
    {1153, Edit, "", 90, 130, 60, 13, kAutoHScroll},
    {kStaticId, Label, "亮度信息", 30, 155, 56, 8},
    {1155, Edit, "", 90, 152, 60, 13, kAutoHScroll},
    {kStaticId, Label, "保留字", 30, 177, 56, 8},
    {1151, Edit, "", 90, 174, 60, 13, kAutoHScroll},

    {kStaticId, Label, "曲线序号", 190, 23, 76, 8},
    {1135, Edit, "", 270, 20, 60, 13, kAutoHScroll},
    {kStaticId, Label, "曲线有效性", 190, 45, 76, 8},
    {1143, Edit, "", 270, 42, 60, 13, kAutoHScroll},
    {kStaticId, Label, "曲线偏移量", 190, 67, 76, 8},
    {1145, Edit, "", 270, 64, 28, 13, kAutoHScroll},
    {1165, Edit, "", 302, 64, 28, 13, kAutoHScroll},
    {kStaticId, Label, "手动对焦", 190, 89, 76, 8},
    {1147, Edit, "", 270, 86, 60, 13, kAutoHScroll},
    {kStaticId, Label, "手动白平衡", 190, 111, 76, 8},
    {1149, Edit, "", 270, 108, 60, 13, kAutoHScroll},
    {kStaticId, Label, "输出使能", 190, 133, 76, 8},
    {1161, CheckBox, "TV", 270, 132, 30, 10},
    {1162, CheckBox, "HDMI", 304, 132, 36, 10},
    {kStaticId, Label, "远距离对焦模式", 190, 155, 76, 8},
    {1164, CheckBox, "使能", 270, 154, 40, 10},
    {kStaticId, Label, "远、近端曲线偏移量", 190, 177, 76, 8},
    {1169, CheckBox, "使能", 270, 176, 40, 10},

    {1158, PushButton, "读取", 110, 204, 50, 14},
    {1159, PushButton, "缺省值", 195, 204, 50, 14},
    {1160, PushButton, "更新", 280, 204, 50, 14},
};

}  // namespace

constinit const DialogTemplate kUserData = {kUserDataDialog, "", 8, 440, 230, kChildDialog, kControls};

}  // namespace resources::templates
