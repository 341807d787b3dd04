// The camera address as the control page's edit box gives it, shared with morvenctl's
// --address: leading blanks, then the digits up to the first other character.
#pragma once

#include <cstdint>
#include <string_view>

// Anything that is not a number in 1..255 (no digits, 0, too large, a sign) becomes 1.
uint8_t CameraAddressFromText(std::string_view text);
