#include "platform/FileAppend.h"

#include <windows.h>

#include "platform/FileAccess.h"
#include "platform/SystemError.h"
#include "platform/Win32Text.h"

namespace platform {
namespace {

std::string LastErrorText()
{
    std::string text;
    SystemErrorText(static_cast<int>(::GetLastError()), text);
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
    const std::string whole = (sized && before.QuadPart == 0 ? std::string(leading) : std::string()) + std::string(bytes);
    for (size_t done = 0; done < whole.size() && !failure;) {
        DWORD n = 0;
        if (!::WriteFile(h, whole.data() + done, static_cast<DWORD>(whole.size() - done), &n, nullptr) || n == 0)
            failure = AppendFailure{false, LastErrorText()};
        done += n;
    }
    if (failure && sized && ::SetFilePointerEx(h, before, nullptr, FILE_BEGIN))
        ::SetEndOfFile(h);
    if (!::CloseHandle(h) && !failure)
        failure = AppendFailure{false, LastErrorText()};
    return failure;
}

bool FileExists(const std::string& path) { return ::GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool MayWriteFile(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool MayCreateIn(const std::string& folder)
{
    const DWORD attributes = ::GetFileAttributesW(Widen(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace platform
