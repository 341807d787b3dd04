// What the pages and the camera layer need of the console window: the shared port and
// the panel's state. The window implements it; morvenctl stands in for it.
#pragma once

#include <string>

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
    // The outcome of a camera action, for the technician to read back ("读取配置参数：失败");
    // no message box. A stand-in without a place for it ignores it.
    virtual void ReportAction(const std::string& /*action*/, const std::string& /*outcome*/) {}
};
