/*
 * Checks terminal sending from the typed text to the bytes at the far end of a line. The table
 * cases call the conversion alone, for plain text and for hex tokens, and one test covers the way
 * back from bytes to hex text. The line tests send through a console and read the other end, where
 * bytes add up over a test, so a later expectation includes the earlier send. Table and line tests
 * take their encoder from the same fixture base.
 */
#include "jobs/TerminalSend.h"

#include <gtest/gtest.h>

#include "DownloadLine.h"
#include "serial/RuntimeException.h"
#include "support/CaseName.h"
#include "support/Utf8Locale.h"

namespace {

// The terminal converts to the locale's charset through a converter kept for the test's life.
class TerminalEncoderTest : public Utf8LocaleTest {
protected:
    platform::LocaleTextConverter m_encoder{platform::LocaleTextConverter::Direction::ToLocale};
};

struct SendCase {
    const char* name;
    std::string text;
    bool hex;
    Bytes bytes;
};

class TerminalSend : public TerminalEncoderTest, public testing::WithParamInterface<SendCase> {};

TEST_P(TerminalSend, Bytes)
{
    EXPECT_EQ(TerminalSendBytes(GetParam().text, GetParam().hex, m_encoder), GetParam().bytes);
}

// A hex token is at most two characters, and the one after it is skipped unread: "0102" gives 01,
// drops the third character, then reads the 2 as 02. A blank ends a token early, so a second blank
// in a row makes an empty token, worth zero.
const SendCase kSendCases[] = {
    {"TextKeepsItsTerminatingZero", "AB", false, {0x41, 0x42, 0x00}},
    {"EmptyTextIsTheZeroAlone", "", false, {0x00}},
    {"TextInTheLocaleCharset", "中", false, {0xE4, 0xB8, 0xAD, 0x00}},
    {"HexTokensSeparatedByBlanks", "5A A5 00 02", true, {0x5A, 0xA5, 0x00, 0x02}},
    {"HexThirdCharacterSkippedAsSeparator", "0102", true, {0x01, 0x02}},
    {"HexShortTokenEndsAtBlank", "5 A", true, {0x05, 0x0A}},
    {"HexLowerCaseDigits", "ff 0a", true, {0xFF, 0x0A}},
    {"HexDoubleBlankGivesAZeroToken", "5A  A5", true, {0x5A, 0x00, 0xA5}},
    {"HexLeadingBlankGivesAZeroToken", " 5A", true, {0x00, 0x5A}},
    {"HexTrailingBlankEndsTheText", "5A ", true, {0x5A}},
    {"HexNonDigitEndsTheTokensValue", "5G G5", true, {0x05, 0x00}},
    {"HexEmptyTextSendsNothing", "", true, {}},
    {"HexNonAsciiTokenIsZero", "中", true, {0x00}},
};

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalSend, testing::ValuesIn(kSendCases), CaseName());

TEST(TerminalHex, PerByteUpperCaseWithABlank)
{
    const uint8_t bytes[] = {0x0A, 0xFF, 0x00, 0xC3};
    // Text already in the string must survive, since the bytes are appended to it.
    std::string out = "> ";
    AppendHexText(out, bytes, sizeof bytes);
    EXPECT_EQ(out, "> 0A FF 00 C3 ");
}

class TerminalLine : public TerminalEncoderTest {
protected:
    DownloadLine m_line;
};

TEST_F(TerminalLine, SendWritesTheBytesOnTheConsolesPort)
{
    m_line.OpenPanel();

    EXPECT_EQ(SendTerminalText(m_line.m_console, "AB", false, m_encoder, {}), 3u);
    EXPECT_EQ(m_line.m_far.ReceivedAtLeast(3), (Bytes{0x41, 0x42, 0x00}));
    EXPECT_EQ(SendTerminalText(m_line.m_console, "5A A5 00 02", true, m_encoder, {}), 4u);
    EXPECT_EQ(m_line.m_far.ReceivedAtLeast(7), (Bytes{0x41, 0x42, 0x00, 0x5A, 0xA5, 0x00, 0x02}));
}

TEST_F(TerminalLine, ClosedPanelSendsNothing)
{
    m_line.m_console.m_panelOpen = false;

    // A refusal gives no count at all, and exactly one message reaches the prompter.
    EXPECT_EQ(SendTerminalText(m_line.m_console, "AB", false, m_encoder, {}), std::nullopt);
    EXPECT_EQ(m_line.m_prompter.m_messages, std::vector<std::string>{"请先打开串行口！"});
}

TEST_F(TerminalLine, TextAboveOneBlockIsRefusedWhole)
{
    m_line.OpenPanel();

    // The terminating zero counts: 4096 characters make 4097 bytes and throw, 4095 make 4096 and
    // pass. The far end then holds 4096 bytes, so nothing of the refused text went out.
    EXPECT_THROW(SendTerminalText(m_line.m_console, std::string(4096, 'x'), false, m_encoder, {}), CRuntimeException);
    EXPECT_EQ(SendTerminalText(m_line.m_console, std::string(4095, 'x'), false, m_encoder, {}), 4096u);
    EXPECT_EQ(m_line.m_far.ReceivedAtLeast(4096).size(), 4096u);
}

}  // namespace
