// A page's window onto the camera: the reply ring that collects every block the shared port
// receives, the waits that find a reply in it, and every command the camera understands.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "camera/ConfigBlocks.h"
#include "camera/ControlFrames.h"
#include "camera/ReplyRing.h"
#include "camera/TransactionResult.h"
#include "serial/SerialPortObserver.h"

class IConsole;
namespace framed {
struct Command;
}

class CMorvenMsgHandle : public ISerialPortObserver {
public:
    static constexpr int kReplySize = CReplyRing::kCopySize;

    CMorvenMsgHandle() = default;

    // Points the handle at the console and its shared port and registers it there.
    void Attach(IConsole* console, CAsyncSerialPort* port);

    // --- observer -------------------------------------------------------------------
    void OnClose(CAsyncSerialPort*) override { m_portClosed = true; }
    void OnReceive(CAsyncSerialPort* port, const uint8_t* data, size_t length) override;

    // --- ring ------------------------------------------------------------------------
    void AppendReceived(const uint8_t* data, size_t length);
    int FindFrameHeader(uint8_t byte0, uint8_t byte1);
    int FindSyncByte();
    void CopyOut(uint8_t* buffer);
    void ResetRing();
    bool RingEmpty();
    // Why the last reply wait ended before its polls ran out without a reply: the shared
    // port's failure text when its line was lost, kPortClosedText when it was closed meanwhile.
    // Empty when the wait ran its course or a stop request ended it (WaitStopped()).
    const std::string& LineLoss() const { return m_lineLoss; }
    static constexpr const char* kPortClosedText = "串口已关闭";
    // The last reply wait was ended by a stop request (platform::RequestStop), as a lost line
    // ends one: at once, and without the transaction's failure text.
    bool WaitStopped() const { return m_waitStopped; }

    // --- framed transactions (FramedCommands.h) ------------------------------------------
    TransactionResult ReadDeviceConfig(DeviceConfigRecord& record);
    TransactionResult ReadUserConfig(UserConfigBlock& block);
    // The camera's answer is awaited but not examined.
    void WriteUserConfig(const UserConfigBlock& block);
    TransactionResult ReadMotorLimits();
    TransactionResult SetMotorPosition(int zoom, int focus);
    // Writes up to 16 values; `count` receives how many (the camera may announce none).
    TransactionResult ReadFocusCurve(int zoom, int16_t* values, int& count);
    // Moves the lens first: ok when the measure came, failing with no text of its own when
    // none did; the move's failure text comes either way.
    TransactionResult ReadFocusValue(int zoom, int focus, int32_t& value);
    TransactionResult WriteCurveOffset(int offset);
    TransactionResult ReadCurveOffset(int16_t& offset);
    // No text when the lost line cut the wait: the run the point belongs to says so.
    TransactionResult CalibrateCurvePoint(int zoom, int16_t& focus);

    // --- control protocols: fire and forget ----------------------------------------------
    void ZoomTele(ControlProtocol protocol);
    void ZoomWide(ControlProtocol protocol);
    void ZoomStop(ControlProtocol protocol);
    void FocusFar(ControlProtocol protocol);
    void FocusNear(ControlProtocol protocol);
    void FocusStop(ControlProtocol protocol);
    void TiltUp();
    void TiltDown();
    void PanLeft();
    void PanRight();
    void PanTiltStop();
    void SetDayMode(ControlProtocol protocol);
    void SetNightMode(ControlProtocol protocol);
    void SetAutoDayNight(ControlProtocol protocol, bool on);
    // Hitachi only: state 1 when the camera reports register value 00, 0 for another value;
    // left unchanged when nothing matching arrives.
    void ReadDayNightState(ControlProtocol protocol, int& state);
    void MirrorImage(ControlProtocol protocol, int toggle);
    void FlipImage(ControlProtocol protocol, int toggle);
    void ResetOrFreezeImage(ControlProtocol protocol, int toggle);
    void CallPreset(uint8_t preset);
    void SetPreset(uint8_t preset);
    void ClearPreset(uint8_t preset);

    // --- sensor registers ------------------------------------------------------------------
    void IspWrite16(int address, int value);
    void IspWrite8(int address, int value);
    // 1 with the first byte that arrived after the request; 0 when none came.
    int IspRead16(int address, int& value);
    int IspRead8(int address, int& value);

    // Limits of the last successful ReadMotorLimits.
    int16_t m_zoomMax = 0;
    int16_t m_zoomMin = 0;
    int16_t m_focusMax = 0;
    int16_t m_focusMin = 0;
    int m_limitsValid = 0;
    // Pelco-D address of the control commands; the control page sets it before each one.
    uint8_t m_cameraAddress = 1;

private:
    // A copied-out reply: bytes past `length` were not received and never match.
    struct Reply {
        std::array<uint8_t, kReplySize> bytes{};
        int length = 0;

        bool Begins(std::span<const uint8_t> prefix, int needed) const;
        int16_t Int16At(int offset) const;
    };
    // Length the wait needs, given the bytes stored from the header on.
    using RequiredLength = std::function<int(int stored)>;
    // The bytes the awaited reply begins with (the header included); empty takes any.
    using Prefix = std::span<const uint8_t>;

    int AwaitReply(uint8_t byte0, uint8_t byte1, int maxPolls, uint8_t* reply, const RequiredLength& required,
                   Prefix prefix = {});
    // A poll whose block the worker delivers before the next poll would end lasts until that
    // block has come, as a pump that waits for its next message does.
    void AwaitGatheredBlock();
    // Like FindFrameHeader, but a candidate whose bytes so far differ from `prefix` is dropped
    // and the search goes on behind it: a stray header, or another request's late reply,
    // never hides the reply that follows it.
    int FindCandidate(uint8_t byte0, uint8_t byte1, Prefix prefix);
    // Notes in m_lineLoss why no reply can come any more, or in m_waitStopped that none is
    // wanted any more; false while the wait goes on.
    bool WaitCut();
    // A transaction's failure, with its text unless a stop ended its wait: nothing failed then.
    TransactionResult Failure(std::string text) const;

    void Send(const uint8_t* data, size_t length);
    bool PortReady();
    // Each frame in turn, the Hitachi step wait between two.
    void SendFrames(const ControlFrames& frames);
    void SendLens(LensMotion motion, ControlProtocol protocol);
    void SendPanTilt(PanTiltMotion motion);

    // Sends the request and waits for `command`'s reply, found by `prefix`.
    Reply Transact(const framed::Command& command, std::span<const uint8_t> request, Prefix prefix, int maxPolls);
    // Sends `command` with `data` and waits for its reply; none unless all of it came.
    std::optional<Reply> Ask(const framed::Command& command, std::initializer_list<uint8_t> data = {});
    int IspRead(const uint8_t* frame, size_t size, int& value);

    IConsole* m_pConsole = nullptr;
    CAsyncSerialPort* m_pPort = nullptr;
    CReplyRing m_ring;

    // Set by OnClose, which a handler run inside a wait can cause.
    std::atomic<bool> m_portClosed{false};
    std::string m_lineLoss;
    bool m_waitStopped = false;
};

// Sum of address .. data 2 of a Pelco-D frame, modulo 256.
uint8_t PelcoChecksum(const uint8_t* frame7);
