/*
 * Settles which serial port a command uses, opens it on demand and, when destroyed, hands the
 * port's failure text to the command context.
 */
#include "CliConsole.h"

#include "platform/Prompt.h"
#include "settings/PortSettings.h"

namespace cli {

CCliConsole::~CCliConsole()
{
    // Read before Close, while the port still holds its state. The console is a local of the
    // handler, so this text is in place when RunCommand looks at lineLoss.
    if (std::string failure = m_port.LineFailure(); !failure.empty())
        m_lineLoss = std::move(failure);
    m_port.Close();
}

void CCliConsole::Resolve()
{
    if (m_resolved)
        return;
    m_resolved = true;
    // A named device leaves m_portNumber at 0 and takes nothing from the settings file.
    if (!m_options.device && !m_options.portNumber) {
        const PortSettings stored = LoadPortSettings();
        m_portNumber = stored.portNumber;
        m_line = stored.line;
    } else if (m_options.portNumber) {
        m_portNumber = *m_options.portNumber;
    }
    // Command line values go on last, so they override stored ones: a stored 9600 with 19200 typed
    // opens at 19200.
    if (m_options.baudRate)
        m_line.baudRate = *m_options.baudRate;
    if (m_options.dataBits)
        m_line.dataBits = *m_options.dataBits;
    if (m_options.parity)
        m_line.parity = *m_options.parity;
    if (m_options.stopBits)
        m_line.stopBits = *m_options.stopBits;
}

bool CCliConsole::EnsurePortOpen()
{
    if (m_port.IsOpen())
        return true;
    Resolve();
    if (m_options.device)
        m_port.OpenDevice(*m_options.device, m_line);
    else
        m_port.Open(m_portNumber, m_line);
    if (m_port.IsOpen())
        return true;
    platform::ShowMessage("打开串口出现错误！");
    return false;
}

void CCliConsole::Open()
{
    if (!EnsurePortOpen())
        throw CommandExit{kExitPort};
}

}  // namespace cli
