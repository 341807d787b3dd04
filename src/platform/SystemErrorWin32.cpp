#include "platform/SystemError.h"

#include <windows.h>

#include "platform/Win32Text.h"

namespace platform {

// A port held by another program fails CreateFile with one of two codes; the device layer
// reports both as this one.
const int kErrorBusy = ERROR_SHARING_VIOLATION;
const int kErrorNotSerial = ERROR_INVALID_FUNCTION;
const int kErrorAccessDenied = ERROR_ACCESS_DENIED;
const int kErrorGone = ERROR_DEVICE_REMOVED;
const int kErrorWouldBlock = ERROR_IO_INCOMPLETE;

bool SystemErrorText(int code, std::string& text)
{
    text.clear();
    wchar_t* message = nullptr;
    // Inserts left as they are: a system text with %1 and no arguments would read garbage.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), LANG_SYSTEM_DEFAULT, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length == 0)
        return false;
    // The system's texts end in a line break, which a message box line does not want.
    DWORD kept = length;
    while (kept > 0 && (message[kept - 1] == L'\r' || message[kept - 1] == L'\n'))
        --kept;
    text = Narrow(std::wstring_view(message, kept));
    ::LocalFree(message);
    return true;
}

}  // namespace platform
