/*
 * Turns a failure, held as a system error code or a fixed text, into a bounded C string; what()
 * and ExceptionText both go through GetErrorMessage.
 */
#include "serial/RuntimeException.h"

#include <cstring>

#include "platform/SystemError.h"

namespace {

// Cuts at a UTF-8 character boundary so a shortened text stays valid.
size_t CutLength(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    size_t n = maxBytes;
    // text[n] is the first byte dropped; while it continues a character, the cut moves back. With
    // "关于" (6 bytes) and a limit of 4, n ends at 3.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

}  // namespace

bool CRuntimeException::GetErrorMessage(char* buffer, size_t maxChars, unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (maxChars == 0)
        return false;
    std::string text = m_text;
    if (m_errorCode != 0 && !platform::SystemErrorText(m_errorCode, text)) {
        buffer[0] = '\0';
        return false;
    }
    const size_t n = CutLength(text, maxChars - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return true;
}

const char* CRuntimeException::what() const noexcept
{
    // Kept in the object so the pointer outlives this call; calling what() again rewrites it.
    m_what = ExceptionText(*this);
    return m_what.c_str();
}

std::string ExceptionText(const CRuntimeException& e)
{
    char buffer[4096];
    e.GetErrorMessage(buffer, sizeof buffer);
    return buffer;
}
