#include "MiniJson.h"

#include <cctype>

namespace {

class Parser {
public:
    explicit Parser(const std::string& s) : m_s(s) {}

    Json Document()
    {
        Json value = Value();
        Skip();
        // Without this check, input such as "{} x" would pass as an empty object.
        if (m_pos != m_s.size())
            Fail("text after the value");
        return value;
    }

private:
    // Being noreturn, it lets callers go on without a return or an else after the call.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(m_pos) + " in: " + m_s);
    }
    void Skip()
    {
        // The cast is needed because isspace is undefined for negative values, which UTF-8 bytes
        // have where char is signed.
        while (m_pos < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_pos])))
            ++m_pos;
    }
    // Skips whitespace first and moves past the character only on a match, so it can be used to
    // probe for an optional comma or closing bracket.
    bool Eat(char c)
    {
        Skip();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void Expect(char c)
    {
        if (!Eat(c))
            Fail(std::string("expected '") + c + "'");
    }
    // Expects the position to be on the word already, as it skips no whitespace. Input that ends
    // early simply compares unequal. What follows the word is left to the caller: in "truex" the x
    // is refused there.
    bool Word(const char* word)
    {
        const std::string w = word;
        if (m_s.compare(m_pos, w.size(), w) != 0)
            return false;
        m_pos += w.size();
        return true;
    }
    std::string String()
    {
        Expect('"');
        std::string out;
        while (m_pos < m_s.size() && m_s[m_pos] != '"') {
            char c = m_s[m_pos++];
            // Compared as unsigned, so bytes from 0x80 up are not taken for control characters and
            // UTF-8 text is copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("control character in a string");
            if (c == '\\') {
                if (m_pos >= m_s.size())
                    Fail("unfinished escape");
                const char e = m_s[m_pos++];
                switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    if (m_pos + 4 > m_s.size())
                        Fail("short \\u escape");
                    const unsigned code = std::stoul(m_s.substr(m_pos, 4), nullptr, 16);
                    m_pos += 4;
                    if (code >= 0x80)
                        Fail("\\u escape above ASCII (not used by the writer)");
                    out += static_cast<char>(code);
                    break;
                }
                default: Fail("unknown escape");
                }
                continue;
            }
            out += c;
        }
        // The loop stops at a quote or at the end of the input, so this fails only for an
        // unterminated string.
        Expect('"');
        return out;
    }
    Json Value()
    {
        Skip();
        Json v;
        if (m_pos >= m_s.size())
            Fail("no value");
        const char c = m_s[m_pos];
        if (c == '{') {
            v.type = Json::Type::Object;
            ++m_pos;
            // The empty object is handled first because the loop below demands a member. For the
            // same reason a trailing comma is refused: after it a quote is expected, not a brace.
            if (Eat('}'))
                return v;
            do {
                Skip();
                std::string key = String();
                Expect(':');
                // Members are appended in input order and duplicates are kept; lookup returns the
                // first.
                v.members.emplace_back(std::move(key), Value());
            } while (Eat(','));
            Expect('}');
        } else if (c == '[') {
            v.type = Json::Type::Array;
            ++m_pos;
            if (Eat(']'))
                return v;
            do
                v.items.push_back(Value());
            while (Eat(','));
            Expect(']');
        } else if (c == '"') {
            v.type = Json::Type::String;
            v.text = String();
        } else if (Word("true")) {
            v.type = Json::Type::Bool;
            v.boolean = true;
        } else if (Word("false")) {
            v.type = Json::Type::Bool;
        } else if (Word("null")) {
            v.type = Json::Type::Null;
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            // The start is kept so that the sign is converted together with the digits: "-12" is
            // cut out as three characters.
            const size_t start = m_pos;
            if (c == '-')
                ++m_pos;
            while (m_pos < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_pos])))
                ++m_pos;
            // Refused here because stopping after the digits would read 1.5 as 1 and then blame
            // the text behind it.
            if (m_pos < m_s.size() && (m_s[m_pos] == '.' || m_s[m_pos] == 'e' || m_s[m_pos] == 'E'))
                Fail("fractions are not used by the writer");
            v.type = Json::Type::Number;
            v.number = std::stoll(m_s.substr(start, m_pos - start));
        } else {
            Fail("unexpected character");
        }
        return v;
    }

    // A reference, so the input has to outlive the parser. Parse() meets this by using the parser
    // within one expression.
    const std::string& m_s;
    size_t m_pos = 0;
};

}  // namespace

// A value that is not an object has no members and gives false, where indexing it would throw.
bool Json::Has(const std::string& key) const
{
    for (const auto& [k, v] : members) {
        if (k == key)
            return true;
    }
    return false;
}

// The reference points into this value's members, so it must not be kept after a temporary parent
// is gone.
const Json& Json::operator[](const std::string& key) const
{
    if (type != Type::Object)
        throw std::out_of_range("not an object, looking for " + key);
    for (const auto& [k, v] : members) {
        if (k == key)
            return v;
    }
    throw std::out_of_range("no key " + key);
}

std::vector<std::string> Json::Keys() const
{
    std::vector<std::string> keys;
    for (const auto& [k, v] : members)
        keys.push_back(k);
    return keys;
}

// One item of another type makes the whole call throw, so a list is not shortened unnoticed. An
// empty array gives an empty list.
std::vector<int64_t> Json::Numbers() const
{
    std::vector<int64_t> out;
    for (const Json& item : items) {
        if (item.type != Type::Number)
            throw std::out_of_range("array holds a non-number");
        out.push_back(item.number);
    }
    return out;
}

Json Json::Parse(const std::string& input) { return Parser(input).Document(); }
