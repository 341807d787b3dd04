// Whether a key is still held, asked of the windowing system. X11 repeats a held key as
// release and press pairs, and Qt flags them as auto-repeat only when the press has already
// arrived as the release is read: on a busy machine a repeat then looks like a real release.
#pragma once

#include <functional>

class QKeyEvent;

namespace toolkit {

enum class KeyState { Down, Up, Unknown };

// The key of `event` as the system holds it now; Unknown where it cannot say (offscreen).
KeyState PhysicalKeyState(const QKeyEvent& event);

// Tests stand in for the system with a probe of their own; an empty one restores it.
using KeyStateProbe = std::function<KeyState(const QKeyEvent&)>;
void InstallKeyStateProbe(KeyStateProbe probe);

}  // namespace toolkit
