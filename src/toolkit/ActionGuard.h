// The action guard: every handler the toolkit calls runs inside it, so a failure raised by
// an action ends that action with a message box instead of crossing a Qt frame.
#pragma once

#include <functional>

namespace toolkit {

// Runs `action`. A CRuntimeException shows its ExceptionText (the serial layer's fixed write
// failures in Chinese), any other std::exception its what(), in an OK message box through the
// installed prompter; nothing escapes.
void RunGuarded(const std::function<void()>& action) noexcept;

}  // namespace toolkit
