// The line the transaction and download fuzz targets run on: a pty whose far end is drained
// and a reply stream that the installed message pump hands to the handle one piece a pump,
// as the port's worker would between two polls. Made once per process and reused per input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/Console.h"
#include "camera/MorvenMsgHandle.h"
#include "platform/Prompt.h"
#include "serial/AsyncSerialPort.h"
#include "support/PtyPair.h"

class FuzzLine : public IConsole, public platform::IPrompter {
public:
    static FuzzLine& Instance();

    // The stream to deliver from the next pump on, `piece` bytes a pump (at least 1); only
    // once the far end has seen `afterSent` bytes, so a reply never precedes its request.
    void Deliver(const uint8_t* data, size_t size, size_t piece, size_t afterSent = 0);
    // What arrived at the far end since the last call.
    std::vector<uint8_t> TakeSent();
    std::vector<std::string> TakeMessages();

    const std::string& DevicePath() const { return m_pty.SlavePath(); }
    // Opens the port on the pty unless it is open.
    void Open();
    CMorvenMsgHandle& Handle() { return m_handle; }

    bool EnsurePortOpen() override { return true; }
    CAsyncSerialPort& SharedPort() override { return m_port; }
    bool PortOpen() const override { return true; }
    int PortNumber() const override { return 0; }

    void ShowMessage(const std::string& text, const std::string&) override { m_messages.push_back(text); }
    std::string ChooseFile(const std::string&) override { return {}; }

private:
    FuzzLine();
    void Pump();
    void Drain();

    PtyPair m_pty;
    CAsyncSerialPort m_port;
    CMorvenMsgHandle m_handle;
    std::vector<uint8_t> m_sent;
    std::vector<std::string> m_messages;
    const uint8_t* m_data = nullptr;
    size_t m_left = 0;
    size_t m_piece = 1;
    size_t m_afterSent = 0;
};
