// The port panel's five settings and their section "端口配置信息" of MorvenConsole.ini: read at
// start-up (creating the file when there is none) and stored each time the port is opened.
#pragma once

#include "platform/LineSettings.h"

struct PortSettings {
    int portNumber = 0;
    // The panel offers none and even parity, and no flow control: the file keeps none.
    platform::LineSettings line{};

    friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

// Without a file, writes a fresh one with every section's defaults and returns the defaults;
// otherwise reads the five keys in order, writing each refused value's fallback back at once.
PortSettings LoadPortSettings();

// A port number outside 0..256 is stored as "COM0"; a rate, data bit count, parity or stop
// bit code the panel does not offer is stored as its default text.
void SavePortSettings(const PortSettings& settings);
