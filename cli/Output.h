// A command's result as ordered keys, printed as plain "key: value" lines or as exactly one
// JSON object; the JSON writer is ours, small enough to need no library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

struct Value;
using Field = std::pair<std::string, Value>;
using Array = std::vector<Value>;
using Object = std::vector<Field>;

struct Value {
    enum class Kind { Null, Bool, Int, String, Array, Object };

    Value(std::nullptr_t = nullptr) {}
    Value(bool b) : kind(Kind::Bool), boolean(b) {}
    Value(int i) : kind(Kind::Int), number(i) {}
    Value(unsigned i) : kind(Kind::Int), number(i) {}
    Value(int64_t i) : kind(Kind::Int), number(i) {}
    Value(uint64_t i) : kind(Kind::Int), number(static_cast<int64_t>(i)) {}
    Value(const char* s) : kind(Kind::String), text(s) {}
    Value(std::string s) : kind(Kind::String), text(std::move(s)) {}
    Value(Array a) : kind(Kind::Array), items(std::move(a)) {}
    Value(Object o) : kind(Kind::Object), members(std::move(o)) {}

    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t number = 0;
    std::string text;
    Array items;
    Object members;
};

template <class T>
Array ArrayOf(const std::vector<T>& items)
{
    return Array(items.begin(), items.end());
}

class CJsonWriter {
public:
    static std::string Write(const Value& value);

private:
    static void Append(std::string& out, const Value& value);
    static void AppendString(std::string& out, const std::string& text);
};

class CReport {
public:
    void Add(std::string key, Value value) { m_fields.emplace_back(std::move(key), std::move(value)); }
    // Plain text of the command's own making, in place of the "key: value" lines.
    void SetPlain(std::string text) { m_plain = std::move(text); }

    std::string Json() const;
    std::string Plain() const;

private:
    Object m_fields;
    std::optional<std::string> m_plain;
};

// Writes to stdout at once (flushed), from any thread; a failure is kept for FinishStdout,
// so a command goes on as it would and its exit code tells.
void WriteStdout(std::string_view text);
// Flushes stdout at the end of a run: the first failure's text (naming stdout and the
// system's reason), or empty.
std::string FinishStdout();

// Where the result goes: stdout, in the form --json chose.
class COutput {
public:
    explicit COutput(bool json) : m_json(json) {}
    bool Json() const { return m_json; }
    void Print(const CReport& report) const;

private:
    bool m_json = false;
};

}  // namespace cli
