// A console stand-in whose panel port COM<n> is a pty, with the DSP's boot loader played at
// the far end by a thread: it answers the baud-detection byte as told and keeps every byte
// that follows, so tests compare the image that arrived with the file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camera/Console.h"
#include "camera/MorvenMsgHandle.h"
#include "platform/Prompt.h"
#include "serial/AsyncSerialPort.h"
#include "support/PtyPair.h"
#include "support/TempFolder.h"
#include "support/TermiosFields.h"

using Bytes = std::vector<uint8_t>;

class RecordingPrompter : public platform::IPrompter {
public:
    void ShowMessage(const std::string& text, const std::string&) override { m_messages.push_back(text); }
    std::string ChooseFile(const std::string& filter) override
    {
        m_filters.push_back(filter);
        if (m_onChoose)
            m_onChoose();
        return m_answer;
    }

    std::string m_answer;
    // Runs while the file dialog would be open.
    std::function<void()> m_onChoose;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_filters;
};

// The console window's part in a download: the panel's port, its settings and its open flag.
class PanelConsole : public IConsole {
public:
    static constexpr uint32_t kPanelBaud = 19200;

    PanelConsole(CAsyncSerialPort& port, int portNumber) : m_port(port), m_portNumber(portNumber) {}
    bool EnsurePortOpen() override;
    CAsyncSerialPort& SharedPort() override { return m_port; }
    bool PortOpen() const override { return m_panelOpen; }
    int PortNumber() const override { return m_portNumber; }

    bool m_panelOpen = true;
    int m_ensureCalls = 0;

private:
    CAsyncSerialPort& m_port;
    int m_portNumber;
};

class BootLoaderEnd {
public:
    explicit BootLoaderEnd(PtyPair& pty);
    ~BootLoaderEnd();

    // Sent, in one piece, when the first byte arrives.
    void SetAnswer(Bytes answer);
    // After answering, stops the line's output as XOFF would, so every later write stalls.
    void StopLineAfterAnswer() { m_stopLine = true; }
    void RestartLine();
    // Every byte received so far.
    Bytes Received();
    // Waits (bounded) until `count` bytes have arrived.
    Bytes ReceivedAtLeast(size_t count);

private:
    void Run();

    PtyPair& m_pty;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Bytes m_answer;
    Bytes m_received;
    bool m_answered = false;
    std::atomic<bool> m_stopLine{false};
    // A descriptor of the line's own, opened before the port takes the line exclusively.
    int m_lineControl = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A pty whose slave is COM<portNumber> of a port folder of its own ($MORVEN_PORT_DIR).
class LinkedPty {
public:
    explicit LinkedPty(int portNumber);
    ~LinkedPty();

    PtyPair m_pty;

private:
    TempFolder m_portFolder{"morven-download-test"};
};

// The whole line of the job tests: the linked pty, the shared port with the page's handle,
// the console stand-in and the far end.
class DownloadLine {
public:
    static constexpr int kPortNumber = 201;

    DownloadLine();
    ~DownloadLine();

    // The panel's "打开".
    void OpenPanel();
    uint32_t LineBaud() { return ReadTermiosFields(m_port).ospeed; }

    LinkedPty m_link{kPortNumber};
    PtyPair& m_pty = m_link.m_pty;
    RecordingPrompter m_prompter;
    CMorvenMsgHandle m_handle;
    CAsyncSerialPort m_port;
    PanelConsole m_console{m_port, kPortNumber};
    BootLoaderEnd m_far{m_pty};
};

// A file that removes itself, holding `bytes` (a counting pattern, so a shifted or missing
// block cannot match by chance).
class TempFile {
public:
    explicit TempFile(size_t bytes);
    ~TempFile();
    const std::string& Path() const { return m_path; }
    const Bytes& Content() const { return m_content; }

private:
    std::string m_path;
    Bytes m_content;
};
