// libFuzzer target: every framed transaction and sensor register read of the message handle
// against any reply stream, delivered in pieces of any size. The first byte picks the
// operation, the second the piece size; the rest is what the camera answers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzLine.h"
#include "camera/ConfigBlocks.h"
#include "serial/RuntimeException.h"

namespace {

void Run(CMorvenMsgHandle& handle, uint8_t operation)
{
    switch (operation % 12) {
    case 0: {
        DeviceConfigRecord record;
        (void)handle.ReadDeviceConfig(record);
        break;
    }
    case 1: {
        UserConfigBlock block;
        (void)handle.ReadUserConfig(block);
        break;
    }
    case 2: handle.WriteUserConfig(UserConfigBlock{}); break;
    case 3: (void)handle.ReadMotorLimits(); break;
    case 4: (void)handle.SetMotorPosition(900, -20); break;
    case 5: {
        std::array<int16_t, 16> values{};
        int count = -1;
        if (handle.ReadFocusCurve(900, values.data(), count) && (count < 0 || count > 16))
            std::abort();
        break;
    }
    case 6: {
        int32_t value = 0;
        (void)handle.ReadFocusValue(900, 3, value);
        break;
    }
    case 7: (void)handle.WriteCurveOffset(0xFE03); break;
    case 8: {
        int16_t offset = 0;
        (void)handle.ReadCurveOffset(offset);
        break;
    }
    case 9: {
        int16_t focus = 0;
        (void)handle.CalibrateCurvePoint(500, focus);
        break;
    }
    case 10: {
        int value = 0;
        handle.IspRead16(0x3012, value);
        break;
    }
    default: {
        int value = 0;
        handle.IspRead8(0x3012, value);
        if (value < 0 || value > 0xFF)
            std::abort();
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    FuzzLine& line = FuzzLine::Instance();
    line.Open();
    line.TakeSent();
    // The reply follows the request's first byte, as a camera's would.
    line.Deliver(data + 2, size - 2, 1 + data[1] % 64, 1);
    try {
        Run(line.Handle(), data[0]);
    } catch (const CRuntimeException&) {
        // A refused write is an outcome like any other.
    }
    line.Deliver(nullptr, 0, 1);  // the input is gone after this call
    line.TakeMessages();
    return 0;
}
