#include "pages/curves/CurveCalibration.h"

#include "camera/Console.h"
#include "pages/ConsoleOf.h"
#include "resources/ResourceIds.h"

CCurveCalibration::CCurveCalibration() : Dialog(resources::kCurveCalibrationDialog) {}

void CCurveCalibration::OnInitDialog()
{
    IConsole& console = ConsoleOf(*this);
    m_pMsgHandle->Attach(&console, &console.SharedPort());
}
