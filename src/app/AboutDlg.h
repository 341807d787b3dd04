// The About box: the product title with its version, where the settings file is, and an OK
// button, opened from the console's window menu.
#pragma once

#include "toolkit/Dialog.h"

class CAboutDlg : public toolkit::Dialog {
public:
    // Below the template's controls: "设置文件：" and the settings file's path.
    static constexpr int kSettingsFileLabel = 1001;

    CAboutDlg();

protected:
    void OnInitDialog() override;
};
