// The curve offset calibration page (tab "偏移量校准"): finds the near-end and far-end
// curve offsets by focus sweeps and writes them to the camera.
#pragma once

#include <memory>

#include "camera/MorvenMsgHandle.h"
#include "toolkit/Dialog.h"

class CCurveOffset : public toolkit::Dialog {
public:
    CCurveOffset();

protected:
    void OnInitDialog() override;

private:
    std::unique_ptr<CMorvenMsgHandle> m_pMsgHandle = std::make_unique<CMorvenMsgHandle>();
};
