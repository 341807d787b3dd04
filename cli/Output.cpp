/*
 * Renders a report as JSON or plain text and writes it to stdout while keeping track of write
 * failures. Print picks the form and hands the text to WriteStdout, which flushes at once. The
 * first failure is stored under a mutex and stops later writes; FinishStdout returns it at the
 * end, or an empty string when nothing failed.
 */
#include "Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Progress.h"
#include "platform/ConsoleText.h"

namespace cli {
namespace {

// Flattens nested values by recursion: the array 1, null, 3 becomes "1 -- 3". Object members are
// set two spaces apart and lose their keys.
std::string PlainScalar(const Value& value)
{
    std::string text;
    switch (value.kind) {
    case Value::Kind::Null: return "--";
    case Value::Kind::Bool: return value.boolean ? "true" : "false";
    case Value::Kind::Int: return std::to_string(value.number);
    case Value::Kind::String: return value.text;
    case Value::Kind::Array:
        for (const Value& item : value.items) {
            // Tests the text so far, not the index, so leading items that print as nothing add no
            // separator.
            if (!text.empty())
                text += ' ';
            text += PlainScalar(item);
        }
        return text;
    case Value::Kind::Object:
        for (const auto& [key, item] : value.members) {
            if (!text.empty())
                text += "  ";
            text += PlainScalar(item);
        }
        return text;
    }
    return text;
}

std::mutex g_stdoutMutex;
std::string g_stdoutFailure;

// Called with g_stdoutMutex held.
void NoteStdoutFailure(int error)
{
    // Later errors are dropped, so the message names the original cause.
    if (g_stdoutFailure.empty())
        g_stdoutFailure = std::string("cannot write to stdout: ") + std::strerror(error);
}

// Judges by the first item alone. An empty array is not one, so Plain still prints its key.
bool IsArrayOfObjects(const Value& value)
{
    return value.kind == Value::Kind::Array && !value.items.empty() && value.items.front().kind == Value::Kind::Object;
}

}  // namespace

std::string CJsonWriter::Write(const Value& value)
{
    std::string out;
    Append(out, value);
    return out;
}

void CJsonWriter::AppendString(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += c;  // UTF-8 passes through as it is
            }
        }
    }
    out += '"';
}

void CJsonWriter::Append(std::string& out, const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Bool: out += value.boolean ? "true" : "false"; break;
    case Value::Kind::Int: out += std::to_string(value.number); break;
    case Value::Kind::String: AppendString(out, value.text); break;
    case Value::Kind::Array:
        out += '[';
        for (size_t k = 0; k < value.items.size(); ++k) {
            if (k)
                out += ", ";
            Append(out, value.items[k]);
        }
        out += ']';
        break;
    case Value::Kind::Object:
        out += '{';
        for (size_t k = 0; k < value.members.size(); ++k) {
            if (k)
                out += ", ";
            AppendString(out, value.members[k].first);
            out += ": ";
            Append(out, value.members[k].second);
        }
        out += '}';
        break;
    }
}

std::string CReport::Json() const { return CJsonWriter::Write(Value(m_fields)); }

std::string CReport::Plain() const
{
    // Text given through SetPlain replaces the field listing, as the register commands use it.
    if (m_plain)
        return *m_plain;
    std::string text;
    for (const auto& [key, value] : m_fields) {
        if (IsArrayOfObjects(value)) {
            for (const Value& item : value.items)
                text += PlainScalar(item) + '\n';
            continue;
        }
        text += key + ": " + PlainScalar(value) + '\n';
    }
    return text;
}

void WriteStdout(std::string_view text)
{
    std::lock_guard lock(g_stdoutMutex);
    if (!g_stdoutFailure.empty())
        return;
    // Cleared so that an old error is not reported for this write; EIO stands in when the failing
    // call sets no errno.
    errno = 0;
    if (!platform::WriteText(stdout, text) || std::fflush(stdout) != 0)
        NoteStdoutFailure(errno ? errno : EIO);
}

std::string FinishStdout()
{
    std::lock_guard lock(g_stdoutMutex);
    errno = 0;
    // ferror also catches an earlier failed write to stdout that did not go through WriteStdout.
    if (g_stdoutFailure.empty() && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        NoteStdoutFailure(errno ? errno : EIO);
    return g_stdoutFailure;
}

void COutput::Print(const CReport& report) const
{
    BreakProgressLine();
    // Only the JSON form gets its newline here; a text from SetPlain must bring its own.
    WriteStdout(m_json ? report.Json() + '\n' : report.Plain());
}

}  // namespace cli
