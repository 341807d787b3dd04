#include "platform/ConsoleText.h"

#include <io.h>
#include <windows.h>

#include <algorithm>

namespace platform {

ConsoleWriter ConsoleOf(std::FILE* stream)
{
    const int descriptor = _fileno(stream);
    if (descriptor < 0)
        return {};
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    // Only a console has a console mode: a pipe, a file and NUL do not.
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
        return {};
    return [handle](std::u16string_view text) {
        while (!text.empty()) {
            // The console takes a bounded amount a call.
            const DWORD part = static_cast<DWORD>(std::min<size_t>(text.size(), 8192));
            DWORD written = 0;
            if (!::WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.data()), part, &written, nullptr) ||
                written == 0)
                return false;
            text.remove_prefix(written);
        }
        return true;
    };
}

}  // namespace platform
