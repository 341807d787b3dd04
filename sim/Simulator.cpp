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
constexpr Millis kDrainQuiet{10};
constexpr Millis kDrainLimit{200};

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
      m_watch(m_pty.DevicePath()),
      m_replies(log, options.silent, Millis{options.delayMs}),
      m_model(options, log),
      m_framed(m_model, m_replies, log, options),
      m_sensor(m_model, m_replies, log),
      m_freeze(m_model, log),
      m_pelco(m_model, log),
      m_visca(m_model, m_replies, log),
      m_hitachi(m_model, m_replies, log),
      m_boot(m_replies, log, options.boot),
      m_dispatcher(log, {&m_framed, &m_sensor, &m_freeze, &m_pelco, &m_visca, &m_hitachi, &m_boot}, m_boot)
{
    if (m_watch.Fd() < 0)
        m_log.Line("warning: cannot watch the device, opens and closes go unnoticed");
}

int CSimulator::Run()
{
    for (;;) {
        const TimePoint now = SimClock::now();
        std::optional<TimePoint> deadline = m_dispatcher.NextDeadline(now);
        if (const auto due = m_replies.NextDue(); due && (!deadline || *due < *deadline))
            deadline = due;

        pollfd fds[3] = {{m_signals.Fd(), POLLIN, 0},
                         {m_pty.MasterFd(), short(POLLIN | (m_output.empty() ? 0 : POLLOUT)), 0},
                         {m_watch.Fd(), POLLIN, 0}};
        const int ready = ::poll(fds, m_watch.Fd() >= 0 ? 3 : 2, PollTimeout(deadline, now));
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(Format("poll failed: %s", std::strerror(errno)));

        if (ready > 0 && (fds[0].revents & POLLIN))
            if (const int signal = m_signals.Take())
                return signal;

        const TimePoint afterPoll = SimClock::now();
        if (ready > 0 && (fds[1].revents & POLLIN))
            ReadLine(afterPoll);
        else if (ready > 0 && (fds[1].revents & (POLLHUP | POLLERR)))
            ::usleep(10000);  // cannot last while our own slave descriptor is open; do not spin
        if (ready > 0 && m_watch.Fd() >= 0 && (fds[2].revents & POLLIN))
            PortEvents();

        m_dispatcher.Tick(SimClock::now());
        const auto due = m_replies.TakeDue(SimClock::now());
        m_output.insert(m_output.end(), due.begin(), due.end());
        FlushOutput();
    }
}

void CSimulator::ReadLine(TimePoint now)
{
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = m_pty.Read(buffer, sizeof buffer);
        if (n <= 0)
            return;
        m_dispatcher.Feed(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), now);
    }
}

void CSimulator::DrainLine()
{
    // What the client wrote before it closed belongs to its session. The pty hands written
    // bytes to the master a moment later, so wait for a short quiet before calling it done.
    const TimePoint giveUp = SimClock::now() + kDrainLimit;
    pollfd fd{m_pty.MasterFd(), POLLIN, 0};
    while (SimClock::now() < giveUp && ::poll(&fd, 1, int(kDrainQuiet.count())) > 0 && (fd.revents & POLLIN))
        ReadLine(SimClock::now());
}

void CSimulator::PortEvents()
{
    CPortWatch::Change change = m_watch.ReadEvents();
    LogOpens(change);
    if (change.closes == 0 || change.clients > 0)
        return;
    DrainLine();
    // A client that opened meanwhile may already have sent its first request (its open is
    // reported before anything it writes): its session has begun and must not be cut off.
    change = m_watch.ReadEvents();
    LogOpens(change);
    if (change.clients > 0)
        return;
    m_log.Line("port closed");
    m_dispatcher.Reset();
    m_replies.DropPending();
    if (!m_output.empty())
        m_log.Line(Format("output dropped, port closed (%zu bytes)", m_output.size()));
    m_output.clear();
}

void CSimulator::LogOpens(const CPortWatch::Change& change)
{
    if (change.opens > 0)
        m_log.Line(change.clients > 1 ? Format("port opened (%d clients)", change.clients) : "port opened");
}

void CSimulator::FlushOutput()
{
    while (!m_output.empty()) {
        const ssize_t n = m_pty.Write(m_output.data(), m_output.size());
        if (n <= 0)
            break;
        m_output.erase(m_output.begin(), m_output.begin() + n);
    }
    if (m_output.size() > kOutputLimit) {
        m_log.Line(Format("output dropped, nobody reads the line (%zu bytes)", m_output.size()));
        m_output.clear();
    }
}

}  // namespace camsim
