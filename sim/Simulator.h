// One simulated camera: the pty and its port link, the camera model, the protocol modules,
// and the loop that reads requests, runs time-outs and sends replies until a signal stops it.
#pragma once

#include "CameraModel.h"
#include "Dispatcher.h"
#include "LineRate.h"
#include "Options.h"
#include "PortLink.h"
#include "Pty.h"
#include "ReplyQueue.h"
#include "SimLog.h"
#include "StopSignals.h"
#include "protocols/BootLoader.h"
#include "protocols/CustomFreeze.h"
#include "protocols/FramedCommands.h"
#include "protocols/Hitachi.h"
#include "protocols/PelcoD.h"
#include "protocols/SensorRegisters.h"
#include "protocols/Visca.h"

#include <memory>
#include <poll.h>
#include <vector>

namespace camsim {

class CSimulator {
public:
    // Opens the pty and links it; throws std::runtime_error when either is refused.
    CSimulator(const SimOptions& options, CSimLog& log);

    int ComNumber() const { return m_link.Number(); }
    const std::string& LinkPath() const { return m_link.Path(); }
    const std::string& DevicePath() const { return m_pty.DevicePath(); }

    // Serves the line until SIGINT, SIGTERM or SIGHUP; returns the signal number.
    int Run();

private:
    // Free: nobody holds the line. Held: a client does. Letting go: it hung up, and what it
    // wrote before is still being read.
    enum class Port { Free, Held, LettingGo };

    pollfd LineFd(TimePoint now) const;
    void WatchPort(const pollfd& line, TimePoint now);
    void EndSession();
    void ReadLine(TimePoint now);
    void FlushOutput(TimePoint now);
    int FrameBits() const { return m_model.EvenParity() ? 11 : 10; }

    CSimLog& m_log;
    CStopSignals m_signals;  // first in, last out: a stop signal during teardown is ignored
    CPty m_pty;
    CPortLink m_link;
    CReplyQueue m_replies;
    CCameraModel m_model;
    CFramedCommands m_framed;
    CSensorRegisters m_sensor;
    CCustomFreeze m_freeze;
    CPelcoD m_pelco;
    CVisca m_visca;
    CHitachi m_hitachi;
    CBootLoader m_boot;
    CByteDispatcher m_dispatcher;
    std::vector<uint8_t> m_output;
    Port m_port = Port::Free;
    TimePoint m_lastInput{};  // of the session letting go: its last byte, or the hang-up
    CLineRate m_inbound;
    CLineRate m_outbound;
    bool m_inboundBusy = false;  // bytes are waiting in the pty, being carried at the line's rate
};

}  // namespace camsim
