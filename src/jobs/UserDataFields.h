// What the user data page's "更新" makes of the text in each of its boxes, and the text each
// field shows; the page maps its boxes to these fields and never converts a number itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "camera/ConfigBlocks.h"

// The block fields that have a box of their own (the flags byte has check boxes).
enum class UserField {
    BaudRate,
    Parity,
    CurveNumber,
    FrameRate,
    Address,
    Mode,
    CurveValid,
    Offset1,
    Offset2,
    ManualFocus,
    ManualWhiteBalance,
    Reserved,
    DayNight,
    Brightness,
};

// The highest rate a typed box sets; a higher one that fits 16 bits leaves the field as it was.
inline constexpr unsigned kMaxTypedBaudRate = 57600;

// An empty text leaves the field as it was. Any other text is read as a decimal number (no
// number reads as 0) and the field takes its low byte; the baud rate takes its low 16 bits, and
// only when the number, taken unsigned, is at most 57600. Returns whether the field took it.
bool TakeFieldText(UserConfigBlock& fields, UserField field, std::string_view text);

// The message that refuses the text of box `name` for `field` before anything is sent: not a
// decimal number, or outside what the field's byte(s) hold (the baud rate 0 to 65535, the two
// curve offsets -128 to 127, every other field 0 to 255). nullopt for a text that fits and for
// an empty one, which leaves its field as it was.
std::optional<std::string> FieldRefusal(UserField field, std::string_view name, std::string_view text);

// The field as "%d": the two curve offsets signed, every other field unsigned.
std::string FieldText(const UserConfigBlock& fields, UserField field);
