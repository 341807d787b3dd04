// The stored focus curve both curve jobs start from: a run moves the lens around one of its
// values, so a reply that does not hold that value is a failed read.
#pragma once

#include <array>
#include <cstdint>

class CMorvenMsgHandle;

using FocusCurveValues = std::array<int16_t, 16>;

// ReadFocusCurve at `zoom` into `curve` (zero where no value came); false after a failed read
// (its message shown) and after a reply without value `index`, which gets the same message.
bool ReadCurveHolding(CMorvenMsgHandle& handle, int zoom, int index, FocusCurveValues& curve);
