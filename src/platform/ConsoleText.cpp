// A POSIX terminal decodes the locale's charset, which on these systems is UTF-8: nothing
// to convert.
#include "platform/ConsoleText.h"

namespace platform {

ConsoleWriter ConsoleOf(std::FILE*) { return {}; }

}  // namespace platform
