// What the terminal's "发送" puts on the line: typed text in the locale's charset with its
// terminating zero byte, or the bytes named by typed hexadecimal tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/FailureHook.h"
#include "platform/LocaleTextConverter.h"

class IConsole;

// The text converted to the locale's charset by `encoder` (a converter to the locale, kept
// by the caller for as long as it sends), followed by one zero byte.
std::vector<uint8_t> TerminalTextBytes(std::string_view utf8, platform::LocaleTextConverter& encoder);

// One byte per token. A token is at most two characters and ends early at a blank; exactly
// one character after it is skipped, so "5A A5 00 02" and "0102" both read as the typist
// meant. A token is read as far as it holds hexadecimal digits: one without any gives 0.
std::vector<uint8_t> ParseHexTokens(std::string_view text);
// The message that refuses a HEX text with a token holding anything but hexadecimal digits
// ("ZZ", the "0x" of "0x41"), naming the token; nullopt when every token is hexadecimal.
std::optional<std::string> HexTokenRefusal(std::string_view text);

// The bytes "发送" writes for `utf8` in text or HEX mode; the tokens are read from the text
// in the locale's charset, as it is written in text mode.
std::vector<uint8_t> TerminalSendBytes(std::string_view utf8, bool hexMode, platform::LocaleTextConverter& encoder);

// "发送" on the console's port: nullopt when a HEX token (its refusal reported) or
// EnsurePortOpen (the console's message shown) refused, else the number of bytes written. A
// text above the port's block size is refused by the port's own failure before anything is written.
std::optional<size_t> SendTerminalText(IConsole& console, std::string_view utf8, bool hexMode,
                                       platform::LocaleTextConverter& encoder, const FailureHook& onFailure);

// "%02X " per byte, appended to `out`: the hex form the terminal shows and morvenctl prints.
void AppendHexText(std::string& out, const uint8_t* data, size_t length);
