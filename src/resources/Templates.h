// The dialog templates of this library, one definition file each; FindDialog is the way in.
#pragma once

#include "resources/DialogTemplate.h"

namespace resources::templates {

extern const DialogTemplate kAbout;
extern const DialogTemplate kConsole;
extern const DialogTemplate kCameraParams;
extern const DialogTemplate kCameraControl;
extern const DialogTemplate kCurveOffset;
extern const DialogTemplate kCurveCalibration;
extern const DialogTemplate kCodeDownload;
extern const DialogTemplate kSensorRegisters;
extern const DialogTemplate kUserData;

}  // namespace resources::templates
