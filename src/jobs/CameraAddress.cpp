/*
 * Parses the address digit by digit and answers 1 for unusable text, so callers get no separate
 * error.
 */
#include "jobs/CameraAddress.h"

uint8_t CameraAddressFromText(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    int value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so a long number returns before the int can overflow.
        if (value > 255)
            return 1;
    }
    return value >= 1 ? static_cast<uint8_t>(value) : 1;
}
