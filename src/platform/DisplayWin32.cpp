#include "platform/Display.h"

namespace platform {

bool HasDisplay() { return true; }

}  // namespace platform
