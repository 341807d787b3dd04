// Line settings from plain codes, codes outside the tables included, for the line-settings
// case tables of either back end.
#pragma once

#include "platform/LineSettings.h"

inline platform::LineSettings Line(int parity, int dataBits, int stopBits, int flow)
{
    return {.baudRate = 9600,
            .parity = static_cast<SerialParity>(parity),
            .dataBits = dataBits,
            .stopBits = static_cast<SerialStopBits>(stopBits),
            .flowControl = static_cast<SerialFlowControl>(flow)};
}
