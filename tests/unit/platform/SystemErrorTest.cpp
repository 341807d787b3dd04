// The system's text for an error code in the user's language; the codes a technician meets at
// a serial port come in Chinese even where the C library has no Chinese messages.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "platform/SystemError.h"
#include "support/CaseName.h"

namespace {

bool HasChinese(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return true;
    return false;
}

struct CodeCase {
    const char* name;
    int code;
};

class PortErrorText : public testing::TestWithParam<CodeCase> {};

TEST_P(PortErrorText, IsChineseNeverTheUntranslatedText)
{
    std::string text;
    ASSERT_TRUE(platform::SystemErrorText(GetParam().code, text));
    EXPECT_NE(text, ::strerrordesc_np(GetParam().code));
    EXPECT_TRUE(HasChinese(text)) << text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Codes, PortErrorText,
                         testing::Values(CodeCase{"Eio", EIO}, CodeCase{"Enxio", ENXIO}, CodeCase{"Enodev", ENODEV},
                                         CodeCase{"Ebusy", EBUSY}, CodeCase{"Eacces", EACCES},
                                         CodeCase{"Eagain", EAGAIN}), CaseName());
// clang-format on

TEST(SystemErrorText, OtherCodesKeepTheLibrarysTextAndUnknownOnesHaveNone)
{
    std::string text;
    ASSERT_TRUE(platform::SystemErrorText(ENOENT, text));
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(platform::SystemErrorText(987654, text));
    EXPECT_EQ(text, "");
}

}  // namespace
