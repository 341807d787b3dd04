/*
 * Appends run under the file's exclusive lock and remember the size found at the start, so a
 * failed write can be undone. A separate probe opens the file for appending beforehand but writes
 * nothing. Both report failures as the system's text for a Win32 error code.
 */
#include "platform/FileAppend.h"

#include <windows.h>

#include "platform/FileAccess.h"
#include "platform/SystemError.h"
#include "platform/Win32Text.h"

namespace platform {
namespace {

// The default argument is read at the call, before the string work here can change the thread's
// last error.
std::string LastErrorText(DWORD error = ::GetLastError())
{
    std::string text;
    SystemErrorText(static_cast<int>(error), text);
    return text;
}

}  // namespace

std::optional<AppendFailure> AppendWhole(const std::string& path, std::string_view bytes, std::string_view leading)
{
    const CFileLock lock(path, CFileLock::Mode::Exclusive);
    // Written at the end; the write access lets a failed write be cut back.
    const HANDLE h = ::CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_DATA,
                                   FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return AppendFailure{true, LastErrorText()};
    LARGE_INTEGER before{};
    const bool sized = ::GetFileSizeEx(h, &before);
    std::optional<AppendFailure> failure;
    ::SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_END);
    // One buffer for both parts: a 3-byte `leading` and a 10-byte record go out as 13 bytes. When
    // the size is unknown, `leading` is left out.
    const std::string whole =
        (sized && before.QuadPart == 0 ? std::string(leading) : std::string()) + std::string(bytes);
    for (size_t done = 0; done < whole.size() && !failure;) {
        DWORD n = 0;
        // Zero bytes written counts as a failure, or the loop would never end.
        if (!::WriteFile(h, whole.data() + done, static_cast<DWORD>(whole.size() - done), &n, nullptr) || n == 0)
            failure = AppendFailure{false, LastErrorText()};
        done += n;
    }
    // If 30 of 50 bytes reached a 100-byte file, it ends at 100 again.
    if (failure && sized && ::SetFilePointerEx(h, before, nullptr, FILE_BEGIN))
        ::SetEndOfFile(h);
    // A failed close is reported only when no write failed, so the first reason is kept.
    if (!::CloseHandle(h) && !failure)
        failure = AppendFailure{false, LastErrorText()};
    return failure;
}

bool FileExists(const std::string& path)
{
    return ::GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> WriteRefusal(const std::string& path, bool regularOnly)
{
    const HANDLE h = ::CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A missing folder gives a different code and is refused here, with no attempt to create.
        if (error != ERROR_FILE_NOT_FOUND)
            return LastErrorText(error);
        // Only creating the file tells whether it can be created; the one made here goes on close.
        const HANDLE created = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // Another process may create the file between the two opens; that counts as no refusal.
        if (created == INVALID_HANDLE_VALUE)
            return ::GetLastError() == ERROR_FILE_EXISTS ? std::nullopt : std::optional<std::string>(LastErrorText());
        ::CloseHandle(created);
        return std::nullopt;
    }
    std::optional<std::string> refusal;
    if (regularOnly && ::GetFileType(h) != FILE_TYPE_DISK)
        refusal = LastErrorText(ERROR_INVALID_FUNCTION);
    ::CloseHandle(h);
    return refusal;
}

}  // namespace platform
