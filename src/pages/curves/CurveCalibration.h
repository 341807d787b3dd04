// The focus curve calibration page (tab "曲线校准"): has the camera calibrate its
// tracking curve point by point and plots the result.
#pragma once

#include <memory>

#include "camera/MorvenMsgHandle.h"
#include "toolkit/Dialog.h"

class CCurveCalibration : public toolkit::Dialog {
public:
    CCurveCalibration();

protected:
    void OnInitDialog() override;

private:
    std::unique_ptr<CMorvenMsgHandle> m_pMsgHandle = std::make_unique<CMorvenMsgHandle>();
};
