/*
 * Plays a camera on the far end of a pty from within the message pump, so the script and the code
 * under test take turns on the thread that pumps. Each Pump call records its wait, runs the test's
 * hook, gathers what was written, queues the replies whose request bytes are complete and sends
 * the chunks now due. m_wire holds the bytes gathered so far and m_consumed how many of them
 * earlier exchanges have claimed.
 */
#include "CameraLine.h"

#include <chrono>
#include <thread>

#include "platform/MessagePump.h"

namespace {
// Bounded wait for the port's worker to hand a block over (it groups bytes by 100 ms of quiet).
constexpr auto kDeliveryLimit = std::chrono::seconds(5);
}  // namespace

Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

void PortTap::OnSend(CAsyncSerialPort*, const uint8_t*, size_t length)
{
    std::lock_guard lock(m_mutex);
    m_writeLengths.push_back(length);
}

std::vector<size_t> PortTap::WriteLengths()
{
    std::lock_guard lock(m_mutex);
    return m_writeLengths;
}

CameraLine::CameraLine(bool realTime) : m_realTime(realTime)
{
    m_handle.Attach(&m_console, &m_port);
    m_port.AddObserver(&m_tap);
    m_port.OpenDevice(m_pty.SlavePath(), platform::LineSettings{});
    platform::InstallPrompter(&m_prompter);
    platform::InstallMessagePump([this](unsigned ms) { Pump(ms); });
}

CameraLine::~CameraLine()
{
    // The pump captures this and the prompter is a member, so both are withdrawn before the
    // members are destroyed.
    platform::InstallMessagePump({});
    platform::InstallPrompter(nullptr);
    m_port.Close();
}

void CameraLine::Script(std::vector<Exchange> exchanges) { m_script = std::move(exchanges); }

void CameraLine::SendNow(const Bytes& bytes)
{
    const size_t target = m_tap.m_bytes + bytes.size();
    m_pty.Send(bytes);
    const auto limit = std::chrono::steady_clock::now() + kDeliveryLimit;
    while (m_tap.m_bytes < target && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void CameraLine::Collect()
{
    const Bytes fresh = m_pty.Drain(0);
    m_wire.insert(m_wire.end(), fresh.begin(), fresh.end());
}

Bytes CameraLine::Wire()
{
    Collect();
    return m_wire;
}

void CameraLine::Pump(unsigned milliseconds)
{
    const size_t call = m_pumpCalls.size();
    m_pumpCalls.push_back(milliseconds);
    if (m_onPump)
        m_onPump(call);
    Collect();
    m_wireAtPump.push_back(m_wire);

    // Only the number of bytes counts, not their content: with 12 unclaimed bytes, requests of 7
    // and 5 are both answered in this call.
    while (!m_script.empty() && m_wire.size() - m_consumed >= m_script.front().requestLength) {
        const Exchange& e = m_script.front();
        m_consumed += e.requestLength;
        // With a gap of 5, three chunks triggered at call 3 are due at calls 3, 8 and 13, the
        // first being sent below.
        for (size_t i = 0; i < e.chunks.size(); ++i)
            m_due.push_back({call + i * static_cast<size_t>(e.gapPumps), e.chunks[i]});
        m_script.erase(m_script.begin());
    }
    for (auto it = m_due.begin(); it != m_due.end();) {
        if (it->pumpCall <= call) {
            SendNow(it->bytes);
            it = m_due.erase(it);
        } else {
            ++it;
        }
    }
    if (m_realTime)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds + 1));
    else
        std::this_thread::yield();
}
