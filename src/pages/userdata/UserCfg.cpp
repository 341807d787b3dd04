#include "pages/userdata/UserCfg.h"

#include <cstdint>

#include "camera/CameraConversation.h"
#include "camera/Console.h"
#include "jobs/UserDataFields.h"
#include "pages/ConsoleOf.h"
#include "platform/Prompt.h"
#include "resources/Dialog144UserDataIds.h"
#include "resources/ResourceIds.h"
#include "settings/UserSettings.h"

namespace {

using namespace resources::user_data;

struct Box {
    int id;
    UserField field;
};

// In the order "更新" reads them.
constexpr Box kBoxes[] = {
    {kBaudEdit, UserField::BaudRate},
    {kParityEdit, UserField::Parity},
    {kCurveNumberEdit, UserField::CurveNumber},
    {kFrameRateEdit, UserField::FrameRate},
    {kAddressEdit, UserField::Address},
    {kModeEdit, UserField::Mode},
    {kCurveValidEdit, UserField::CurveValid},
    {kFirstOffsetEdit, UserField::Offset1},
    {kSecondOffsetEdit, UserField::Offset2},
    {kManualFocusEdit, UserField::ManualFocus},
    {kManualWhiteBalanceEdit, UserField::ManualWhiteBalance},
    {kReservedEdit, UserField::Reserved},
    {kDayNightEdit, UserField::DayNight},
    {kBrightnessEdit, UserField::Brightness},
};

struct FlagBox {
    int id;
    uint8_t mask;
};

constexpr FlagBox kFlagBoxes[] = {{kTvCheck, 0x01}, {kHdmiCheck, 0x02}, {kLongRangeCheck, 0x04}, {kOffsetModeCheck, 0x08}};

constexpr char kNothingToWrite[] = "尚无用户数据：请先点击“读取”或“缺省值”，或者填写全部参数（波特率不超过57600）！";

}  // namespace

CUserCfg::CUserCfg() : Dialog(resources::kUserDataDialog)
{
    OnClicked(kReadButton, CameraAction([this] { OnRead(); }));
    OnClicked(kDefaultsButton, [this] { OnDefaults(); });
    OnClicked(kUpdateButton, CameraAction([this] { OnUpdate(); }));
}

void CUserCfg::OnInitDialog()
{
    IConsole& console = ConsoleOf(*this);
    m_pConsole = &console;
    m_pMsgHandle->Attach(&console, &console.SharedPort());
}

void CUserCfg::OnRead()
{
    if (!m_pConsole->EnsurePortOpen())
        return;
    UserConfigBlock block;
    if (!m_pMsgHandle->ReadUserConfig(block))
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
    if (!m_pConsole->EnsurePortOpen())
        return;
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
    m_pMsgHandle->WriteUserConfig(m_fields);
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
