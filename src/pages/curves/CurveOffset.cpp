#include "pages/curves/CurveOffset.h"

#include "camera/Console.h"
#include "pages/ConsoleOf.h"
#include "resources/ResourceIds.h"

CCurveOffset::CCurveOffset() : Dialog(resources::kCurveOffsetDialog) {}

void CCurveOffset::OnInitDialog()
{
    IConsole& console = ConsoleOf(*this);
    m_pMsgHandle->Attach(&console, &console.SharedPort());
}
