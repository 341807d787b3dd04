/*
 * Turns a numeric dialog id into the constant template a window is built from, through one switch
 * over the tables declared in Templates.h.
 */
#include "resources/DialogTemplate.h"

#include "resources/ResourceIds.h"
#include "resources/Templates.h"

namespace resources {

// The result points at a static object, so callers never free it; a new dialog stays unreachable
// until it has a case here.
const DialogTemplate* FindDialog(int id)
{
    switch (id) {
    case kAboutDialog: return &templates::kAbout;
    case kConsoleDialog: return &templates::kConsole;
    case kCameraParamsDialog: return &templates::kCameraParams;
    case kCameraControlDialog: return &templates::kCameraControl;
    case kCurveOffsetDialog: return &templates::kCurveOffset;
    case kCurveCalibrationDialog: return &templates::kCurveCalibration;
    case kCodeDownloadDialog: return &templates::kCodeDownload;
    case kSensorRegistersDialog: return &templates::kSensorRegisters;
    case kUserDataDialog: return &templates::kUserData;
    default: return nullptr;
    }
}

}  // namespace resources
