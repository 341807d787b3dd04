// The terminal's charset conversion as a stream of blocks: in a UTF-8 locale (validated
// directly) and in a GB18030 locale (through iconv), made at build time under MORVEN_TEST_LOCPATH.
#include "platform/LocaleTextConverter.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "support/CaseName.h"
#include "support/Utf8Locale.h"

using platform::LocaleTextConverter;
using Direction = LocaleTextConverter::Direction;

namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";

std::string Repeat(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// Each case switches the locale as it needs and puts it back.
class LocaleTextConverterTest : public testing::Test {
protected:
    // LOCPATH is read as a locale loads, and hides the system's locale archive while set.
    static bool UseGb18030Locale()
    {
        ::setenv("LOCPATH", MORVEN_TEST_LOCPATH, 1);
        // On failure setlocale returns null and leaves the current locale in force, so callers
        // must assert the result or they would go on testing UTF-8. LOCPATH is removed on both
        // outcomes, which lets a later switch find the system's locales again.
        const bool loaded = std::setlocale(LC_ALL, "zh_CN.GB18030") != nullptr;
        ::unsetenv("LOCPATH");
        return loaded;
    }

    ScopedLocale m_locale{kUtf8Locale};
};

// One decoder takes all the blocks, so a character begun in one block can be completed by a later
// one.
std::string DecodeBlocks(const std::vector<std::string>& blocks)
{
    LocaleTextConverter decoder(Direction::FromLocale);
    std::string out;
    for (const std::string& block : blocks)
        decoder.Convert(block, out);
    // Bytes still waiting for the rest of their character come out here as replacements; without
    // this call a cut-off ending would vanish.
    decoder.Flush(out);
    return out;
}

struct StreamCase {
    const char* name;
    std::vector<std::string> blocks;
    std::string text;
};

class Utf8Stream : public LocaleTextConverterTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(Utf8Stream, Decodes)
{
    ASSERT_TRUE(m_locale.Active());
    const std::string out = DecodeBlocks(GetParam().blocks);
    EXPECT_EQ(out, GetParam().text);
    EXPECT_TRUE(platform::IsValidUtf8(out));
}

// clang-format off
const StreamCase kUtf8Cases[] = {
    {"AsciiPassesWhole", {"hello, world 0123456789"}, "hello, world 0123456789"},
    {"CharacterSplitAcrossBlocks", {"a\xE4", "\xB8\xAD" "b"}, "a中b"},
    {"FourByteCharacterSplitThreeWays", {"\xF0\x9F", "\x98", "\x80!"}, "😀!"},
    {"SplitCharacterInAnEmptyBlock", {"\xE4\xB8", "", "\xAD"}, "中"},
    {"AboveU10FFFFReplaced", {"\xF4\xB9\x8C\xB9"}, Repeat(kFffd, 4)},
    {"SurrogateReplaced", {"\xED\xA0\x80"}, Repeat(kFffd, 3)},
    {"OverlongReplaced", {"\xC0\xAF" "x"}, Repeat(kFffd, 2) + "x"},
    {"LoneContinuationReplaced", {"a\x80" "b"}, "a" + kFffd + "b"},
    {"SplitStartBrokenByTheNextBlock", {"\xE4\xB8", "A"}, Repeat(kFffd, 2) + "A"},
    {"CutOffAtTheEndOfTheStream", {"x\xE4\xB8"}, "x" + Repeat(kFffd, 2)},
    // Four bytes or more ahead take the decoder's inner path; the rows above end sooner.
    {"CharactersAheadOfText", {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80" "abc"}, "é中😀abc"},
    {"SurrogateAheadOfText", {"\xED\xA0\x80" "abc"}, Repeat(kFffd, 3) + "abc"},
    {"OverlongAheadOfText", {"\xE0\x80\xAF\xF0\x80\x80\x80" "abc"}, Repeat(kFffd, 7) + "abc"},
    {"InvalidAmidLongAscii", {"abcdefghijklmnop\xFFqrstuvwxyz\xE4\xB8\xAD"}, "abcdefghijklmnop" + kFffd + "qrstuvwxyz中"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(LocaleTextConverter, Utf8Stream, testing::ValuesIn(kUtf8Cases), CaseName());

// However a noisy line's bytes fall into blocks, the text is the same, and it is UTF-8.
TEST_F(LocaleTextConverterTest, Utf8SplitAnywhereGivesTheSameValidText)
{
    ASSERT_TRUE(m_locale.Active());
    std::string bytes;
    // The fixed seed makes the same noise on every run, so a failure can be repeated.
    uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245 + 12345;
        // Takes the top byte, since the low bits of such a generator repeat after short periods.
        bytes += static_cast<char>(seed >> 24);
        // Whole characters strewn in give the splits valid sequences to cut, not just noise.
        if (i % 97 == 0)
            bytes += "端口";
    }
    const std::string whole = DecodeBlocks({bytes});
    ASSERT_TRUE(platform::IsValidUtf8(whole));
    std::vector<std::string> blocks;
    // Block sizes run 1, 2, up to 13 and then start at 1 again. The position must advance by the
    // old size before the size changes, or bytes would be skipped.
    for (size_t pos = 0, size = 1; pos < bytes.size(); pos += size, size = size % 13 + 1)
        blocks.push_back(bytes.substr(pos, size));
    EXPECT_EQ(DecodeBlocks(blocks), whole);
}

class Gb18030Stream : public LocaleTextConverterTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(Gb18030Stream, Decodes)
{
    ASSERT_TRUE(UseGb18030Locale()) << "the test locale was not built under " << MORVEN_TEST_LOCPATH;
    const std::string out = DecodeBlocks(GetParam().blocks);
    EXPECT_EQ(out, GetParam().text);
    EXPECT_TRUE(platform::IsValidUtf8(out));
}

// clang-format off
const StreamCase kGb18030Cases[] = {
    {"TwoByteCharacters", {"\xD6\xD0\xCE\xC4"}, "中文"},
    {"TwoByteCharacterSplitAcrossBlocks", {"a\xD6", "\xD0" "b"}, "a中b"},
    {"FourByteFormSplitAcrossBlocks", {"\x94\x39", "\xFC", "\x36"}, "😀"},
    {"InvalidByteReplacedAndTheStreamGoesOn", {"a\xFF" "b\xD6", "\xD0"}, "a" + kFffd + "b中"},
    {"CutOffAtTheEndOfTheStream", {"x\xD6"}, "x" + kFffd},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(LocaleTextConverter, Gb18030Stream, testing::ValuesIn(kGb18030Cases), CaseName());

TEST_F(LocaleTextConverterTest, Gb18030EncodesWhatItHoldsAndMarksWhatItLacks)
{
    ASSERT_TRUE(UseGb18030Locale()) << "the test locale was not built under " << MORVEN_TEST_LOCPATH;
    LocaleTextConverter encoder(Direction::ToLocale);
    std::string out;
    encoder.Convert("中文 😀", out);
    EXPECT_EQ(out, "\xD6\xD0\xCE\xC4 \x94\x39\xFC\x36");
    out.clear();
    encoder.Convert("a\xFF"
                    "b",
                    out);  // not UTF-8
    EXPECT_EQ(out, "a?b");
}

// One converter lives as long as the terminal page; it opens again only for another charset.
TEST_F(LocaleTextConverterTest, ConverterFollowsAChangeOfLocale)
{
    ASSERT_TRUE(m_locale.Active());
    LocaleTextConverter decoder(Direction::FromLocale);
    std::string out;
    decoder.Convert("中", out);
    ASSERT_TRUE(UseGb18030Locale()) << "the test locale was not built under " << MORVEN_TEST_LOCPATH;
    // D6 D0 is 中 in GB18030 but invalid as UTF-8, so a decoder still on the old charset would give
    // replacements here. Each block holds whole characters, so nothing is pending when the locale
    // changes.
    decoder.Convert("\xD6\xD0", out);
    ASSERT_NE(std::setlocale(LC_ALL, kUtf8Locale), nullptr);
    decoder.Convert("\xE6\x96\x87", out);
    EXPECT_EQ(out, "中中文");
}

}  // namespace
