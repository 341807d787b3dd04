// Typed numbers checked before they go to the camera: a value its frame cannot carry is
// refused with a message naming the field and its range, and nothing is sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A decimal integer with an optional sign and blanks around it; nullopt for anything else
// (empty, letters, a number too long for 64 bits).
std::optional<int64_t> StrictDecimal(std::string_view text);

// nullopt when `text` is a decimal integer in lo..hi; otherwise the message that refuses it,
// "<field>必须是 lo 到 hi 之间的整数！".
std::optional<std::string> RangeRefusal(std::string_view field, std::string_view text, int64_t lo, int64_t hi);
