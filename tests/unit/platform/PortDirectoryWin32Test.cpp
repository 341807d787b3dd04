// The Windows port list: the SERIALCOMM values as the registry holds them.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "platform/PortDirectory.h"

namespace {

// A key of our own under the current user's hive, laid out as SERIALCOMM.
class SerialCommKey : public testing::Test {
protected:
    void SetUp() override
    {
        m_key = "Software\\MorvenTests\\SERIALCOMM-" + std::to_string(GetCurrentProcessId());
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_handle,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(m_handle);
        RegDeleteKeyA(HKEY_CURRENT_USER, m_key.c_str());
    }
    void Add(const wchar_t* name, const std::wstring& port)
    {
        ASSERT_EQ(RegSetValueExW(m_handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                                 static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    std::string m_key;
    HKEY m_handle = nullptr;
};

// Names in alphabetical order as well as in the order written, so either enumeration order
// a registry keeps gives the same list.
TEST_F(SerialCommKey, RegistryOrderUnsortedWithDuplicatesAndNumbersFromTheName)
{
    Add(L"\\Device\\A", L"COM12");
    Add(L"\\Device\\B", L"COM3");
    Add(L"\\Device\\C", L"COM3");
    Add(L"\\Device\\D", L"XYZ");
    const DWORD binary = 5;
    ASSERT_EQ(
        RegSetValueExA(m_handle, "\\Device\\E", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&binary), sizeof binary),
        ERROR_SUCCESS);

    const std::vector<platform::PortEntry> list = platform::PortDirectory(m_key).List();
    ASSERT_EQ(list.size(), 4u);
    const int numbers[] = {12, 3, 3, 0};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].number, numbers[i]) << i;
    EXPECT_EQ(list[0].device, "\\\\.\\COM12");
    EXPECT_EQ(platform::PortDirectory(m_key).DeviceFor(3), "\\\\.\\COM3");
    EXPECT_EQ(platform::PortDirectory(m_key).DeviceFor(4), std::nullopt);
    EXPECT_TRUE(platform::PortDirectory(m_key).IsPresent(12));
    EXPECT_FALSE(platform::PortDirectory(m_key).IsPresent(4));
}

// Unknown rather than absent: the console says so instead of showing an empty list.
TEST(SerialCommMissing, NoKeyGivesNoScanAndNoPorts)
{
    const platform::PortDirectory missing("Software\\MorvenTests\\NoSuchKey");
    EXPECT_FALSE(missing.Scan().has_value());
    EXPECT_TRUE(missing.List().empty());
    EXPECT_FALSE(missing.IsPresent(3));
}

}  // namespace
