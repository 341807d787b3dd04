/*
 * Plays the lens end of a serial link for tests. A thread that starts with the object gathers pty
 * bytes into request frames, offers each request to the test's spoiler, otherwise builds the
 * answer from the model, then logs the request and sends the reply. The test reads log, position
 * and offset word through getters that share one mutex with this thread. LensLine joins such a
 * camera to a port and a message handle.
 */
#include "LensCamera.h"

#include "platform/SerialDevice.h"

namespace {

constexpr uint8_t kHead0 = 0x5A;
constexpr uint8_t kHead1 = 0xA5;
constexpr uint8_t kCommandSet = 0x08;

void PutWord(Bytes& out, int value)
{
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// `len` counts command set, code and payload, so 0x0A goes with eight payload bytes and a reply of
// 4 + 10 bytes.
Bytes Frame(uint8_t len, uint8_t code, const Bytes& payload)
{
    Bytes frame = {kHead0, kHead1, 0x00, len, kCommandSet, code};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

}  // namespace

int LensRequest::Word(size_t at) const
{
    // A payload too short for the word reads as 0. The cast restores the sign: FF 38 gives -200.
    if (payload.size() < at + 2)
        return 0;
    return static_cast<int16_t>((payload[at] << 8) | payload[at + 1]);
}

LensCamera::LensCamera() : m_thread([this] { Serve(); }) {}

LensCamera::~LensCamera()
{
    // Without the flag Serve would never return and the join would hang; the join keeps the thread
    // from outliving the members it uses.
    m_stop = true;
    m_thread.join();
}

Bytes LensCamera::WrongCode(uint8_t code, uint8_t len)
{
    Bytes frame = Frame(len, static_cast<uint8_t>(code ^ 0x40), {});
    frame.resize(4 + len, 0x00);
    return frame;
}

std::vector<LensRequest> LensCamera::Requests()
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<LensRequest> LensCamera::Requests(uint8_t code)
{
    std::vector<LensRequest> matching;
    // Filters a copy taken under the lock. Holding m_mutex here would deadlock, since the inner
    // call locks it again.
    for (const LensRequest& request : Requests())
        if (request.code == code)
            matching.push_back(request);
    return matching;
}

uint16_t LensCamera::OffsetWord()
{
    std::lock_guard lock(m_mutex);
    return m_model.offsetWord;
}

std::pair<int, int> LensCamera::Position()
{
    std::lock_guard lock(m_mutex);
    return {m_zoom, m_focus};
}

void LensCamera::Serve()
{
    // Requests arrive whole or in pieces: collect bytes until 5 + LEN of them form a frame.
    Bytes pending;
    while (!m_stop) {
        const Bytes got = m_pty.Receive(1, 20);
        pending.insert(pending.end(), got.begin(), got.end());
        while (!pending.empty() && pending[0] != kHead0)
            pending.erase(pending.begin());
        if (pending.size() < 4)
            continue;
        const size_t total = 5 + pending[3];
        if (pending.size() < total)
            continue;
        LensRequest request;
        // LEN covers command set and code, so the payload is LEN - 2 bytes; the request's last
        // byte lies outside LEN and is dropped. Below 2, code stays 0 and the payload empty.
        if (pending[3] >= 2) {
            request.code = pending[5];
            request.payload.assign(pending.begin() + 6, pending.begin() + static_cast<long>(total) - 1);
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(total));

        std::optional<Bytes> spoiled;
        // Called without the mutex, so a spoiler may use the getters. A spoiled request skips
        // Answer and leaves the lens state unchanged.
        if (m_spoiler)
            spoiled = m_spoiler(request);
        const Bytes reply = spoiled ? *spoiled : Answer(request);
        {
            // Logged before the reply goes out, so a test holding the reply also finds its
            // request.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        if (!reply.empty())
            m_pty.Send(reply);
    }
}

Bytes LensCamera::Answer(const LensRequest& request)
{
    std::lock_guard lock(m_mutex);
    switch (request.code) {
    case 0x07: {
        Bytes payload;
        for (int value : {m_model.zoomMax, m_model.zoomMin, m_model.focusMax, m_model.focusMin})
            PutWord(payload, value);
        return Frame(0x0A, 0x07, payload);
    }
    case 0x01:
        m_zoom = request.Word(0);
        m_focus = request.Word(2);
        return Frame(0x03, 0x01, {0x00});
    case 0x09: {
        const int count = m_model.curveCount(request.Word(0));
        Bytes payload;
        PutWord(payload, count);
        for (int k = 0; k < count; ++k)
            PutWord(payload, m_model.curve(request.Word(0), k));
        // Ten values fill the 22 bytes exactly (2 + 20); max keeps a longer payload from being
        // cut.
        payload.resize(std::max<size_t>(payload.size(), 0x18 - 2), 0x00);
        return Frame(0x18, 0x09, payload);
    }
    case 0x02: {
        const int32_t measure = m_model.measure(m_zoom, m_focus);
        Bytes payload(4, 0x00);
        PutWord(payload, static_cast<int>(static_cast<uint32_t>(measure) >> 16));
        PutWord(payload, static_cast<int>(static_cast<uint32_t>(measure) & 0xFFFF));
        payload.resize(0x16 - 2, 0x00);
        return Frame(0x16, 0x00, payload);
    }
    case 0x00: {
        m_zoom = request.Word(0);
        m_focus = m_model.calibrate(m_zoom);
        Bytes payload;
        PutWord(payload, m_zoom);
        PutWord(payload, m_focus);
        payload.resize(0x16 - 2, 0x00);
        return Frame(0x16, 0x00, payload);
    }
    case 0x03: {
        Bytes payload;
        PutWord(payload, m_model.offsetWord);
        return Frame(0x03, 0x03, payload);
    }
    // Word returns a signed number; the cast gives back the sent bits, so FFFE passes through -2
    // unharmed.
    case 0x04: m_model.offsetWord = static_cast<uint16_t>(request.Word(0)); return Frame(0x03, 0x04, {0x00});
    default: return {};
    }
}

LensLine::LensLine()
{
    m_handle.Attach(nullptr, &m_port);
    m_port.OpenDevice(m_camera.SlavePath(), platform::LineSettings{});
}

LensLine::~LensLine() { m_port.Close(); }
