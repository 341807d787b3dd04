#include "platform/FileAccess.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/Win32Text.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file a link leads to, so a replacement keeps the link; the path itself otherwise.
std::wstring ResolvedTarget(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    const HANDLE h = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = ::GetFinalPathNameByHandleW(h, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    ::CloseHandle(h);
    return n > 0 && n < MAX_PATH * 4 ? std::wstring(buffer, n) : path;
}

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1);
}

bool WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        if (!::WriteFile(file, bytes.data(), chunk, &n, nullptr) || n == 0)
            return false;
        bytes.remove_prefix(n);
    }
    return true;
}

// The copies of writers that were killed before their rename: `.NAME.tmp-PID-N` of a process
// that is gone. Called with the folder locked, so a live writer's copy is never taken for one.
void RemoveStaleCopies(const std::wstring& prefix, const std::wstring& base)
{
    const std::wstring stem = L"." + base + L".tmp-";
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((prefix + stem + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring rest = std::wstring(found.cFileName).substr(std::min(stem.size(), wcslen(found.cFileName)));
        const size_t dash = rest.find(L'-');
        if (dash == 0 || dash == std::wstring::npos || dash > 9 ||
            rest.find_first_not_of(L"0123456789-") != std::wstring::npos)
            continue;
        const DWORD pid = static_cast<DWORD>(std::stoul(rest.substr(0, dash)));
        if (pid == ::GetCurrentProcessId())
            continue;
        if (const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
            ::CloseHandle(process);
            continue;
        }
        if (::GetLastError() == ERROR_INVALID_PARAMETER)  // no such process
            ::DeleteFileW((prefix + found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

enum class RenameResult { Done, FolderRefused, Failed };

// A full copy beside the target, flushed, then put in its place: ReplaceFileW keeps the old
// file's attributes and security, as the POSIX rename keeps its mode.
RenameResult ReplaceByRename(const std::wstring& target, std::string_view bytes, bool exists)
{
    const std::wstring prefix = FolderOf(target) == L"." ? std::wstring() : FolderOf(target);
    const std::wstring base = target.substr(prefix.size());
    RemoveStaleCopies(prefix, base);
    static std::atomic<unsigned> counter{0};
    std::wstring temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = prefix + L"." + base + L".tmp-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(counter++);
        h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
            return RenameResult::FolderRefused;
        if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return RenameResult::Failed;
    }
    if (h == INVALID_HANDLE_VALUE)
        return RenameResult::Failed;
    bool ok = WriteAll(h, bytes) && ::FlushFileBuffers(h);
    ok = ::CloseHandle(h) && ok;
    ok = ok && (exists ? ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                        nullptr)
                       : ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH));
    if (!ok) {
        ::DeleteFileW(temp.c_str());
        return RenameResult::Failed;
    }
    return RenameResult::Done;
}

// The room for the new content is reserved first, so a full disk fails before a byte of the
// old content changes; then one overwrite from the start, the old tail cut, flushed.
bool OverwriteInPlace(const std::wstring& target, std::string_view bytes)
{
    const HANDLE h = ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    LARGE_INTEGER wanted{};
    wanted.QuadPart = static_cast<LONGLONG>(bytes.size());
    bool ok = ::GetFileSizeEx(h, &size);
    if (ok && wanted.QuadPart > size.QuadPart)
        ok = ::SetFilePointerEx(h, wanted, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
    ok = ok && ::SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_BEGIN) && WriteAll(h, bytes) && ::SetEndOfFile(h) &&
         ::FlushFileBuffers(h);
    return ::CloseHandle(h) && ok;
}

}  // namespace

ReadResult ReadFileBytes(const std::string& path, std::string& bytes)
{
    const HANDLE h = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? ReadResult::Missing : ReadResult::Failed;
    }
    // A pipe or device under the settings name must not block or flood us.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return ReadResult::Failed;
    }
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
            ::CloseHandle(h);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::CloseHandle(h);
    return ReadResult::Read;
}

// A folder cannot be range-locked on Windows and a lock on the file would not follow its
// replacement, so the lock is a named mutex per folder: readers too take it whole, which is
// stricter than a shared lock and costs nothing at the settings file's rate.
CFileLock::CFileLock(const std::string& path, Mode)
{
    std::wstring folder = FolderOf(ResolvedTarget(Widen(path)));
    wchar_t full[MAX_PATH * 4];
    const DWORD n = ::GetFullPathNameW(folder.c_str(), MAX_PATH * 4, full, nullptr);
    if (n > 0 && n < MAX_PATH * 4)
        folder.assign(full, n);
    std::wstring name = L"Global\\MorvenProfileLock-";
    for (wchar_t c : folder)
        name += c == L'\\' ? L'/' : static_cast<wchar_t>(::towupper(c));
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex)
        return;
    const DWORD waited = ::WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        ::CloseHandle(mutex);
        return;
    }
    m_handle = reinterpret_cast<std::intptr_t>(mutex);
}

CFileLock::~CFileLock()
{
    if (m_handle == kNoHandle)
        return;
    const HANDLE mutex = reinterpret_cast<HANDLE>(m_handle);
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes)
{
    const std::wstring target = ResolvedTarget(Widen(path));
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ReplaceByRename(target, bytes, false) == RenameResult::Done;
    // A file its owner made read-only stays as it is, whatever the folder would allow.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE))
        return false;
    switch (ReplaceByRename(target, bytes, true)) {
    case RenameResult::Done: return true;
    case RenameResult::FolderRefused: return OverwriteInPlace(target, bytes);
    case RenameResult::Failed: break;
    }
    return false;
}

}  // namespace platform
