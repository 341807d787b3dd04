// The About box: the product title with its version and an OK button, opened from the
// console's window menu.
#pragma once

#include "toolkit/Dialog.h"

class CAboutDlg : public toolkit::Dialog {
public:
    CAboutDlg();

protected:
    void OnInitDialog() override;
};
