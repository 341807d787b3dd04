// The console window: the port panel on the left, the tab control with the pages on the right.
#include "resources/Dialog102ConsoleIds.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;
using namespace console;

// Places the port settings, the state buttons and the tab control by position and size. Labels
// start at x 26 and their lists at x 57, inside a group box that spans 16 to 105. As in Win32
// templates, a drop-down list's height includes its opened part, so rows about 20 apart can give
// 30.
constexpr ControlTemplate kControls[] = {
    {kPortGroup, GroupBox, "端口基本设置", 16, 45, 89, 122},
    {kPortLabel, Label, "端口号", 26, 65, 22, 8},
    {kBaudLabel, Label, "波特率", 26, 84, 22, 8},
    {kDataBitsLabel, Label, "数据位", 26, 104, 22, 8},
    {kParityLabel, Label, "校验位", 26, 125, 22, 8},
    {kStopBitsLabel, Label, "停止位", 26, 144, 22, 10},
    {kPortList, DropDownList, "", 57, 65, 41, 30, kVScroll},
    {kBaudList, DropDownList, "", 57, 84, 41, 30, kVScroll},
    {kDataBitsList, DropDownList, "", 57, 104, 41, 30, kVScroll},
    {kParityList, DropDownList, "", 57, 125, 41, 30, kVScroll},
    {kStopBitsList, DropDownList, "", 57, 144, 41, 30, kVScroll},
    {kRefreshButton, DefPushButton, "刷新", 18, 21, 43, 13},
    {kStateGroup, GroupBox, "端口状态", 22, 184, 61, 68},
    {kOpenButton, PushButton, "打开", 36, 202, 34, 14},
    {kCloseButton, PushButton, "关闭", 36, 226, 34, 14},
    {kTabSheet, TabControl, "", 124, 19, 380, 233},
    {kEndButton, PushButton, "关闭", 251, 258, 50, 14},
};

}  // namespace

// The caption is the same constant the About line is checked against. Two buttons read 关闭, so tell
// kCloseButton and kEndButton apart by id.
constinit const DialogTemplate kConsole = {
    kConsoleDialog, kProductTitle, 9, 520, 280, kCaption | kSystemMenu | kResizable | kMinimizeBox, kControls};

}  // namespace resources::templates
