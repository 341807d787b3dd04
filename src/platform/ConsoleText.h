// Text for stdout and stderr. Our strings are UTF-8, and a pipe, a file or a POSIX terminal
// takes their bytes as they are. A Windows console shows bytes in its own code page (GBK on
// a Chinese PC), so there the text goes to the console as UTF-16, which reads right whatever
// its code page and font, and leaves the console's settings as the user had them.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Puts whole UTF-16 text on a console; false when the console refused it.
using ConsoleWriter = std::function<bool(std::u16string_view)>;

// The one place that tells a console from a pipe or a file: the writer of the console behind
// `stream`, or an empty one when its bytes should go as they are.
ConsoleWriter ConsoleOf(std::FILE* stream);

// Writes `utf8` to `stream` as ConsoleOf chooses; false when not all of it went out.
bool WriteText(std::FILE* stream, std::string_view utf8);
// The same with the choice made by the caller (a test has no console to hand).
bool WriteText(std::FILE* stream, std::string_view utf8, const ConsoleWriter& console);

// The UTF-16 a console gets for `utf8`: a byte that begins no character shows as U+FFFD.
std::u16string ConsoleUtf16(std::string_view utf8);

}  // namespace platform
