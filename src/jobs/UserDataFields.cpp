/*
 * Turns the text of a user data box into a block field and back, and words the refusal of text
 * that does not fit. Storing truncates instead of refusing, so a caller that wants out-of-range
 * text reported must ask for the refusal before it stores. The baud rate and the two signed
 * offsets are handled by name; the other fields share one lookup of unsigned bytes.
 */
#include "jobs/UserDataFields.h"

#include <cstdint>
#include <stdexcept>

#include "jobs/FieldCheck.h"
#include "settings/SettingsRules.h"

namespace {

// The one-byte fields that are shown unsigned; Block is UserConfigBlock, const or not.
template <class Block>
auto& ByteField(Block& f, UserField field)
{
    switch (field) {
    case UserField::Parity: return f.parity;
    case UserField::CurveNumber: return f.curveNumber;
    case UserField::FrameRate: return f.frameRate;
    case UserField::Address: return f.address;
    case UserField::Mode: return f.mode;
    case UserField::CurveValid: return f.curveValid;
    case UserField::ManualFocus: return f.manualFocus;
    case UserField::ManualWhiteBalance: return f.manualWhiteBalance;
    case UserField::Reserved: return f.reserved;
    case UserField::DayNight: return f.dayNight;
    case UserField::Brightness: return f.brightness;
    case UserField::BaudRate:
    case UserField::Offset1:
    case UserField::Offset2: break;
    }
    // Reached only for the baud rate and the offsets, which the callers' own switches take out
    // before their default branch.
    throw std::logic_error("not a plain byte field");
}

}  // namespace

bool TakeFieldText(UserConfigBlock& fields, UserField field, std::string_view text)
{
    if (text.empty())
        return false;
    const int number = ParseProfileNumber(text);
    // Keeps the low eight bits of any number: 300 (0x12C) becomes 44, and -1 becomes 255.
    const auto lowByte = static_cast<uint8_t>(number & 0xFF);
    switch (field) {
    case UserField::BaudRate:
        // The cast makes a negative number huge, so -1 fails the same comparison as 57601.
        if (static_cast<unsigned>(number) > kMaxTypedBaudRate)
            return false;
        fields.baudRate = static_cast<uint16_t>(number);
        return true;
    // The byte is reinterpreted as signed: a typed 200 is 0xC8 and is stored as -56.
    case UserField::Offset1: fields.offset1 = static_cast<int8_t>(lowByte); return true;
    case UserField::Offset2: fields.offset2 = static_cast<int8_t>(lowByte); return true;
    default: ByteField(fields, field) = lowByte; return true;
    }
}

std::optional<std::string> FieldRefusal(UserField field, std::string_view name, std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    switch (field) {
    // A rate above 57600 still fits the block's 16 bits: it is sent as the field held it.
    case UserField::BaudRate: return RangeRefusal(name, text, 0, UINT16_MAX);
    case UserField::Offset1:
    case UserField::Offset2: return RangeRefusal(name, text, INT8_MIN, INT8_MAX);
    default: return RangeRefusal(name, text, 0, UINT8_MAX);
    }
}

std::string FieldText(const UserConfigBlock& fields, UserField field)
{
    switch (field) {
    case UserField::BaudRate: return std::to_string(fields.baudRate);
    case UserField::Offset1: return std::to_string(fields.offset1);
    case UserField::Offset2: return std::to_string(fields.offset2);
    default: return std::to_string(ByteField(fields, field));
    }
}
