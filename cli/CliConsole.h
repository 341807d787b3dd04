// morvenctl's stand-in for the console window: the one shared port, opened on the first
// EnsurePortOpen with the port and line settings the command line or the settings file give.
#pragma once

#include "Commands.h"
#include "Options.h"
#include "camera/Console.h"
#include "camera/MorvenMsgHandle.h"
#include "platform/SerialDevice.h"
#include "serial/AsyncSerialPort.h"

namespace cli {

class CCliConsole final : public IConsole {
public:
    explicit CCliConsole(CommandContext& ctx) : m_options(ctx.globals.port), m_lineLoss(ctx.lineLoss)
    {
        m_port.SetLineTap(m_options.trace);
    }
    ~CCliConsole() override;

    // Opens the port when it is closed (also after a download closed it); a failure raised
    // by the port propagates, as it does from the console window.
    bool EnsurePortOpen() override;
    CAsyncSerialPort& SharedPort() override { return m_port; }
    // The user asked for the port on the command line: the "panel" is open all along.
    bool PortOpen() const override { return true; }
    int PortNumber() const override { return m_portNumber; }

    // Opens the port or ends the command with exit 3.
    void Open();

private:
    // Settles the port and its line settings once; the settings file is read only when the
    // command line names no port.
    void Resolve();

    PortOptions m_options;
    std::string& m_lineLoss;
    bool m_resolved = false;
    int m_portNumber = 0;
    platform::LineSettings m_line;
    CAsyncSerialPort m_port;
};

// A command's connection to the camera, its port open (or the command ended with exit 3).
// The handle is declared before the console, so the port is closed (its worker stopped)
// before the handle it delivers to goes away.
struct CCameraLink {
    explicit CCameraLink(CommandContext& ctx) : console(ctx)
    {
        handle.Attach(&console, &console.SharedPort());
        console.Open();
    }

    CMorvenMsgHandle handle;
    CCliConsole console;
};

}  // namespace cli
