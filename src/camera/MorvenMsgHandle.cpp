/*
 * Collects the blocks a shared port delivers and runs the polling wait behind the framed
 * transactions and the day/night query. The port's callback appends to the ring, while the waiting
 * side pumps messages, searches for the reply's head and finally copies the bytes out, which
 * empties the ring. Callers reset the ring, send, and then wait, in that order. Each wait first
 * clears the loss, stop and closed flags, so they describe the latest wait only.
 */
#include "camera/MorvenMsgHandle.h"

#include <algorithm>
#include <cstring>

#include "platform/MessagePump.h"
#include "platform/Tick.h"
#include "serial/AsyncSerialPort.h"
#include "serial/RuntimeException.h"

namespace {
constexpr uint8_t kSyncByte = 0xBF;
// Each poll of a reply wait pumps this long, so at least a millisecond more.
constexpr unsigned kPollMs = 10;
}  // namespace

void CMorvenMsgHandle::Attach(IConsole* console, CAsyncSerialPort* port)
{
    m_pConsole = console;
    m_pPort = port;
    if (port)
        port->AddObserver(this);
}

void CMorvenMsgHandle::OnReceive(CAsyncSerialPort*, const uint8_t* data, size_t length)
{
    AppendReceived(data, length);
}

void CMorvenMsgHandle::AppendReceived(const uint8_t* data, size_t length) { m_ring.Append(data, length); }

int CMorvenMsgHandle::FindFrameHeader(uint8_t byte0, uint8_t byte1) { return m_ring.FindFrameHeader(byte0, byte1); }

int CMorvenMsgHandle::FindSyncByte() { return m_ring.FindSync(kSyncByte); }

void CMorvenMsgHandle::CopyOut(uint8_t* buffer) { m_ring.CopyOut(buffer); }

void CMorvenMsgHandle::ResetRing() { m_ring.Reset(); }

bool CMorvenMsgHandle::RingEmpty() { return m_ring.Empty(); }

int CMorvenMsgHandle::FindCandidate(uint8_t byte0, uint8_t byte1, Prefix prefix)
{
    for (;;) {
        const int stored = FindFrameHeader(byte0, byte1);
        // Fewer than two bytes hold no complete header, so there is nothing to compare yet.
        if (stored < 2 || prefix.size() == 0)
            return stored;
        uint8_t head[kReplySize];
        // Only the bytes received so far are compared, so a reply still arriving stays a
        // candidate.
        const int count = m_ring.Peek(0, std::min(static_cast<int>(prefix.size()), kReplySize), head);
        if (std::equal(head, head + count, prefix.begin()))
            return stored;
        // Dropping one byte, not the whole candidate, keeps a header that starts inside it
        // findable.
        m_ring.DropFirst();
    }
}

int CMorvenMsgHandle::AwaitReply(uint8_t byte0, uint8_t byte1, int maxPolls, uint8_t* reply,
                                 const RequiredLength& required, Prefix prefix)
{
    std::memset(reply, 0, kReplySize);
    m_lineLoss.clear();
    m_waitStopped = false;
    // Cleared before the first pump, because a close handled during that pump must still end this
    // wait.
    m_portClosed = false;
    PumpMessages(50);
    for (int poll = 0; poll < maxPolls; ++poll) {
        PumpMessages(kPollMs);
        AwaitGatheredBlock();
        const int stored = FindCandidate(byte0, byte1, prefix);
        if (stored >= required(stored))
            break;
        if (WaitCut()) {
            // The worker delivers what arrived before it reports the loss: a reply that came
            // just before still counts.
            if (const int last = FindCandidate(byte0, byte1, prefix); last >= required(last)) {
                m_lineLoss.clear();
                m_waitStopped = false;
            }
            break;
        }
    }
    // After a timeout this may be a partial reply or 0 bytes, so callers check the length.
    return m_ring.CopyOut(reply);
}

void CMorvenMsgHandle::AwaitGatheredBlock()
{
    if (!m_pPort)
        return;
    for (;;) {
        // With now = 1000, a block due at 1011 is waited for and one due at 1012 is left to the
        // next poll; one due at 1000 is given up once the clock reads 1012.
        const uint64_t due = m_pPort->GatheredDueMs();
        const uint64_t now = platform::MonotonicMs();
        // Nothing coming, not before the next poll anyway, or a worker late by a whole poll.
        if (due == 0 || due > now + kPollMs + 1 || now > due + kPollMs + 1)
            return;
        PumpMessages(0);
    }
}

bool CMorvenMsgHandle::WaitCut()
{
    // Tested first, so a stop takes precedence over a lost line.
    if (platform::StopRequested()) {
        m_waitStopped = true;
        return true;
    }
    if (!m_pPort)
        return false;
    // The flag stays set for the rest of the wait, so a port closed and reopened meanwhile still
    // counts as closed.
    if (m_portClosed || !m_pPort->IsOpen())
        m_lineLoss = kPortClosedText;
    else
        m_lineLoss = m_pPort->LineFailure();
    return !m_lineLoss.empty();
}

TransactionResult CMorvenMsgHandle::Failure(std::string text) const
{
    return TransactionResult::Failed(m_waitStopped ? std::string() : std::move(text));
}

void CMorvenMsgHandle::Send(const uint8_t* data, size_t length)
{
    if (!m_pPort)
        throw CRuntimeException(kPortClosedWriteText);
    m_pPort->Write(data, length);
}
