// Whether the console can open a window at all, asked before Qt starts (Qt aborts without one).
#pragma once

namespace platform {

// X11 or Wayland as the environment names them, or a Qt platform that needs neither
// (offscreen, vnc, ...); a Windows session always has its desktop.
bool HasDisplay();

}  // namespace platform
