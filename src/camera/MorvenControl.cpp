// Control commands in the four protocols the camera speaks: Hitachi register strings,
// Pelco-D, Sony VISCA and the camera's own freeze frame.
#include <algorithm>

#include "camera/Console.h"
#include "camera/MorvenMsgHandle.h"
#include "platform/MessagePump.h"

namespace {

constexpr size_t kHitachiLength = 8;
// Between the two strings of a two-step Hitachi command.
constexpr unsigned kHitachiStepMs = 500;
constexpr int kDayNightPolls = 500;
constexpr char kDayNightQuery[] = ":RFFE700";
// The freeze frame ignores the camera's address code.
constexpr uint8_t kFreezeAddress = 0x01;

constexpr uint8_t kPresetDay = 50;
constexpr uint8_t kPresetNight = 51;
constexpr uint8_t kPresetAutoDayNight = 52;

uint8_t ViscaToggle(int toggle) { return toggle ? 0x02 : 0x03; }

}  // namespace

uint8_t PelcoChecksum(const uint8_t* frame7)
{
    uint8_t sum = 0;
    for (int i = 1; i <= 5; ++i)
        sum = static_cast<uint8_t>(sum + frame7[i]);
    return sum;
}

bool CMorvenMsgHandle::PortReady() { return m_pConsole && m_pConsole->EnsurePortOpen(); }

void CMorvenMsgHandle::SendHitachi(const char* text)
{
    Send(reinterpret_cast<const uint8_t*>(text), kHitachiLength);
}

void CMorvenMsgHandle::SendHitachiTwoStep(const char* first, const char* second)
{
    SendHitachi(first);
    PumpMessages(kHitachiStepMs);
    SendHitachi(second);
}

void CMorvenMsgHandle::SendPelco(uint8_t address, uint8_t command1, uint8_t command2, uint8_t data1, uint8_t data2)
{
    uint8_t frame[7] = {0xFF, address, command1, command2, data1, data2, 0x00};
    frame[6] = PelcoChecksum(frame);
    Send(frame, sizeof frame);
}

void CMorvenMsgHandle::SendVisca(uint8_t command, uint8_t parameter)
{
    const uint8_t frame[6] = {0x81, 0x01, 0x04, command, parameter, 0xFF};
    Send(frame, sizeof frame);
}

void CMorvenMsgHandle::SendLens(int protocol, const char* hitachi, uint8_t pelco1, uint8_t pelco2,
                                uint8_t viscaCommand, uint8_t viscaParameter)
{
    if (!PortReady())
        return;
    switch (protocol) {
    case Hitachi: SendHitachi(hitachi); break;
    case PelcoD:
    case Custom: SendPelco(m_cameraAddress, pelco1, pelco2, 0x00, 0x00); break;
    case Visca: SendVisca(viscaCommand, viscaParameter); break;
    default: break;
    }
}

void CMorvenMsgHandle::SendPanTilt(uint8_t command2, uint8_t panSpeed, uint8_t tiltSpeed)
{
    if (!PortReady())
        return;
    SendPelco(m_cameraAddress, 0x00, command2, panSpeed, tiltSpeed);
}

// --- lens --------------------------------------------------------------------------------

void CMorvenMsgHandle::ZoomTele(int protocol) { SendLens(protocol, ":WFCBB99", 0x00, 0x20, 0x07, 0x02); }
void CMorvenMsgHandle::ZoomWide(int protocol) { SendLens(protocol, ":WFCBB9B", 0x00, 0x40, 0x07, 0x03); }
void CMorvenMsgHandle::ZoomStop(int protocol) { SendLens(protocol, ":WFCBBFE", 0x00, 0x00, 0x07, 0x00); }
void CMorvenMsgHandle::FocusFar(int protocol) { SendLens(protocol, ":WFCBBAA", 0x00, 0x80, 0x08, 0x02); }
void CMorvenMsgHandle::FocusNear(int protocol) { SendLens(protocol, ":WFCBBA9", 0x01, 0x00, 0x08, 0x03); }
void CMorvenMsgHandle::FocusStop(int protocol) { SendLens(protocol, ":WFCBBFE", 0x00, 0x00, 0x08, 0x00); }

