// "The system code page" on Windows is the ANSI code page (fixed for the process): the
// converter only has to hold back a character a block cuts off, which the code page's own
// lead-byte table tells for the double-byte pages (936, 950, ...) and the UTF-8 rules for 65001.
#include "platform/LocaleTextConverter.h"

#include <windows.h>

#include "platform/CodePage.h"
#include "platform/Win32Text.h"

namespace platform {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// How many bytes at the end of `bytes` begin a character that is not complete yet.
size_t CutOffTail(std::string_view bytes, UINT codePage)
{
    if (codePage == CP_UTF8) {
        for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
            if (Utf8SequenceLength(bytes.substr(bytes.size() - back)) == kUtf8CutOff)
                return back;
        }
        return 0;
    }
    CPINFO info{};
    if (!::GetCPInfo(codePage, &info) || info.MaxCharSize < 2)
        return 0;
    size_t i = 0;
    while (i < bytes.size())
        i += ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[i])) ? 2 : 1;
    return i > bytes.size() ? 1 : 0;
}

}  // namespace

class LocaleTextConverter::Impl {
public:
    explicit Impl(Direction direction) : m_direction(direction) {}

    void Convert(std::string_view input, std::string& out)
    {
        const UINT codePage = ::GetACP();
        if (m_direction == Direction::ToLocale) {
            // Bytes that are not UTF-8 become '?' first, like a character the page lacks.
            std::string text;
            const size_t cut = AppendValidUtf8(input, text, "?");
            text.append(cut, '?');
            const std::wstring wide = Widen(text);
            const char* question = codePage == CP_UTF8 ? nullptr : "?";
            const int size = static_cast<int>(wide.size());
            const int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, question, nullptr);
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(n));
            ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, out.data() + at, n, question, nullptr);
            return;
        }
        m_pending += input;
        const size_t held = CutOffTail(m_pending, codePage);
        const std::string_view whole = std::string_view(m_pending).substr(0, m_pending.size() - held);
        if (!whole.empty()) {
            const int size = static_cast<int>(whole.size());
            const int n = ::MultiByteToWideChar(CP_ACP, 0, whole.data(), size, nullptr, 0);
            std::wstring wide(static_cast<size_t>(n), L'\0');
            ::MultiByteToWideChar(CP_ACP, 0, whole.data(), size, wide.data(), n);
            // Always valid UTF-8, whatever the page made of a stray byte.
            const std::string utf8 = Narrow(wide);
            const size_t cut = AppendValidUtf8(utf8, out, kReplacementCharacter);
            for (size_t i = 0; i < cut; ++i)
                out += kReplacementCharacter;
        }
        m_pending.erase(0, m_pending.size() - held);
    }

    void Flush(std::string& out)
    {
        for (size_t i = 0; i < m_pending.size(); ++i)
            out += kReplacementCharacter;
        Reset();
    }

    void Reset() { m_pending.clear(); }

private:
    const Direction m_direction;
    // The start of a character that the last block cut off.
    std::string m_pending;
};

LocaleTextConverter::LocaleTextConverter(Direction direction) : m_impl(std::make_unique<Impl>(direction)) {}

LocaleTextConverter::~LocaleTextConverter() = default;

void LocaleTextConverter::Convert(std::string_view input, std::string& out) { m_impl->Convert(input, out); }

void LocaleTextConverter::Flush(std::string& out) { m_impl->Flush(out); }

void LocaleTextConverter::Reset() { m_impl->Reset(); }

}  // namespace platform
