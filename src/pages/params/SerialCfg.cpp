#include "pages/params/SerialCfg.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "camera/CameraConversation.h"
#include "camera/Console.h"
#include "pages/ActionOutcome.h"
#include "pages/FailureBox.h"
#include "resources/Dialog129CameraParamsIds.h"
#include "resources/ResourceIds.h"

namespace {

using namespace resources::camera_params;

struct ListEntries {
    int id;
    int initial;
    std::initializer_list<const char*> entries;
};

// Entry order is part of the meaning: the frame rate and IR-cut codes are used directly as
// indexes, so frame rate code 2 selects "30帧". Reordering entries would show wrong settings.
const ListEntries kLists[] = {
    {kModelList, 0, {"QM-21", "QM-22", "QM-23", "QM-24", "QM-25", "QM-26"}},
    {kBaudList, 0, {"9600", "4800"}},
    {kParityList, 0, {"无校验", "偶校验"}},
    {kFrameRateList, 0, {"25帧", "15帧", "30帧", "10帧"}},
    {kCurveValidList, 0, {"无效", "有效"}},
    {kCurveOffsetList, 0, {"正常", "偏大"}},
    {kIrcutList, 1, {"夜晚", "白天", "自动"}},
};

// The camera keeps eight curves whatever its block says.
constexpr int kCurveCount = 8;
// An offset this far from zero, either way, is shown as too large.
constexpr int kLargeOffset = 10;

}  // namespace

CSerialCfg::CSerialCfg(IConsole& console) : Dialog(resources::kCameraParamsDialog), m_console(console)
{
    OnClicked(kReadButton, CameraAction([this] { OnReadConfig(); }));
}

void CSerialCfg::OnInitDialog()
{
    for (const ListEntries& list : kLists) {
        ComboReset(list.id);
        for (const char* entry : list.entries)
            ComboAdd(list.id, entry);
        ComboSelect(list.id, list.initial);
    }
    m_pMsgHandle->Attach(&m_console, &m_console.SharedPort());
}

void CSerialCfg::OnReadConfig()
{
    if (!m_console.EnsurePortOpen())
        return;
    DeviceConfigRecord record;
    const bool read = Reported(FailureBox(), m_pMsgHandle->ReadDeviceConfig(record));
    m_console.ReportAction("读取配置参数", outcome::Of(read));
    if (!read)
        return;
    m_config = record;
    ShowConfig();
}

void CSerialCfg::ShowConfig()
{
    const DeviceConfigRecord& c = m_config;
    // A rate other than 4800 selects the first entry, while the number box below still shows the
    // rate as read.
    ComboSelect(kBaudList, c.baudRate == 4800 ? 1 : 0);
    ComboSelect(kParityList, c.parity == 1 ? 1 : 0);
    ComboSelect(kFrameRateList, c.frameRateCode <= 3 ? c.frameRateCode : 0);
    ComboSelect(kCurveValidList, c.curveValid == 1 ? 1 : 0);
    // The sign does not matter: -10 and 10 both select "偏大", 9 selects "正常".
    ComboSelect(kCurveOffsetList, std::abs(c.curveOffset) >= kLargeOffset ? 1 : 0);
    // An unknown mode falls back to 1, the entry also selected when the page opens.
    ComboSelect(kIrcutList, c.ircutMode <= 2 ? c.ircutMode : 1);

    SetText(kBaudEdit, std::to_string(c.baudRate));
    SetText(kParityEdit, std::to_string(c.parity));
    SetText(kFrameRateEdit, std::to_string(c.frameRateCode));
    SetText(kIrcutEdit, std::to_string(c.ircutMode));
    SetText(kCurveValidEdit, std::to_string(c.curveValid));
    SetText(kCurveOffsetEdit, std::to_string(c.curveOffset));
    SetText(kCurveCountEdit, std::to_string(kCurveCount));
    SetText(kCurveLengthEdit, std::to_string(c.curveLength));
    SetText(kFocusModeEdit, c.focusMode != 0 ? "手动对焦模式" : "自动对焦模式");
}
