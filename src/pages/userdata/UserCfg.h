// The user data page (tab "用户数据配置"): reads, fills from the settings file's defaults
// and writes back the camera's user data block.
#pragma once

#include <memory>

#include "camera/ConfigBlocks.h"
#include "camera/MorvenMsgHandle.h"
#include "toolkit/Dialog.h"

class IConsole;

class CUserCfg : public toolkit::Dialog {
public:
    explicit CUserCfg(IConsole& console);

protected:
    void OnInitDialog() override;

private:
    void OnRead();
    void OnDefaults();
    void OnUpdate();
    // Every box and check box.
    void ShowFields();
    // The boxes only, as "更新" shows what it kept.
    void ShowFieldTexts();

    std::unique_ptr<CMorvenMsgHandle> m_pMsgHandle = std::make_unique<CMorvenMsgHandle>();
    IConsole& m_console;
    UserConfigBlock m_fields;
    // Until a read, the defaults or a complete entry has set them, the fields hold nothing the
    // camera should be sent.
    bool m_fieldsKnown = false;
};
