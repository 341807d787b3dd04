#include "pages/userdata/UserCfg.h"

#include <cstdint>

#include "camera/CameraConversation.h"
#include "camera/Console.h"
#include "jobs/UserDataFields.h"
#include "pages/ActionOutcome.h"
#include "pages/FailureBox.h"
#include "platform/Prompt.h"
#include "resources/Dialog144UserDataIds.h"
#include "resources/ResourceIds.h"
#include "settings/UserSettings.h"

namespace {

using namespace resources::user_data;

struct Box {
    int id;
    UserField field;
    const char* name;  // its label, for a refusal
};

// In the order "更新" reads them.
constexpr Box kBoxes[] = {
    {kBaudEdit, UserField::BaudRate, "波特率"},
    {kParityEdit, UserField::Parity, "校验位"},
    {kCurveNumberEdit, UserField::CurveNumber, "曲线序号"},
    {kFrameRateEdit, UserField::FrameRate, "帧率"},
    {kAddressEdit, UserField::Address, "机芯地址码"},
    {kModeEdit, UserField::Mode, "机芯模式"},
    {kCurveValidEdit, UserField::CurveValid, "曲线有效性"},
    {kFirstOffsetEdit, UserField::Offset1, "曲线偏移量（第一个）"},
    {kSecondOffsetEdit, UserField::Offset2, "曲线偏移量（第二个）"},
    {kManualFocusEdit, UserField::ManualFocus, "手动对焦"},
    {kManualWhiteBalanceEdit, UserField::ManualWhiteBalance, "手动白平衡"},
    {kReservedEdit, UserField::Reserved, "保留字"},
    {kDayNightEdit, UserField::DayNight, "日夜切换模式"},
    {kBrightnessEdit, UserField::Brightness, "亮度信息"},
};

struct FlagBox {
    int id;
    uint8_t mask;
};

constexpr FlagBox kFlagBoxes[] = {
    {kTvCheck, 0x01}, {kHdmiCheck, 0x02}, {kLongRangeCheck, 0x04}, {kOffsetModeCheck, 0x08}};

constexpr char kNothingToWrite[] = "尚无用户数据：请先点击“读取”或“缺省值”，或者填写全部参数（波特率不超过57600）！";

}  // namespace

CUserCfg::CUserCfg(IConsole& console) : Dialog(resources::kUserDataDialog), m_console(console)
{
    OnClicked(kReadButton, CameraAction([this] { OnRead(); }));
    OnClicked(kDefaultsButton, [this] { OnDefaults(); });
    OnClicked(kUpdateButton, CameraAction([this] { OnUpdate(); }));
}

void CUserCfg::OnInitDialog() { m_pMsgHandle->Attach(&m_console, &m_console.SharedPort()); }

void CUserCfg::OnRead()
{
    if (!m_console.EnsurePortOpen())
        return;
    UserConfigBlock block;
    const bool read = Reported(FailureBox(), m_pMsgHandle->ReadUserConfig(block));
    m_console.ReportAction("读取用户数据", outcome::Of(read));
    if (!read)
        return;
    m_fields = block;
    m_fieldsKnown = true;
    ShowFields();
}

void CUserCfg::OnDefaults()
{
    m_fields = ReadUserDefaults(m_fields);
    m_fieldsKnown = true;
    ShowFields();
}

void CUserCfg::OnUpdate()
{
    if (!m_console.EnsurePortOpen())
        return;
    // A value its byte cannot hold is refused before anything is stored or sent.
    for (const Box& box : kBoxes) {
        if (const auto refusal = FieldRefusal(box.field, box.name, Text(box.id))) {
            platform::ShowMessage(*refusal);
            return;
        }
    }
    UserConfigBlock typed = m_fields;
    bool everyFieldTyped = true;
    for (const Box& box : kBoxes)
        everyFieldTyped = TakeFieldText(typed, box.field, Text(box.id)) && everyFieldTyped;
    // An empty box keeps its field; before anything has set the fields that would send
    // invented values, a zero baud rate among them.
    if (!m_fieldsKnown && !everyFieldTyped) {
        platform::ShowMessage(kNothingToWrite);
        return;
    }
    // Bits 4-7 are not the page's to keep: the block defines them as zero.
    typed.flags = 0;
    for (const FlagBox& box : kFlagBoxes)
        if (IsChecked(box.id))
            typed.flags = static_cast<uint8_t>(typed.flags | box.mask);
    m_fields = typed;
    m_fieldsKnown = true;
    ShowFieldTexts();
    StoreUserUpdate(m_fields);
    // The camera's answer is not examined: the block went out, whether it was taken is unknown.
    m_pMsgHandle->WriteUserConfig(m_fields);
    m_console.ReportAction("用户数据", outcome::kSent);
}

void CUserCfg::ShowFields()
{
    ShowFieldTexts();
    for (const FlagBox& box : kFlagBoxes)
        SetCheck(box.id, (m_fields.flags & box.mask) != 0);
}

void CUserCfg::ShowFieldTexts()
{
    for (const Box& box : kBoxes)
        SetText(box.id, FieldText(m_fields, box.field));
}
