// A message handle on a real pty line with a scripted camera at the far end. The camera
// acts from inside the installed message pump, so replies arrive while a wait pumps.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "camera/Console.h"
#include "camera/MorvenMsgHandle.h"
#include "platform/Prompt.h"
#include "serial/AsyncSerialPort.h"
#include "support/PtyPair.h"

using Bytes = std::vector<uint8_t>;

Bytes Ascii(const std::string& text);
Bytes Concat(std::initializer_list<Bytes> parts);

class FakeConsole : public IConsole {
public:
    explicit FakeConsole(CAsyncSerialPort& port) : m_port(port) {}
    bool EnsurePortOpen() override
    {
        ++m_ensureCalls;
        return m_ready;
    }
    CAsyncSerialPort& SharedPort() override { return m_port; }
    bool PortOpen() const override { return m_ready; }
    int PortNumber() const override { return 1; }

    bool m_ready = true;
    int m_ensureCalls = 0;

private:
    CAsyncSerialPort& m_port;
};

class RecordingPrompter : public platform::IPrompter {
public:
    void ShowMessage(const std::string& text, const std::string&) override { m_messages.push_back(text); }
    std::string ChooseFile(const std::string&) override { return {}; }

    std::vector<std::string> m_messages;
};

// Sees what the port delivers and what it wrote, beside the handle under test.
class PortTap : public ISerialPortObserver {
public:
    void OnSend(CAsyncSerialPort*, const uint8_t*, size_t length) override;
    void OnReceive(CAsyncSerialPort*, const uint8_t*, size_t length) override { m_received += length; }

    std::vector<size_t> WriteLengths();

    std::atomic<size_t> m_received{0};

private:
    std::mutex m_mutex;
    std::vector<size_t> m_writeLengths;
};

// One reply of the scripted camera: sent once `requestLength` more request bytes have come,
// chunk by chunk, `gapPumps` pump calls apart.
struct Exchange {
    size_t requestLength = 0;
    std::vector<Bytes> chunks;
    int gapPumps = 5;
};

class CameraLine {
public:
    // `realTime`: each pump waits as long as asked; otherwise it returns at once, which keeps
    // the poll counts of silent cases without their seconds (replies are awaited in Pump).
    explicit CameraLine(bool realTime = false);
    ~CameraLine();

    void Script(std::vector<Exchange> exchanges);
    // Sends bytes from the far end now and waits until the port has delivered them.
    void SendNow(const Bytes& bytes);
    // Everything the console wrote so far.
    Bytes Wire();

    PtyPair m_pty;
    PortTap m_tap;
    RecordingPrompter m_prompter;
    CMorvenMsgHandle m_handle;
    CAsyncSerialPort m_port;
    FakeConsole m_console{m_port};

    // Runs at the start of every pump call, with the call's index (a user's click or an
    // unplug during a wait).
    std::function<void(size_t call)> m_onPump;
    std::vector<unsigned> m_pumpCalls;
    // Wire bytes at the moment of each pump call.
    std::vector<Bytes> m_wireAtPump;

private:
    struct Due {
        size_t pumpCall;
        Bytes bytes;
    };
    void Pump(unsigned milliseconds);
    void Collect();

    bool m_realTime;
    Bytes m_wire;
    size_t m_consumed = 0;
    std::vector<Exchange> m_script;
    std::vector<Due> m_due;
};
