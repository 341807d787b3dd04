#include "pages/isp/IspDebug.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "camera/CameraConversation.h"
#include "camera/Console.h"
#include "jobs/HexText.h"
#include "pages/ActionOutcome.h"
#include "platform/MessagePump.h"
#include "platform/Prompt.h"
#include "resources/Dialog137SensorRegistersIds.h"
#include "resources/ResourceIds.h"

namespace {

using namespace resources::sensor_registers;

// Shown in place of a register that did not answer: no byte of its own to show.
constexpr char kNoAnswer[] = "--  ";

// Gives a view into the caller's characters, not a copy, so that text has to outlive the result.
// Text of blanks alone comes back empty.
std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

CIspDebug::CIspDebug(IConsole& console) : Dialog(resources::kSensorRegistersDialog), m_console(console)
{
    OnClicked(kWriteButton, CameraAction([this] { OnWriteRegister(); }));
    OnClicked(kReadButton, CameraAction([this] { OnReadRegisters(); }));
    OnClicked(kRadioOv10633, [this] { OnSensorChosen(kRadioOv10633, kSensorOv10633); });
    OnClicked(kRadioOv5642, [this] { OnSensorChosen(kRadioOv5642, m_sensorType); });
    OnClicked(kRadioPo3100k, [this] { OnSensorChosen(kRadioPo3100k, kSensorPo3100k); });
}

void CIspDebug::OnInitDialog()
{
    CheckRadio(kRadioOv10633);
    m_pMsgHandle->Attach(&m_console, &m_console.SharedPort());

    // The sensor last chosen, with the form it left (OV5642 keeps the one before it).
    const std::optional<int> radio = m_remembered.Int("sensor");
    const std::optional<int> form = m_remembered.Int("form");
    if (radio && form && (*radio == kRadioOv10633 || *radio == kRadioOv5642 || *radio == kRadioPo3100k) &&
        (*form == kSensorOv10633 || *form == kSensorPo3100k)) {
        CheckRadio(*radio);
        m_sensorType = *form;
    }
    m_remembered.Edit(kWriteAddressEdit, "write_address");
    m_remembered.Edit(kReadAddressEdit, "read_address");
    m_remembered.Edit(kReadCountEdit, "read_count");
}

void CIspDebug::OnSensorChosen(int radio, int form)
{
    m_sensorType = form;
    m_remembered.SetInt("sensor", radio);
    m_remembered.SetInt("form", form);
}

std::optional<int> CIspDebug::ParseHexField(int editId, int labelId) const
{
    const std::string text = Text(editId);
    const std::string_view digits = Trimmed(text);
    if (digits.empty()) {
        platform::ShowMessage("请输入" + Text(labelId) + "！");
        return std::nullopt;
    }
    // As the "%x" scan into an int gives it: from 80000000 on the value is negative.
    const std::optional<uint32_t> value = ParseBareHex(digits);
    if (!value) {
        platform::ShowMessage(Text(labelId) + "必须是十六进制数（例如 3008，不加 0x，最大 FFFFFFFF）！");
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<int> CIspDebug::ParseHexField(int editId, int labelId, int maximum) const
{
    const std::optional<int> value = ParseHexField(editId, labelId);
    if (!value)
        return std::nullopt;
    // A frame carries the low bits only: a wider value would reach another register.
    if (*value < 0 || *value > maximum) {
        char range[16];
        std::snprintf(range, sizeof range, "%X", static_cast<unsigned>(maximum));
        platform::ShowMessage(Text(labelId) + "超出范围：应为 0 到 " + std::string(range) + "（十六进制）！");
        return std::nullopt;
    }
    return value;
}

void CIspDebug::OnWriteRegister()
{
    const bool wide = m_sensorType != kSensorPo3100k;
    const std::optional<int> address = ParseHexField(kWriteAddressEdit, kWriteAddressLabel, wide ? 0xFFFF : 0xFF);
    if (!address)
        return;
    const std::optional<int> value = ParseHexField(kWriteValueEdit, kWriteValueLabel, 0xFF);
    if (!value)
        return;
    if (m_sensorType == kSensorOv10633)
        m_pMsgHandle->IspWrite16(*address, *value);
    else if (m_sensorType == kSensorPo3100k)
        m_pMsgHandle->IspWrite8(*address, *value);
    m_console.ReportAction("写寄存器", outcome::kSent);
}

void CIspDebug::OnReadRegisters()
{
    const bool wide = m_sensorType != kSensorPo3100k;
    const std::optional<int> address = ParseHexField(kReadAddressEdit, kReadAddressLabel, wide ? 0xFFFF : 0xFF);
    if (!address)
        return;
    const std::optional<int> count = ParseHexField(kReadCountEdit, kReadCountLabel);
    if (!count)
        return;
    const int registers = std::min(*count, kMaxReadCount);

    std::string result;
    int read = 0;
    for (int i = 0; i < registers; ++i) {
        // Wraps as the register address does; only its low 16 or 8 bits are sent.
        const int registerAddress = static_cast<int>(static_cast<unsigned>(*address) + static_cast<unsigned>(i));
        int value = 0;
        const int answered = m_sensorType == kSensorPo3100k ? m_pMsgHandle->IspRead8(registerAddress, value)
                                                            : m_pMsgHandle->IspRead16(registerAddress, value);
        // A bare byte names no register: after a missing one, a late answer would be taken
        // for the next, so the read ends there.
        if (!answered) {
            result += kNoAnswer;
            break;
        }
        char text[8];
        std::snprintf(text, sizeof text, "%02x  ", value & 0xFF);
        result += text;
        ++read;
        PumpMessages(10);
    }
    SetText(kResultEdit, result);
    // "失败（2/8）": how many registers came of how many were asked for.
    const std::string failed =
        std::string(outcome::kFailed) + "（" + std::to_string(read) + "/" + std::to_string(registers) + "）";
    m_console.ReportAction("读寄存器", read == registers ? std::to_string(registers) + " 个" + outcome::kDone : failed);
}
