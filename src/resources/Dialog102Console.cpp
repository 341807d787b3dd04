// The console window: the port panel on the left, the tab control with the pages on the right.
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {1001, GroupBox, "端口基本设置", 16, 45, 89, 122},
    {1002, Label, "端口号", 26, 65, 22, 8},
    {1003, Label, "波特率", 26, 84, 22, 8},
    {1004, Label, "数据位", 26, 104, 22, 8},
    {1005, Label, "校验位", 26, 125, 22, 8},
    {1006, Label, "停止位", 26, 144, 22, 10},
    {1011, DropDownList, "", 57, 65, 41, 30, kVScroll},
    {1012, DropDownList, "", 57, 84, 41, 30, kVScroll},
    {1013, DropDownList, "", 57, 104, 41, 30, kVScroll},
    {1014, DropDownList, "", 57, 125, 41, 30, kVScroll},
    {1015, DropDownList, "", 57, 144, 41, 30, kVScroll},
    {1010, DefPushButton, "刷新", 18, 21, 43, 13},
    {1007, GroupBox, "端口状态", 22, 184, 61, 68},
    {1008, PushButton, "打开", 36, 202, 34, 14},
    {1009, PushButton, "关闭", 36, 226, 34, 14},
    {1000, TabControl, "", 124, 19, 380, 233},
    {8, PushButton, "关闭", 251, 258, 50, 14},
};

}  // namespace

constinit const DialogTemplate kConsole = {
    kConsoleDialog, kProductTitle, 9, 520, 280, kCaption | kSystemMenu | kResizable | kMinimizeBox, kControls};

}  // namespace resources::templates
