// The code download page: the download link's settings and actions on the left, the raw
// terminal on the right.
#include "resources/Dialog135CodeDownloadIds.h"
#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;
using namespace code_download;

// Puts the link settings and download buttons beside a terminal with a one-line send box and a
// read-only, scrolling receive box. The baud and parity lists, the ticked automatic baud box and
// the flash button start disabled, so they stay grey until code enables them. Receiving and both
// HEX boxes start ticked.
constexpr ControlTemplate kControls[] = {
    {kLinkGroup, GroupBox, "下载串口配置", 25, 19, 96, 98},
    {kBaudLabel, Label, "波特率", 31, 44, 25, 8},
    {kBaudList, DropDownList, "", 59, 44, 48, 30, kDisabled | kVScroll},
    {kParityLabel, Label, "校验位", 31, 70, 25, 8},
    {kParityList, DropDownList, "", 59, 70, 48, 30, kDisabled | kVScroll},
    {kAutoBaudCheck, CheckBox, "波特率自适应", 37, 96, 64, 10, kDisabled | kChecked},
    {kDownloadToMemoryButton, PushButton, "下载到内存", 25, 152, 50, 14},
    {kDownloadToFlashButton, PushButton, "下载到FLASH", 25, 195, 50, 14, kDisabled},
    {kProgressBar, ProgressVertical, "", 98, 129, 22, 95},
    {kSendLabel, Label, "串口发送", 161, 27, 33, 8},
    {kSendBox, Edit, "", 202, 26, 201, 14, kUpperCase | kAutoHScroll},
    {kSendHexCheck, CheckBox, "HEX", 408, 28, 23, 10, kChecked},
    {kSendButton, PushButton, "发送", 335, 47, 50, 14},
    {kReceiveCheck, CheckBox, "串口接收", 161, 66, 48, 10, kChecked},
    {kReceiveHexCheck, CheckBox, "HEX", 231, 66, 22, 10, kChecked},
    {kClearButton, PushButton, "清空", 335, 66, 50, 14},
    {kReceiveBox, Edit, "", 161, 83, 263, 142, kMultiLine | kReadOnly | kVScroll},
};

}  // namespace

// The controls reach 431 across (kSendHexCheck, 408 + 23) and 225 down (kReceiveBox, 83 + 142);
// keep the page larger than that when moving rows.
constinit const DialogTemplate kCodeDownload = {kCodeDownloadDialog, "", 8, 452, 248, kChildDialog, kControls};

}  // namespace resources::templates