// --- pan and tilt: full speed byte on the moving axis ----------------------------------------

void CMorvenMsgHandle::TiltUp() { SendPanTilt(0x08, 0x00, 0xFF); }
void CMorvenMsgHandle::TiltDown() { SendPanTilt(0x10, 0x00, 0xFF); }
void CMorvenMsgHandle::PanLeft() { SendPanTilt(0x04, 0xFF, 0x00); }
void CMorvenMsgHandle::PanRight() { SendPanTilt(0x02, 0xFF, 0x00); }
void CMorvenMsgHandle::PanTiltStop() { SendPanTilt(0x00, 0x00, 0x00); }

// --- day and night -------------------------------------------------------------------------

void CMorvenMsgHandle::SetDayMode(int protocol)
{
    switch (protocol) {
    case Hitachi: SendHitachiTwoStep(":WFCC800", ":WFFE6C0"); break;
    case PelcoD: CallPreset(kPresetDay); break;
    case Visca: SendVisca(0x01, 0x03); break;
    default: break;
    }
}

void CMorvenMsgHandle::SetNightMode(int protocol)
{
    switch (protocol) {
    case Hitachi: SendHitachiTwoStep(":WFCC800", ":WFFE680"); break;
    case PelcoD: CallPreset(kPresetNight); break;
    case Visca: SendVisca(0x01, 0x02); break;
    default: break;
    }
}

void CMorvenMsgHandle::SetAutoDayNight(int protocol, bool on)
{
    switch (protocol) {
    case Hitachi: SendHitachi(on ? ":WFCC810" : ":WFCC800"); break;
    // The camera toggles automatic mode on the one preset.
    case PelcoD: CallPreset(kPresetAutoDayNight); break;
    case Visca: SendVisca(0x51, on ? 0x02 : 0x03); break;
    default: break;
    }
}

void CMorvenMsgHandle::ReadDayNightState(int protocol, int& state)
{
    if (protocol != Hitachi)
        return;
    ResetRing();
    SendHitachi(kDayNightQuery);
    uint8_t reply[kReplySize];
    const int length =
        AwaitReply(':', 'R', kDayNightPolls, reply, [](int) { return static_cast<int>(kHitachiLength); });
    // The camera echoes the register with its value; anything else leaves the state alone.
    if (length < static_cast<int>(kHitachiLength) || !std::equal(reply, reply + 6, kDayNightQuery))
        return;
    state = reply[6] == '0' && reply[7] == '0' ? 1 : 0;
}

// --- image ---------------------------------------------------------------------------------

void CMorvenMsgHandle::MirrorImage(int protocol, int toggle)
{
    switch (protocol) {
    case Hitachi: SendHitachiTwoStep(":WFF3001", ":WFF3101"); break;
    case Visca: SendVisca(0x61, ViscaToggle(toggle)); break;
    default: break;
    }
}

void CMorvenMsgHandle::FlipImage(int protocol, int toggle)
{
    switch (protocol) {
    case Hitachi: SendHitachiTwoStep(":WFF3001", ":WFF3100"); break;
    case Visca: SendVisca(0x66, ViscaToggle(toggle)); break;
    default: break;
    }
}

void CMorvenMsgHandle::ResetOrFreezeImage(int protocol, int toggle)
{
    switch (protocol) {
    case Hitachi: SendHitachi(":WFF3000"); break;
    case PelcoD:
    case Custom: SendPelco(kFreezeAddress, toggle ? 0x60 : 0x40, 0x00, 0x00, 0x00); break;
    default: break;
    }
}

// --- presets -------------------------------------------------------------------------------

void CMorvenMsgHandle::CallPreset(uint8_t preset) { SendPelco(m_cameraAddress, 0x00, 0x07, 0x00, preset); }
void CMorvenMsgHandle::SetPreset(uint8_t preset) { SendPelco(m_cameraAddress, 0x00, 0x03, 0x00, preset); }
void CMorvenMsgHandle::ClearPreset(uint8_t preset) { SendPelco(m_cameraAddress, 0x00, 0x05, 0x00, preset); }
