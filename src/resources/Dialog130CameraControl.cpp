// The camera control page. Controls that only one protocol uses share their area with the
// ones the other protocols use; the page shows one set at a time.
#include "resources/Dialog130CameraControlIds.h"
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;
using namespace camera_control;

// Lays out the protocol choice, address, lens, direction, mode, serial and image controls as
// groups on one page. Two areas hold overlapping sets. In the image group the preset controls
// start with kHidden over the mirror, flip and reset buttons: kPreset1 and kPreset2 cover 317 to
// 365 at y 154, just where kMirror lies. In the direction group the arrows overlap the zoom limit
// fields, for example kUp at 351, 26 and kZoomMinEdit at 345, 26, and neither set carries kHidden,
// so the choice there is left to the page. Moving a control means checking it against both sets.
constexpr ControlTemplate kControls[] = {
    {kProtocolGroup, GroupBox, "机芯协议", 33, 21, 72, 78},
    {kRadioHitachi, RadioButton, "日立协议", 43, 35, 55, 10, kGroup},
    {kRadioPelcoD, RadioButton, "PelcoD协议", 43, 50, 55, 10},
    {kRadioVisca, RadioButton, "索尼协议", 43, 65, 55, 10},
    {kRadioCustom, RadioButton, "自定义协议", 43, 80, 55, 10},

    {kAddressGroup, GroupBox, "地址码", 33, 103, 72, 27, kGroup},
    {kAddressEdit, Edit, "", 41, 112, 28, 12, kCentered | kAutoHScroll},
    {kAddressUpdate, PushButton, "更新", 73, 111, 26, 14},

    {kZoomGroup, GroupBox, "变倍", 123, 27, 76, 95},
    {kZoomTele, PushButton, "+", 136, 44, 50, 28},
    {kZoomWide, PushButton, "-", 136, 82, 50, 28},

    {kFocusGroup, GroupBox, "变焦", 211, 28, 76, 95},
    {kFocusFar, PushButton, "+", 224, 45, 50, 28},
    {kFocusNear, PushButton, "-", 224, 83, 50, 28},

    {kDirectionGroup, GroupBox, "方向控制", 307, 12, 120, 122},
    {kUp, PushButton, "上", 351, 26, 32, 16},
    {kLeft, PushButton, "左", 315, 48, 32, 16},
    {kMenuSet, PushButton, "设置", 351, 48, 32, 16},
    {kRight, PushButton, "右", 387, 48, 32, 16},
    {kDown, PushButton, "下", 351, 70, 32, 16},
    {kMenuMenu, PushButton, "菜单", 315, 70, 32, 16},
    {kMenuBack, PushButton, "返回", 387, 70, 32, 16},
    {kModeSwitch, PushButton, "模式切换", 343, 98, 48, 14},
    {kZoomMinLabel, Label, "最小值", 315, 28, 26, 8},
    {kZoomMinEdit, Edit, "", 345, 26, 42, 12, kReadOnly | kAutoHScroll},
    {kZoomMaxLabel, Label, "最大值", 315, 46, 26, 8},
    {kZoomMaxEdit, Edit, "", 345, 44, 42, 12, kReadOnly | kAutoHScroll},
    {kSetValueLabel, Label, "设定值", 315, 64, 26, 8},
    {kSetValueEdit, Edit, "", 345, 62, 42, 12, kAutoHScroll},
    {kReadLimits, PushButton, "读取变倍极值", 315, 80, 56, 14},

    {kDayNightGroup, GroupBox, "日夜模式设置", 34, 134, 64, 86},
    {kDay, PushButton, "白天", 43, 150, 46, 14},
    {kNight, PushButton, "夜晚", 43, 172, 46, 14},
    {kAutoDayNight, CheckBox, "自动模式", 43, 196, 48, 10},

    {kFocusModeGroup, GroupBox, "对焦模式", 105, 134, 64, 86},
    {kFocusAuto, PushButton, "自动", 114, 150, 46, 14},
    {kFocusManual, PushButton, "手动", 114, 172, 46, 14},
    {kFocusOnePush, PushButton, "手动对焦", 114, 194, 46, 14},

    {kSerialGroup, GroupBox, "机芯波特率设置", 177, 134, 120, 86},
    {kBaudLabel, Label, " 波特率", 186, 153, 30, 8},
    {kBaudList, DropDownList, "", 220, 151, 66, 60, kVScroll},
    {kParityLabel, Label, "校验位", 186, 175, 30, 8},
    {kParityList, DropDownList, "", 220, 173, 66, 60, kVScroll},
    {kSerialSet, PushButton, "设置", 220, 196, 40, 14},

    {kImageGroup, GroupBox, "图像状态", 307, 140, 120, 80},
    {kMirror, PushButton, "水平镜像", 317, 154, 48, 14},
    {kFlip, PushButton, "垂直翻转", 317, 174, 48, 14},
    {kResetOrFreeze, PushButton, "状态重置", 317, 194, 48, 14},
    {kPreset1, PushButton, "1", 317, 154, 22, 14, kHidden},
    {kPreset2, PushButton, "2", 343, 154, 22, 14, kHidden},
    {kPreset3, PushButton, "3", 369, 154, 22, 14, kHidden},
    {kPresetSet, PushButton, "设置", 317, 174, 30, 14, kHidden},
    {kTour, PushButton, "运行", 351, 174, 30, 14, kHidden},
    {kPresetClear, PushButton, "删除", 385, 174, 30, 14, kHidden},
    {kPresetLabel, Label, "预置位", 317, 197, 28, 8, kHidden},
    {kPresetEdit, Edit, "", 349, 195, 30, 12, kHidden | kCentered | kAutoHScroll},
    {kPresetCall, PushButton, "调用", 385, 194, 30, 14, kHidden},
};

}  // namespace

// The radio buttons form one group because kGroup opens it on kRadioHitachi and the next kGroup,
// on kAddressGroup, closes it; a protocol added to the choice belongs between those rows. The zoom
// and focus buttons carry the same "+" and "-" texts, so only their ids tell them apart. The
// arrows stand around kMenuSet in columns 36 apart and rows 22 apart, with kMenuMenu and kMenuBack
// in the lower corners.
constinit const DialogTemplate kCameraControl = {kCameraControlDialog, "", 8, 443, 259, kChildDialog, kControls};

}  // namespace resources::templates
