/*
 * Checks how CRuntimeException hands out its text, either fixed or looked up from a system error
 * code, and how CThread uses it to refuse a second Start. GetErrorMessage fills a caller's buffer
 * and ExceptionText returns a string.
 */
#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#endif
#include <gtest/gtest.h>
#include <string>

#include "serial/AsyncSerialPort.h"
#include "serial/RuntimeException.h"

TEST(RuntimeException, FixedTextComesBackWithHelpContextCleared)
{
    const CRuntimeException e(std::string("Too much data to write"));
    char buffer[64];
    unsigned help = 7;
    EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer, &help));
    EXPECT_STREQ(buffer, "Too much data to write");
    EXPECT_EQ(help, 0u);
    EXPECT_EQ(e.ErrorCode(), 0);
}

TEST(RuntimeException, SystemCodeCarriesTheSystemText)
{
#ifdef _WIN32
    // FormatMessage's text for ERROR_FILE_NOT_FOUND, without its line break.
    const CRuntimeException e(ERROR_FILE_NOT_FOUND);
    wchar_t wide[512];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   ERROR_FILE_NOT_FOUND, LANG_SYSTEM_DEFAULT, wide, 512, nullptr);
    ASSERT_GT(n, 0u);
    // One UTF-16 unit needs at most three bytes in UTF-8, so 4 * n is ample; the string is then
    // cut to the converted length.
    std::string expected(4 * n, '\0');
    expected.resize(WideCharToMultiByte(CP_UTF8, 0, wide, n, expected.data(), 4 * n, nullptr, nullptr));
    expected.erase(expected.find_last_not_of("\r\n") + 1);
    EXPECT_EQ(ExceptionText(e), expected);
#else
    const CRuntimeException e(ENOENT);
    EXPECT_EQ(ExceptionText(e), std::strerror(ENOENT));
#endif
}

TEST(RuntimeException, CodeWithoutSystemTextGivesFalseAndEmpty)
{
    const CRuntimeException e(987654);
    // Filled beforehand to show that a failed lookup empties the buffer.
    char buffer[64] = "stale";
    EXPECT_FALSE(e.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

TEST(RuntimeException, CutNeverSplitsACharacter)
{
    const CRuntimeException e(std::string("请先打开串行口"));  // three bytes a character
    // Seven bytes remain beside the terminator: two characters take six, and a third would need
    // nine.
    char buffer[8];
    e.GetErrorMessage(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "请先");
}

class IdleThread : public CThread {
public:
    // Joins here, while the object that Run belongs to is still whole.
    ~IdleThread() override { Join(); }

protected:
    unsigned Run() override { return 0; }
};

TEST(Thread, SecondStartRaisesWithTwoBlanks)
{
    IdleThread t;
    t.Start();
    try {
        t.Start();
        FAIL() << "second Start accepted";
    } catch (const CRuntimeException& e) {
        EXPECT_EQ(ExceptionText(e), "Thread already running - you  can't call start once!");
    }
}
