/*
 * Checks the port in turns, pumping messages between them, until the stage is reached or a failure
 * is raised.
 */
#include "jobs/SendWait.h"

#include "platform/MessagePump.h"
#include "platform/Tick.h"
#include "serial/AsyncSerialPort.h"
#include "serial/RuntimeException.h"
#include "serial/SendAllowance.h"

void WaitForSend(CAsyncSerialPort& port, SendStage stage)
{
    CSendWatch watch(CSendAllowance(port.BaudRate()), platform::MonotonicMs(), port.Unsent());
    for (;;) {
        if (!port.IsOpen())
            throw CRuntimeException(kPortClosedWriteText);
        const size_t unsent = port.Unsent();
        // Tested before the line failure and the watch, so a send that has just reached its stage
        // returns normally even if its time has run out.
        if (!port.IsSending() && (stage == SendStage::Taken || unsent == 0))
            return;
        if (const std::string failure = port.LineFailure(); !failure.empty())
            throw CRuntimeException(failure);
        if (!watch.Moving(platform::MonotonicMs(), unsent))
            throw CRuntimeException(kSendPendingText);
        PumpMessages(10);
    }
}
