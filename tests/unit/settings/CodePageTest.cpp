/*
 * Exercises the text conversions between UTF-8, GB18030, UTF-16LE and the locale's character set.
 * Two kinds of contract are checked: the strict conversions return nullopt for input they cannot
 * carry both ways, while the locale conversions always give text and put a replacement where a
 * character or byte does not fit. The locale tests differ by platform, following setlocale() on
 * POSIX and the ANSI code page on Windows.
 */
#include "platform/CodePage.h"

#include "support/CaseName.h"
#include "support/Utf8Locale.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

using namespace platform;
using namespace std::string_literals;

namespace {

struct Utf8Case {
    const char* name;
    // A std::string, not a char pointer, so that a row can hold a NUL; with the s suffix "a\0b"
    // keeps its 3 bytes instead of ending after the a.
    std::string bytes;
    bool valid;
};

class Utf8Validity : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, Check) { EXPECT_EQ(IsValidUtf8(GetParam().bytes), GetParam().valid); }

const Utf8Case kUtf8Cases[] = {
    {"Empty", "", true},
    {"AsciiWithNul", "a\0b"s, true},
    {"Chinese", "端口号", true},
    {"FourByteCharacter", "\xF0\x9F\x98\x80", true},
    {"Gb18030Bytes", "\xB6\xCB\xBF\xDA", false},
    {"LoneContinuationByte", "a\x80", false},
    {"OverlongSlash", "\xC0\xAF", false},
    {"OverlongThreeBytes", "\xE0\x80\xAF", false},
    {"Surrogate", "\xED\xA0\x80", false},
    {"AboveUnicode", "\xF4\x90\x80\x80", false},
    {"TruncatedAtEnd", "\xE7\xAB", false},
};

INSTANTIATE_TEST_SUITE_P(CodePage, Utf8Validity, testing::ValuesIn(kUtf8Cases), CaseName());

TEST(CodePage, Gb18030RoundTripIncludingFourByteForms)
{
    // Comparing the optional result directly with the text also fails when the conversion was
    // refused. These two-byte forms come before the Windows skip below, so they are checked even
    // where four-byte forms are unavailable.
    EXPECT_EQ(Utf8ToGb18030("端口"), "\xB6\xCB\xBF\xDA");
    EXPECT_EQ(Gb18030ToUtf8("\xB6\xCB\xBF\xDA"), "端口");
#ifdef _WIN32
    if (!IsValidCodePage(54936))
        GTEST_SKIP() << "no GB18030 code page here (Wine 8 has only its GBK part): four-byte forms untested";
#endif
    // The Chinese characters take two bytes each in GB18030, the space one and the emoji four, so
    // a single string covers all three lengths.
    const std::string utf8 = "端口配置信息 😀";
    const std::string gb = "\xB6\xCB\xBF\xDA\xC5\xE4\xD6\xC3\xD0\xC5\xCF\xA2 \x94\x39\xFC\x36";
    EXPECT_EQ(Utf8ToGb18030(utf8), gb);
    EXPECT_EQ(Gb18030ToUtf8(gb), utf8);
}

TEST(CodePage, StrictConversionsRefuseWhatTheyCannotRoundTrip)
{
    EXPECT_EQ(Gb18030ToUtf8("ok\xFF"), std::nullopt);
    EXPECT_EQ(Gb18030ToUtf8("\xB6"), std::nullopt);  // cut off after a lead byte
    EXPECT_EQ(Utf8ToGb18030("\xB6\xCB"), std::nullopt);
}

TEST(CodePage, Utf16LeRoundTripIncludingSurrogatePairs)
{
    const std::string utf8 = "中A 😀\r\n";
    // The literal is split because a hex escape takes in as many hex digits as follow: "\x4EA"
    // would be one escape, not 4E and the letter A. The s suffix at the end applies to the joined
    // literal and keeps its NUL bytes.
    const std::string utf16 = "\x2D\x4E"
                              "A\0"
                              " \0"
                              "\x3D\xD8\x00\xDE"
                              "\r\0\n\0"s;
    EXPECT_EQ(Utf8ToUtf16Le(utf8), utf16);
    EXPECT_EQ(Utf16LeToUtf8(utf16), utf8);
}

TEST(CodePage, StrictUtf16ConversionsRefuseWhatTheyCannotRoundTrip)
{
    EXPECT_EQ(Utf16LeToUtf8("\x3D\xD8"
                            "A\0"s),
              std::nullopt);                                 // a high surrogate alone
    EXPECT_EQ(Utf16LeToUtf8("A\0B"s), std::nullopt);         // an odd byte count
    EXPECT_EQ(Utf8ToUtf16Le("\xED\xA0\x80"), std::nullopt);  // a surrogate in UTF-8
}

#ifndef _WIN32
// The locale follows setlocale(); each case runs in UTF-8 unless it switches further, and the
// locale is put back after.
class LocaleCharset : public Utf8LocaleTest {};

TEST_F(LocaleCharset, Utf8LocalePassesTextAndReplacesBadBytes)
{
    EXPECT_EQ(ToLocaleCharset("中文"), "中文");
    EXPECT_EQ(FromLocaleCharset("中文"), "中文");
    // Each bad byte gets its own U+FFFD (EF BF BD): one for FF, and two for the cut-off pair E4
    // B8.
    EXPECT_EQ(FromLocaleCharset("a\xFF"
                                "b\xE4\xB8"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(ToLocaleCharset("a\xFF"
                              "b"),
              "a?b");
}

TEST_F(LocaleCharset, AsciiLocaleReplacesWhatItCannotHold)
{
    const ScopedLocale ascii("C");
    ASSERT_TRUE(ascii.Active());
    // Towards the locale the replacement is per character, so the three bytes of 中 give one
    // question mark; the other direction below replaces per byte and gives three.
    EXPECT_EQ(ToLocaleCharset("a中b"), "a?b");
    EXPECT_EQ(FromLocaleCharset("a\xE4\xB8\xAD"), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

#else
// Windows: the ANSI code page, whatever the C library's locale says.
TEST(AnsiCodePage, PassesItsOwnTextAndReplacesWhatItCannotHold)
{
    EXPECT_EQ(ToLocaleCharset("COM3 ok"), "COM3 ok");
    EXPECT_EQ(FromLocaleCharset("COM3 ok"), "COM3 ok");
    // No ANSI code page but UTF-8 holds U+10000 and above.
    if (GetACP() != CP_UTF8) {
        // The number of question marks is left open; the check is that nothing but a, b and ?
        // comes out.
        EXPECT_EQ(ToLocaleCharset("a\xF0\x9F\x98\x80"
                                  "b")
                      .find_first_not_of("ab?"),
                  std::string::npos);
    }
}
#endif

}  // namespace
