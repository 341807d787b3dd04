#include "settings/UserSettings.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsRules.h"

#include <string>

namespace {

struct FlagKey {
    std::string_view key;
    uint8_t mask;
};

constexpr FlagKey kFlagKeys[] = {
    {ini::kCvbsEnable, 0x01},
    {ini::kHdmiEnable, 0x02},
    {ini::kLongRangeFocusEnable, 0x04},
    {ini::kOffsetCalibrationEnable, 0x08},
};

constexpr uint16_t kDefaultBaudRate = 9600;

// The far/near offset calibration key is not part of it: its own check writes it.
constexpr CSettingsSection::KeyText kUserDefaultSet[] = {
    {ini::kUserBaudRate, "9600"},
    {ini::kUserParity, ini::kParityNone},
    {ini::kCurveNumber, "5"},
    {ini::kFrameRate, ini::kFrameRate30},
    {ini::kAddress, "1"},
    {ini::kCameraMode, ini::kMode720P30},
    {ini::kCurveValid, ini::kCurveInvalid},
    {ini::kCurveOffset, "0"},
    {ini::kManualFocus, ini::kNo},
    {ini::kManualWhiteBalance, ini::kNo},
    {ini::kReserved, "0"},
    {ini::kCvbsEnable, ini::kNo},
    {ini::kHdmiEnable, ini::kNo},
    {ini::kLongRangeFocusEnable, ini::kNo},
    {ini::kDayNightMode, ini::kDay},
    {ini::kBrightness, "2"},
};

// 115200 does not fit the block's 16-bit rate, so this section offers one rate fewer.
std::optional<uint16_t> UserBaudRateFromText(std::string_view text)
{
    for (uint16_t rate : {2400, 4800, 9600, 19200, 38400, 57600}) {
        if (text == std::to_string(rate))
            return rate;
    }
    return std::nullopt;
}

std::optional<uint8_t> YesNoByte(std::string_view text)
{
    return FindText<uint8_t>(text, {{ini::kNo, 0}, {ini::kYes, 1}});
}

std::optional<bool> FlagFromText(std::string_view text)
{
    return FindText<bool>(text, {{ini::kNo, false}, {ini::kYes, true}});
}

}  // namespace

UserConfigBlock ReadUserDefaults(const UserConfigBlock& fields)
{
    using namespace ini;
    const CSettingsSection user(SettingsFilePath(), kUserSection);
    UserConfigBlock f = fields;

    if (const std::optional<uint16_t> rate = UserBaudRateFromText(user.Read(kUserBaudRate))) {
        f.baudRate = *rate;
    } else {
        f.baudRate = kDefaultBaudRate;
        user.Write(kUserDefaultSet);
    }

    const auto parity = [](std::string_view t) { return FindText<uint8_t>(t, {{kParityNone, 0}, {kParityEven, 1}}); };
    const auto oneToEight = [](std::string_view t) { return LowByteInRange(t, 1, 8); };
    const auto frameRate = [](std::string_view t) {
        return FindText<uint8_t>(t, {{kFrameRate30, 2}, {kFrameRate25, 0}});
    };
    const auto mode = [](std::string_view t) { return FindText<uint8_t>(t, {{kMode720P30, 14}}); };
    const auto curveValid = [](std::string_view t) {
        return FindText<uint8_t>(t, {{kCurveInvalid, 0}, {kCurveValidText, 1}});
    };
    const auto dayNight = [](std::string_view t) { return FindText<uint8_t>(t, {{kDay, 1}, {kNight, 2}, {kAuto, 0}}); };
    const auto brightness = [](std::string_view t) { return LowByteInRange(t, 0, 5); };

    f.parity = user.ReadOr<uint8_t>(kUserParity, {}, parity, 0, kParityNone);
    f.curveNumber = user.ReadOr<uint8_t>(kCurveNumber, "0", oneToEight, 5, "5");
    f.frameRate = user.ReadOr<uint8_t>(kFrameRate, {}, frameRate, 2, kFrameRate30);
    f.address = user.ReadOr<uint8_t>(kAddress, "0", oneToEight, 1, "1");
    f.mode = user.ReadOr<uint8_t>(kCameraMode, {}, mode, 14, kMode720P30);
    f.curveValid = user.ReadOr<uint8_t>(kCurveValid, {}, curveValid, 0, kCurveInvalid);
    const auto [first, second] =
        user.ReadOr<std::pair<int8_t, int8_t>>(kCurveOffset, "100", CurveOffsetsFromText, {0, 0}, "0");
    f.offset1 = first;
    f.offset2 = second;
    f.manualFocus = user.ReadOr<uint8_t>(kManualFocus, {}, YesNoByte, 0, kNo);
    f.manualWhiteBalance = user.ReadOr<uint8_t>(kManualWhiteBalance, {}, YesNoByte, 0, kNo);
    f.reserved = static_cast<uint8_t>(ParseProfileNumber(user.Read(kReserved, "0")));
    for (const FlagKey& flag : kFlagKeys) {
        if (user.ReadOr<bool>(flag.key, {}, FlagFromText, false, kNo))
            f.flags = static_cast<uint8_t>(f.flags | flag.mask);
        else
            f.flags = static_cast<uint8_t>(f.flags & ~flag.mask);
    }
    f.dayNight = user.ReadOr<uint8_t>(kDayNightMode, {}, dayNight, 1, kDay);
    f.brightness = user.ReadOr<uint8_t>(kBrightness, "10", brightness, 2, "2");
    return f;
}

void StoreUserUpdate(const UserConfigBlock& fields)
{
    const CSettingsSection user(SettingsFilePath(), ini::kUserSection);
    // For any other curve number the stored one stays as it is.
    if (fields.curveNumber == 1 || fields.curveNumber == 5) {
        const std::string text = std::to_string(fields.curveNumber);
        if (user.Read(ini::kCurveNumber) != text)
            user.Write(ini::kCurveNumber, text);
    }
    for (const FlagKey& flag : kFlagKeys) {
        const std::string_view text = (fields.flags & flag.mask) != 0 ? ini::kYes : ini::kNo;
        // A missing key reads as empty, which differs from both texts, so it is written. An
        // unchanged key costs no write and keeps the cached file for the next read.
        if (user.Read(flag.key) != text)
            user.Write(flag.key, text);
    }
}
