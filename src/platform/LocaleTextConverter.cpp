#include "platform/LocaleTextConverter.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cerrno>

#include "platform/CodePage.h"

namespace platform {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
constexpr std::string_view kUnencodable = "?";

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool IsUtf8(const char* codeset) { return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0; }

void AppendRepeated(std::string& out, std::string_view text, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out += text;
}

// One iconv call that appends to `out`; with no input, the closing shift sequence, if any.
// Returns iconv's result, with errno as iconv left it.
size_t IconvAppend(iconv_t cd, char** in, size_t* inLeft, std::string& out)
{
    const size_t used = out.size();
    out.resize(used + (in ? *inLeft * 4 : 0) + 16);  // no charset takes more than 4 bytes a character
    char* outPtr = out.data() + used;
    size_t outLeft = out.size() - used;
    const size_t result = iconv(cd, in, inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.resize(static_cast<size_t>(outPtr - out.data()));
    errno = error;
    return result;
}

}  // namespace

// UTF-8 locales take a direct path: our text is UTF-8 already and needs only validating,
// which iconv does not do (it passes sequences above U+10FFFF).
class LocaleTextConverter::Impl {
public:
    explicit Impl(Direction direction) : m_direction(direction) {}
    ~Impl() { Close(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void Convert(std::string_view input, std::string& out)
    {
        FollowLocale();
        if (m_direction == Direction::ToLocale)
            Encode(input, out);
        else if (m_cd == kNoConverter)
            DecodeUtf8(input, out);
        else
            DecodeWithIconv(input, out);
    }

    void Flush(std::string& out)
    {
        AppendRepeated(out, kReplacementCharacter, m_pending.size());
        Reset();
    }

    void Reset()
    {
        m_pending.clear();
        if (m_cd != kNoConverter)
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }

private:
    // Opened again only when the locale's charset is another than the one open.
    void FollowLocale()
    {
        const char* codeset = nl_langinfo(CODESET);
        if (m_opened && m_codeset == codeset)
            return;
        Close();
        m_pending.clear();
        m_opened = true;
        m_codeset = codeset;
        if (!IsUtf8(codeset))
            m_cd = m_direction == Direction::FromLocale ? iconv_open("UTF-8", codeset) : iconv_open(codeset, "UTF-8");
    }

    void Close()
    {
        if (m_cd != kNoConverter)
            iconv_close(m_cd);
        m_cd = kNoConverter;
    }

    void DecodeUtf8(std::string_view input, std::string& out)
    {
        // The character the last block cut off takes bytes from this one until it is whole,
        // or until a byte shows it was never a character.
        size_t start = 0;
        while (!m_pending.empty() && start < input.size()) {
            m_pending += input[start++];
            const size_t length = Utf8SequenceLength(m_pending);
            if (length == kUtf8CutOff)
                continue;
            if (length == m_pending.size()) {
                out += m_pending;
            } else {
                --start;  // the byte that broke it begins the rest
                AppendRepeated(out, kReplacementCharacter, m_pending.size() - 1);
            }
            m_pending.clear();
        }
        const std::string_view rest = input.substr(start);
        if (const size_t held = AppendValidUtf8(rest, out, kReplacementCharacter))
            m_pending.assign(rest.substr(rest.size() - held));
    }

    void DecodeWithIconv(std::string_view input, std::string& out)
    {
        if (!m_pending.empty()) {
            m_joined = m_pending + std::string(input);
            input = m_joined;
            m_pending.clear();
        }
        m_converted.clear();
        char* in = const_cast<char*>(input.data());  // iconv's signature; it does not write the input
        size_t inLeft = input.size();
        while (inLeft > 0) {
            if (IconvAppend(m_cd, &in, &inLeft, m_converted) != static_cast<size_t>(-1) || errno == E2BIG)
                continue;
            if (errno == EINVAL) {
                m_pending.assign(in, inLeft);  // a character cut off at the end of the block
                break;
            }
            // A byte that begins no character: replaced, and the conversion goes on after it
            // in the state it was in.
            m_converted += kReplacementCharacter;
            ++in;
            --inLeft;
        }
        const size_t held = AppendValidUtf8(m_converted, out, kReplacementCharacter);
        AppendRepeated(out, kReplacementCharacter, held);
    }

    void Encode(std::string_view input, std::string& out)
    {
        if (m_cd == kNoConverter) {
            AppendRepeated(out, kUnencodable, AppendValidUtf8(input, out, kUnencodable));
            return;
        }
        m_joined.clear();
        AppendRepeated(m_joined, kUnencodable, AppendValidUtf8(input, m_joined, kUnencodable));
        char* in = m_joined.data();
        size_t inLeft = m_joined.size();
        while (inLeft > 0) {
            if (IconvAppend(m_cd, &in, &inLeft, out) != static_cast<size_t>(-1) || errno == E2BIG)
                continue;
            // A character the charset lacks; the input is valid UTF-8 by now.
            out += kUnencodable;
            const size_t skip = Utf8SequenceLength(std::string_view(in, inLeft));
            in += skip;
            inLeft -= skip;
        }
        IconvAppend(m_cd, nullptr, nullptr, out);
    }

    const Direction m_direction;
    bool m_opened = false;
    std::string m_codeset;
    iconv_t m_cd = kNoConverter;
    // The start of a character that the last block cut off.
    std::string m_pending;
    std::string m_joined;
    std::string m_converted;
};

LocaleTextConverter::LocaleTextConverter(Direction direction) : m_impl(std::make_unique<Impl>(direction)) {}

LocaleTextConverter::~LocaleTextConverter() = default;

void LocaleTextConverter::Convert(std::string_view input, std::string& out) { m_impl->Convert(input, out); }

void LocaleTextConverter::Flush(std::string& out) { m_impl->Flush(out); }

void LocaleTextConverter::Reset() { m_impl->Reset(); }

}  // namespace platform
