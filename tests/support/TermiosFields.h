// The kernel's termios2 fields of an open port, free of <asm/termbits.h> (which clashes with
// <termios.h>), for the tests that check what the line settings reached. Linux only.
#pragma once

#include <cstdint>

class CSerialPort;

// The fields the tests look at.
struct TermiosFields {
    uint32_t cflag = 0;
    uint32_t lflag = 0;
    uint32_t ispeed = 0;
    uint32_t ospeed = 0;
};

// The fields in force on the port's device; raises std::runtime_error when it cannot say.
TermiosFields ReadTermiosFields(const CSerialPort& port);
