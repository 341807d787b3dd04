#include "Simulator.h"

#include "Hex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace camsim {

namespace {

constexpr size_t kOutputLimit = 1 << 20;  // nobody reading for this long: the bytes are lost, as on a line
// The master's hang-up is level-triggered: while nobody holds the line, look again at this interval.
constexpr Millis kLookInterval{10};
constexpr Millis kDrainQuiet{10};

int PollTimeout(std::optional<TimePoint> deadline, TimePoint now)
{
    if (!deadline)
        return -1;
    if (*deadline <= now)
        return 0;
    // Round up: waking a millisecond early would only spin once more.
    const auto wait = std::chrono::ceil<Millis>(*deadline - now).count();
    return static_cast<int>(std::min<long long>(wait, 60000));
}

}  // namespace

CSimulator::CSimulator(const SimOptions& options, CSimLog& log)
    : m_log(log),
      m_link(CPortLink::ResolveDir(options.portDir), options.com, m_pty.DevicePath()),
      m_replies(log, options.silent, Millis{options.delayMs}),
      m_model(options, log),
      m_framed(m_model, m_replies, log, options),
      m_sensor(m_model, m_replies, log),
      m_freeze(m_model, log),
      m_pelco(m_model, log),
      m_visca(m_model, m_replies, log),
      m_hitachi(m_model, m_replies, log),
      m_boot(m_replies, log, options.boot),
      m_dispatcher(log, {&m_framed, &m_sensor, &m_freeze, &m_pelco, &m_visca, &m_hitachi, &m_boot}, m_boot),
      m_inbound(options.lineRate),
      m_outbound(options.lineRate)
{
}

int CSimulator::Run()
{
    for (;;) {
        const TimePoint now = SimClock::now();
        std::optional<TimePoint> deadline = m_dispatcher.NextDeadline(now);
        const auto sooner = [&](TimePoint at) {
            if (!deadline || at < *deadline)
                deadline = at;
        };
        if (const auto due = m_replies.NextDue())
            sooner(*due);
        if (m_port != Port::Held)
            sooner(now + kLookInterval);
        if (m_inboundBusy)
            sooner(m_inbound.NextDue());
        if (!m_output.empty() && m_outbound.Paced())
            sooner(m_outbound.NextDue());

        pollfd fds[2] = {{m_signals.Fd(), POLLIN, 0}, LineFd(now)};
        const int ready = ::poll(fds, 2, PollTimeout(deadline, now));
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(Format("poll failed: %s", std::strerror(errno)));
        if (ready <= 0)
            fds[1].revents = 0;

        if (ready > 0 && (fds[0].revents & POLLIN))
            if (const int signal = m_signals.Take())
                return signal;

        WatchPort(fds[1], SimClock::now());
        m_dispatcher.Tick(SimClock::now());
        const TimePoint taken = SimClock::now();
        const auto due = m_replies.TakeDue(taken);
        if (!due.empty() && m_output.empty())
            m_outbound.Begin(taken, FrameBits());
        m_output.insert(m_output.end(), due.begin(), due.end());
        FlushOutput(SimClock::now());
    }
}

pollfd CSimulator::LineFd(TimePoint now) const
{
    // Only a held line is polled: a hung-up master would report the hang-up again at once.
    if (m_port != Port::Held)
        return {-1, 0, 0};
    short events = m_inboundBusy ? 0 : POLLIN;
    if (!m_output.empty() && m_outbound.Due(now, 1) > 0)
        events |= POLLOUT;
    return {m_pty.MasterFd(), events, 0};
}

void CSimulator::WatchPort(const pollfd& line, TimePoint now)
{
    bool readable = (line.revents & POLLIN) != 0;
    if (m_port == Port::Held && (line.revents & (POLLHUP | POLLERR))) {
        m_port = Port::LettingGo;
        m_lastInput = now;
    } else if (m_port != Port::Held) {
        const CPty::Look look = m_pty.LookAtLine();
        readable = look.readable;
        if (m_port == Port::Free && look.hungUp && !look.readable)
            return;
        if (m_port == Port::Free || !look.hungUp) {
            m_log.Line("port opened");
            m_lastInput = now;
        }
        // A client that opened while the last one's bytes were read continues its session: it
        // may already have sent its first request. One that came and went between two looks
        // still left its bytes.
        m_port = look.hungUp ? Port::LettingGo : Port::Held;
    }
    if (readable || m_inboundBusy)
        ReadLine(now);
    // What the client wrote before it let go belongs to its session. The pty hands written
    // bytes to the master a moment later, so wait for a short quiet before calling it done.
    if (m_port == Port::LettingGo && !m_inboundBusy && now - m_lastInput >= kDrainQuiet)
        EndSession();
}

void CSimulator::EndSession()
{
    m_log.Line("port closed");
    m_dispatcher.Reset();
    m_replies.DropPending();
    if (!m_output.empty())
        m_log.Line(Format("output dropped, port closed (%zu bytes)", m_output.size()));
    m_output.clear();
    m_port = Port::Free;
}

void CSimulator::ReadLine(TimePoint now)
{
    uint8_t buffer[4096];
    for (;;) {
        if (!m_inboundBusy) {
            m_inbound.Begin(now, FrameBits());
            m_inboundBusy = true;
        }
        const size_t allowed = m_inbound.Due(now, sizeof buffer);
        if (allowed == 0)
            return;  // the next byte is still on the wire
        const ssize_t n = m_pty.Read(buffer, allowed);
        if (n > 0) {
            m_inbound.Carried(static_cast<size_t>(n));
            m_lastInput = now;
            m_dispatcher.Feed(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), now);
        }
        if (n < static_cast<ssize_t>(allowed)) {
            m_inboundBusy = false;  // the pty is empty
            return;
        }
    }
}

void CSimulator::FlushOutput(TimePoint now)
{
    // Kept while the last client lets go: one that takes the line meanwhile continues its session.
    if (m_port != Port::Held)
        return;
    while (!m_output.empty()) {
        const size_t allowed = m_outbound.Due(now, m_output.size());
        const ssize_t n = allowed > 0 ? m_pty.Write(m_output.data(), allowed) : 0;
        if (n <= 0)
            break;
        m_outbound.Carried(static_cast<size_t>(n));
        m_output.erase(m_output.begin(), m_output.begin() + n);
    }
    if (m_output.size() > kOutputLimit) {
        m_log.Line(Format("output dropped, nobody reads the line (%zu bytes)", m_output.size()));
        m_output.clear();
    }
}

}  // namespace camsim
