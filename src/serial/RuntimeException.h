// The one failure type of the serial layer: a system error code (errno) or a fixed text.
// Raised by value; every catch point reads its text through ExceptionText.
#pragma once

#include <cstddef>
#include <exception>
#include <string>

class CRuntimeException : public std::exception {
public:
    explicit CRuntimeException(int errorCode) : m_errorCode(errorCode) {}
    explicit CRuntimeException(std::string text) : m_text(std::move(text)) {}

    int ErrorCode() const { return m_errorCode; }

    // Fills `buffer` with the text cut to `maxChars` - 1 bytes (never inside a character).
    // False with an empty buffer when the system has no text for the code.
    bool GetErrorMessage(char* buffer, size_t maxChars, unsigned* helpContext = nullptr) const;

    const char* what() const noexcept override;

private:
    int m_errorCode = 0;
    std::string m_text;
    mutable std::string m_what;
};

// The fixed texts of a write the serial layer refuses; the console shows them translated.
inline constexpr const char* kTooMuchDataText = "Too much data to write";
inline constexpr const char* kPortClosedWriteText = "SerialPort is closed, write data fail";
inline constexpr const char* kSendPendingText = "Send not completed, write data fail";

// The exception's text as its catch points show it (cut at 4095 bytes).
std::string ExceptionText(const CRuntimeException& e);
