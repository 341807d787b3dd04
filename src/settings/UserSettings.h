// The user data page's stored defaults, section "机芯用户参数" of MorvenConsole.ini: what
// "缺省值" fills the page with (repairing the section as it reads) and what "更新" keeps.
#pragma once

#include "camera/ConfigBlocks.h"

// Every field of fields from the section, except bits 4-7 of the flags byte, which keep their
// value. A refused baud rate rewrites the section's whole default set before reading goes on.
UserConfigBlock ReadUserDefaults(const UserConfigBlock& fields);

// Stores the curve number (only 1 and 5) and the four flag bits, each only when its stored
// text differs; no other key is written.
void StoreUserUpdate(const UserConfigBlock& fields);
