/*
 * Tells a failure caused by a lost or closed port from other failures by looking at the port after
 * the throw, not at the exception.
 */
#include "pages/LineLoss.h"

#include "camera/Console.h"
#include "pages/ActionOutcome.h"
#include "platform/Prompt.h"
#include "serial/AsyncSerialPort.h"
#include "serial/RuntimeException.h"

bool RunWatchingTheLine(IConsole& console, const char* action, const std::function<void()>& run)
{
    try {
        run();
        return true;
    } catch (const CRuntimeException&) {
        // Passes the original exception on unchanged.
        if (!LineLost(console))
            throw;
    }
    console.ReportAction(action, outcome::kLineLost);
    platform::ShowMessage(outcome::kLineLost);
    return false;
}

bool LineLost(IConsole& console)
{
    const CAsyncSerialPort& port = console.SharedPort();
    return !port.IsOpen() || !port.LineFailure().empty();
}
