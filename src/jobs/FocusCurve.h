// The stored focus curve both curve jobs start from: a run moves the lens around one of its
// values, so a reply that does not hold that value is a failed read.
#pragma once

#include <array>
#include <cstdint>

#include "camera/TransactionResult.h"

class CMorvenMsgHandle;

using FocusCurveValues = std::array<int16_t, 16>;

// ReadFocusCurve at `zoom` into `curve` (zero where no value came); a failure after a failed
// read and after a reply without value `index`, which gets the same text.
TransactionResult ReadCurveHolding(CMorvenMsgHandle& handle, int zoom, int index, FocusCurveValues& curve);
