#include "platform/ConsoleText.h"

#include "platform/CodePage.h"

namespace platform {
namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
}  // namespace

std::u16string ConsoleUtf16(std::string_view utf8)
{
    std::string valid;
    if (AppendValidUtf8(utf8, valid, kReplacement) != 0)
        valid += kReplacement;
    const std::string littleEndian = Utf8ToUtf16Le(valid).value_or(std::string());
    std::u16string wide(littleEndian.size() / 2, u'\0');
    for (size_t k = 0; k < wide.size(); ++k)
        wide[k] = static_cast<char16_t>(static_cast<unsigned char>(littleEndian[2 * k]) |
                                        static_cast<unsigned char>(littleEndian[2 * k + 1]) << 8);
    return wide;
}

bool WriteText(std::FILE* stream, std::string_view utf8) { return WriteText(stream, utf8, ConsoleOf(stream)); }

bool WriteText(std::FILE* stream, std::string_view utf8, const ConsoleWriter& console)
{
    if (!console)
        return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    // What the stream still buffers was written before this text.
    std::fflush(stream);
    return utf8.empty() || console(ConsoleUtf16(utf8));
}

}  // namespace platform
