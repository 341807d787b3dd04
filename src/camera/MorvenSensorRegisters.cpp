// Image-sensor register access through the camera, in the sensor's 16-bit or 8-bit
// address form. Writes are never answered; a read's answer is the bare register byte.
#include "camera/MorvenMsgHandle.h"
#include "platform/MessagePump.h"

namespace {

constexpr uint8_t kSensor16 = 0x30;
constexpr uint8_t kSensor8 = 0x32;
constexpr int kReadPolls = 500;

uint8_t Byte(int value, int shift) { return static_cast<uint8_t>((value >> shift) & 0xFF); }

}  // namespace

void CMorvenMsgHandle::IspWrite16(int address, int value)
{
    const uint8_t frame[] = {
        0x5A, 0xA5, 0x00, 0x06, 0x00, 0x00, kSensor16, Byte(address, 8), Byte(address, 0), Byte(value, 0), 0xFF};
    Send(frame, sizeof frame);
    PumpMessages(50);
}

void CMorvenMsgHandle::IspWrite8(int address, int value)
{
    // The zero byte keeps the frame as long as the 16-bit form.
    // clang-format off
    const uint8_t frame[] = {0x5A, 0xA5, 0x00, 0x06, 0x00, 0x00, kSensor8,
                             Byte(address, 0), Byte(value, 0), 0x00, 0xFF};
    // clang-format on
    Send(frame, sizeof frame);
    PumpMessages(50);
}

int CMorvenMsgHandle::IspRead16(int address, int& value)
{
    const uint8_t frame[] = {0x5A, 0xA5, 0x00, 0x05, 0x00, 0x01, kSensor16, Byte(address, 8), Byte(address, 0), 0xFF};
    return IspRead(frame, sizeof frame, value);
}

int CMorvenMsgHandle::IspRead8(int address, int& value)
{
    const uint8_t frame[] = {0x5A, 0xA5, 0x00, 0x05, 0x00, 0x01, kSensor8, Byte(address, 0), 0x00, 0xFF};
    return IspRead(frame, sizeof frame, value);
}

int CMorvenMsgHandle::IspRead(const uint8_t* frame, size_t size, int& value)
{
    ResetRing();
    m_lineLoss.clear();
    m_waitStopped = false;
    m_portClosed = false;
    Send(frame, size);
    PumpMessages(50);
    // A lost line or a stop ends the wait at once; a byte delivered before the loss counts.
    for (int poll = 0; poll < kReadPolls; ++poll) {
        PumpMessages(10);
        if (!RingEmpty() || WaitCut())
            break;
    }
    uint8_t reply[kReplySize];
    // Without an answer there is no value to report, not even a stale one.
    if (m_ring.CopyOut(reply) == 0)
        return 0;
    value = reply[0];
    return 1;
}
