#include "platform/PortDirectory.h"

#include <windows.h>

#include "platform/Win32Text.h"

namespace platform {
namespace {

// The number of a port name such as COM3: the digits after its first three characters.
int PortNumberOf(const std::wstring& name)
{
    int value = 0;
    for (size_t i = 3; i < name.size() && name[i] >= L'0' && name[i] <= L'9' && value <= 1000; ++i)
        value = value * 10 + (name[i] - L'0');
    return value;
}

}  // namespace

PortDirectory::PortDirectory() = default;

PortDirectory::PortDirectory(std::string userKeyForTests) : m_userHive(true), m_key(std::move(userKeyForTests)) {}

std::optional<std::vector<PortEntry>> PortDirectory::Scan() const
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(m_userHive ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, Widen(m_key).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::vector<PortEntry> list;
    // Not sorted, not de-duplicated: the console lists the ports as the registry holds them.
    for (DWORD index = 0; list.size() < 256; ++index) {
        wchar_t name[256];
        DWORD nameChars = 256;
        wchar_t data[128] = {};
        DWORD dataBytes = sizeof data - sizeof(wchar_t);  // room for a terminator the value may lack
        DWORD type = 0;
        const LONG r =
            ::RegEnumValueW(key, index, name, &nameChars, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataBytes);
        if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA)
            break;
        if (type != REG_SZ)
            continue;
        std::wstring port(data, dataBytes / sizeof(wchar_t));
        port.resize(port.find(L'\0') == std::wstring::npos ? port.size() : port.find(L'\0'));
        list.push_back({PortNumberOf(port), "\\\\.\\" + Narrow(port)});
    }
    ::RegCloseKey(key);
    return list;
}

bool PortDirectory::IsPresent(int portNumber) const
{
    for (const PortEntry& e : List())
        if (e.number == portNumber)
            return true;
    return false;
}

}  // namespace platform
