// The control commands: the frames of ControlFrames on the shared port.
#include <algorithm>

#include "camera/Console.h"
#include "camera/ControlFrames.h"
#include "camera/MorvenMsgHandle.h"
#include "platform/MessagePump.h"

namespace {

// A register reply takes eight characters: six that repeat the start of the query, then two value
// digits at indexes 6 and 7.
constexpr size_t kHitachiLength = 8;
// Between the two strings of a two-step Hitachi command.
constexpr unsigned kHitachiStepMs = 500;
// Each poll pumps for 10 ms or more, so an unanswered query holds its caller for at least 5
// seconds unless a stop or a lost line ends the wait.
constexpr int kDayNightPolls = 500;

}  // namespace

// Bytes 0 and 6 stay out of the sum. With bytes 1 to 5 as 01 00 08 00 20 the result is 29 hex; 01
// 00 07 00 FF adds up to 107 hex and wraps to 07.
uint8_t PelcoChecksum(const uint8_t* frame7)
{
    uint8_t sum = 0;
    for (int i = 1; i <= 5; ++i)
        sum = static_cast<uint8_t>(sum + frame7[i]);
    return sum;
}

// False while no console is attached; the lens and pan/tilt commands then return without sending.
bool CMorvenMsgHandle::PortReady() { return m_pConsole && m_pConsole->EnsurePortOpen(); }

void CMorvenMsgHandle::SendFrames(const ControlFrames& frames)
{
    // The wait stands before the second and later frames, so a single frame goes out at once and
    // nothing follows the last. An empty list sends nothing; otherwise Send throws when no port is
    // attached.
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i > 0)
            PumpMessages(kHitachiStepMs);
        Send(frames[i].bytes.data(), frames[i].bytes.size());
    }
}

void CMorvenMsgHandle::SendLens(LensMotion motion, ControlProtocol protocol)
{
    if (PortReady())
        SendFrames(LensFrames(motion, protocol, m_cameraAddress));
}

void CMorvenMsgHandle::SendPanTilt(PanTiltMotion motion)
{
    if (PortReady())
        SendFrames(PanTiltFrames(motion, m_cameraAddress));
}

// --- lens: the commands check the port themselves ---------------------------------------------

void CMorvenMsgHandle::ZoomTele(ControlProtocol protocol) { SendLens(LensMotion::ZoomTele, protocol); }
void CMorvenMsgHandle::ZoomWide(ControlProtocol protocol) { SendLens(LensMotion::ZoomWide, protocol); }
void CMorvenMsgHandle::ZoomStop(ControlProtocol protocol) { SendLens(LensMotion::ZoomStop, protocol); }
void CMorvenMsgHandle::FocusFar(ControlProtocol protocol) { SendLens(LensMotion::FocusFar, protocol); }
void CMorvenMsgHandle::FocusNear(ControlProtocol protocol) { SendLens(LensMotion::FocusNear, protocol); }
void CMorvenMsgHandle::FocusStop(ControlProtocol protocol) { SendLens(LensMotion::FocusStop, protocol); }

void CMorvenMsgHandle::TiltUp() { SendPanTilt(PanTiltMotion::TiltUp); }
void CMorvenMsgHandle::TiltDown() { SendPanTilt(PanTiltMotion::TiltDown); }
void CMorvenMsgHandle::PanLeft() { SendPanTilt(PanTiltMotion::PanLeft); }
void CMorvenMsgHandle::PanRight() { SendPanTilt(PanTiltMotion::PanRight); }
void CMorvenMsgHandle::PanTiltStop() { SendPanTilt(PanTiltMotion::Stop); }

// --- day and night, image, presets: the page has checked the port ----------------------------

void CMorvenMsgHandle::SetDayMode(ControlProtocol protocol) { SendFrames(DayModeFrames(protocol, m_cameraAddress)); }
void CMorvenMsgHandle::SetNightMode(ControlProtocol protocol)
{
    SendFrames(NightModeFrames(protocol, m_cameraAddress));
}

void CMorvenMsgHandle::SetAutoDayNight(ControlProtocol protocol, bool on)
{
    SendFrames(AutoDayNightFrames(protocol, on, m_cameraAddress));
}

// `state` is written only after a full matching reply, so the caller must initialise it.
void CMorvenMsgHandle::ReadDayNightState(ControlProtocol protocol, int& state)
{
    const ControlFrames query = DayNightQueryFrames(protocol);
    if (query.empty())
        return;
    // Must precede the query: an earlier answer still in the ring could name the same register and
    // be taken for this one.
    ResetRing();
    SendFrames(query);
    uint8_t reply[kReplySize];
    // No prefix is given, so the first ':' 'R' found is accepted and its register is compared only
    // afterwards.
    const int length =
        AwaitReply(':', 'R', kDayNightPolls, reply, [](int) { return static_cast<int>(kHitachiLength); });
    // The camera echoes the register with its value; anything else leaves the state alone.
    const std::vector<uint8_t>& asked = query.front().bytes;
    // After a timeout fewer than eight bytes may have come, hence the length test.
    if (length < static_cast<int>(kHitachiLength) || !std::equal(reply, reply + 6, asked.begin()))
        return;
    // Both digits must be '0': "00" gives 1, while "01" or "10" gives 0.
    state = reply[6] == '0' && reply[7] == '0' ? 1 : 0;
}

void CMorvenMsgHandle::MirrorImage(ControlProtocol protocol, int toggle) { SendFrames(MirrorFrames(protocol, toggle)); }
void CMorvenMsgHandle::FlipImage(ControlProtocol protocol, int toggle) { SendFrames(FlipFrames(protocol, toggle)); }

void CMorvenMsgHandle::ResetOrFreezeImage(ControlProtocol protocol, int toggle)
{
    SendFrames(ResetOrFreezeFrames(protocol, toggle));
}

// The address is read at the call, so a later change does not affect this command.
void CMorvenMsgHandle::CallPreset(uint8_t preset)
{
    SendFrames(PresetFrames(PresetAction::Call, preset, m_cameraAddress));
}
void CMorvenMsgHandle::SetPreset(uint8_t preset)
{
    SendFrames(PresetFrames(PresetAction::Set, preset, m_cameraAddress));
}
void CMorvenMsgHandle::ClearPreset(uint8_t preset)
{
    SendFrames(PresetFrames(PresetAction::Clear, preset, m_cameraAddress));
}
