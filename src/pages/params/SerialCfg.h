// The camera parameter page (tab "机芯参数配置"): reads the camera's parameter block and
// shows each field as a list entry and as a number.
#pragma once

#include <memory>

#include "camera/ConfigBlocks.h"
#include "camera/MorvenMsgHandle.h"
#include "toolkit/Dialog.h"

class IConsole;

class CSerialCfg : public toolkit::Dialog {
public:
    explicit CSerialCfg(IConsole& console);

protected:
    void OnInitDialog() override;

private:
    void OnReadConfig();
    void ShowConfig();

    std::unique_ptr<CMorvenMsgHandle> m_pMsgHandle = std::make_unique<CMorvenMsgHandle>();
    IConsole& m_console;
    // The fields of the last successful read.
    DeviceConfigRecord m_config;
};
