// The sensor register page (tab "ISP调试"): reads and writes single registers of the
// camera's image sensor through the camera.
#pragma once

#include <memory>
#include <optional>

#include "camera/MorvenMsgHandle.h"
#include "toolkit/Dialog.h"
#include "toolkit/RememberedValues.h"

class IConsole;

class CIspDebug : public toolkit::Dialog {
public:
    // m_sensorType: the command form of the sensor chosen.
    static constexpr int kSensorOv10633 = 0;  // 16-bit register addresses
    static constexpr int kSensorPo3100k = 2;  // 8-bit register addresses
    static constexpr int kMaxReadCount = 8;

    explicit CIspDebug(IConsole& console);

protected:
    void OnInitDialog() override;

private:
    // "0x" and the box's text scanned as one hexadecimal number. An empty box or one that is
    // not bare hexadecimal digits is refused with a message naming the field (`labelId`'s text).
    std::optional<int> ParseHexField(int editId, int labelId) const;
    // The same, refused with a message naming the field and its range when the value is
    // wider than the command form carries (`maximum`).
    std::optional<int> ParseHexField(int editId, int labelId, int maximum) const;
    // The sensor radio `radio` was clicked; it gives command form `form`.
    void OnSensorChosen(int radio, int form);
    void OnWriteRegister();
    void OnReadRegisters();

    std::unique_ptr<CMorvenMsgHandle> m_pMsgHandle = std::make_unique<CMorvenMsgHandle>();
    IConsole& m_console;
    int m_sensorType = kSensorOv10633;
    toolkit::RememberedValues m_remembered{*this, "sensor_registers"};
};
