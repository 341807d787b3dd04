// The wait, pumping messages, for the shared port to put our bytes on the line: a job that
// reports bytes as sent only does so once the line has taken them.
#pragma once

class CAsyncSerialPort;

enum class SendStage {
    Taken,  // the write under way has been handed to the driver: the next write may start
    Sent,   // and the driver has sent everything it held
};

// Returns once `stage` is reached. Raises kSendPendingText when the line stops taking bytes
// for longer than CSendWatch allows, the port's failure text when it lost its line, and
// kPortClosedWriteText when it was closed meanwhile.
void WaitForSend(CAsyncSerialPort& port, SendStage stage);
