// What the pages and the camera layer need of the console window: the shared port and
// the panel's state. The window implements it; morvenctl stands in for it.
#pragma once

class CAsyncSerialPort;

class IConsole {
public:
    virtual ~IConsole() = default;
    // Run before a page talks to the camera: false (a message has been shown) when the
    // panel is closed or a reopen failed. A reopen failure raised by the port propagates.
    virtual bool EnsurePortOpen() = 0;
    virtual CAsyncSerialPort& SharedPort() = 0;
    // The panel's flag: 1 while the user has the port open, also while a download runs.
    virtual bool PortOpen() const = 0;
    virtual int PortNumber() const = 0;
};
