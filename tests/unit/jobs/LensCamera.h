// A camera for the curve job tests, played by a thread at the far end of a pty: it answers
// the framed lens commands from a small model that a test shapes, and can spoil single answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "camera/MorvenMsgHandle.h"
#include "jobs/FailureHook.h"
#include "platform/Prompt.h"
#include "serial/AsyncSerialPort.h"
#include "support/PtyPair.h"

using Bytes = std::vector<uint8_t>;

struct LensRequest {
    uint8_t code = 0;
    Bytes payload;

    // The first two payload bytes as a signed 16-bit number (zoom of most requests).
    int Word(size_t at = 0) const;
};

class LensCamera {
public:
    struct Model {
        int16_t zoomMax = 1000;
        int16_t zoomMin = 0;
        int16_t focusMax = 300;
        int16_t focusMin = -300;
        // Value k (0..15) of the stored curve at a zoom position.
        std::function<int16_t(int zoom, int k)> curve = [](int zoom, int k) { return int16_t(zoom / 10 + k); };
        // How many values the curve reply at a zoom position announces (0..16); the reply is
        // padded with zeros to its declared length, as the camera pads it.
        std::function<int(int zoom)> curveCount = [](int) { return 16; };
        // The focus a calibration finds at a zoom position.
        std::function<int16_t(int zoom)> calibrate = [](int zoom) { return int16_t(zoom / 4 - 100); };
        // The focus measure at the lens position last set.
        std::function<int32_t(int zoom, int focus)> measure = [](int, int) { return 5000; };
        uint16_t offsetWord = 0;
    };
    // Decides the answer to one request: nullopt answers from the model; an empty Bytes
    // answers nothing.
    using Spoiler = std::function<std::optional<Bytes>(const LensRequest& request)>;

    LensCamera();
    ~LensCamera();
    LensCamera(const LensCamera&) = delete;
    LensCamera& operator=(const LensCamera&) = delete;

    const std::string& SlavePath() const { return m_pty.SlavePath(); }

    // Set both before the port opens.
    Model m_model;
    Spoiler m_spoiler;

    std::vector<LensRequest> Requests();
    std::vector<LensRequest> Requests(uint8_t code);
    uint16_t OffsetWord();
    // The lens position of the last motor command (or of the last focus-value request's move).
    std::pair<int, int> Position();

    // A reply with the right frame and length but another command byte: the console's
    // header check refuses it at once instead of waiting out its polls.
    static Bytes WrongCode(uint8_t code, uint8_t len);

private:
    void Serve();
    Bytes Answer(const LensRequest& request);

    PtyPair m_pty;
    std::mutex m_mutex;  // guards the log and the lens state below
    std::vector<LensRequest> m_requests;
    int m_zoom = 0;
    int m_focus = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Collects the messages a run shows instead of showing them; installed for its lifetime.
class RecordingPrompter : public platform::IPrompter {
public:
    RecordingPrompter() { platform::InstallPrompter(this); }
    ~RecordingPrompter() override { platform::InstallPrompter(nullptr); }
    void ShowMessage(const std::string& text, const std::string&) override { m_messages.push_back(text); }
    std::string ChooseFile(const std::string&) override { return {}; }

    std::vector<std::string> m_messages;
};

// A message handle on the shared port whose far end is the camera, as a page holds it.
struct LensLine {
    LensLine();
    ~LensLine();

    // The hook a run reports its failure texts through: recorded with the messages shown.
    FailureHook Failures()
    {
        return [this](const std::string& text) { m_prompter.m_messages.push_back(text); };
    }

    LensCamera m_camera;
    RecordingPrompter m_prompter;
    CMorvenMsgHandle m_handle;
    CAsyncSerialPort m_port;  // closed before the handle goes, as the console does
};
