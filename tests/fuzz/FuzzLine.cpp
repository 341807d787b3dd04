#include "FuzzLine.h"

#include <algorithm>
#include <unistd.h>

#include "platform/MessagePump.h"

FuzzLine& FuzzLine::Instance()
{
    static FuzzLine line;
    return line;
}

FuzzLine::FuzzLine()
{
    m_handle.Attach(this, &m_port);
    platform::InstallPrompter(this);
    // No time passes in a pump: the waits count polls, so a run takes as long as its parsing.
    platform::InstallMessagePump([this](unsigned) { Pump(); });
}

void FuzzLine::Deliver(const uint8_t* data, size_t size, size_t piece, size_t afterSent)
{
    m_data = data;
    m_left = size;
    m_piece = std::max<size_t>(piece, 1);
    m_afterSent = afterSent;
}

void FuzzLine::Open()
{
    if (!m_port.IsOpen())
        m_port.OpenDevice(DevicePath(), {});
}

void FuzzLine::Drain()
{
    uint8_t buffer[4096];
    for (ssize_t n; (n = read(m_pty.MasterFd(), buffer, sizeof buffer)) > 0;)
        m_sent.insert(m_sent.end(), buffer, buffer + n);
}

void FuzzLine::Pump()
{
    Drain();
    // A request this short leaves within the port's Write, so it is here when it was sent.
    if (m_left == 0 || m_sent.size() < m_afterSent)
        return;
    const size_t n = std::min(m_piece, m_left);
    m_handle.AppendReceived(m_data, n);
    m_data += n;
    m_left -= n;
}

std::vector<uint8_t> FuzzLine::TakeSent()
{
    Drain();
    std::vector<uint8_t> sent;
    sent.swap(m_sent);
    return sent;
}

std::vector<std::string> FuzzLine::TakeMessages()
{
    std::vector<std::string> messages;
    messages.swap(m_messages);
    return messages;
}
