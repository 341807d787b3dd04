#include "platform/PrivateProfile.h"

#include "platform/CodePage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

enum class Encoding { Utf8, Gb18030 };

struct Line {
    std::string raw;                  // as stored, in the file's encoding, without the line end
    std::string ending;               // "\n", "\r\n", or empty for a last line without one
    std::optional<std::string> text;  // raw as UTF-8; empty when raw does not decode
};

struct Profile {
    Encoding encoding = Encoding::Utf8;
    bool bom = false;
    bool decodable = true;
    std::vector<Line> lines;
};

enum class ReadResult { Read, Missing, Failed };

// Only regular files are read: a FIFO or device under the settings name must not block or
// flood us. O_NONBLOCK keeps the open itself from waiting on a FIFO.
ReadResult ReadFileBytes(const std::string& path, std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadResult::Failed;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ReadResult::Read;
}

Profile Parse(std::string_view bytes)
{
    Profile profile;
    if (bytes.starts_with(kUtf8Bom)) {
        profile.bom = true;
        bytes.remove_prefix(kUtf8Bom.size());
    } else if (!IsValidUtf8(bytes)) {
        // What a Chinese Windows PC writes through the ANSI profile functions.
        profile.encoding = Encoding::Gb18030;
    }
    // 0x0A never occurs inside a GB18030 character, so splitting the raw bytes is safe.
    while (!bytes.empty()) {
        Line line;
        const size_t newline = bytes.find('\n');
        std::string_view raw = bytes.substr(0, newline);
        if (newline == std::string_view::npos) {
            bytes = {};
        } else {
            bytes.remove_prefix(newline + 1);
            line.ending = "\n";
            if (raw.ends_with('\r')) {
                raw.remove_suffix(1);
                line.ending = "\r\n";
            }
        }
        line.raw = raw;
        if (profile.encoding == Encoding::Gb18030)
            line.text = Gb18030ToUtf8(raw);
        else if (IsValidUtf8(raw))
            line.text = line.raw;
        profile.decodable = profile.decodable && line.text.has_value();
        profile.lines.push_back(std::move(line));
    }
    return profile;
}

std::string_view Trim(std::string_view s)
{
    constexpr std::string_view kBlanks = " \t";
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

struct Entry {
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

Entry Classify(std::string_view text)
{
    const std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';')
        return {};
    if (t.front() == '[') {
        const size_t close = t.find(']');
        if (close == std::string_view::npos)
            return {};
        return {Entry::Kind::Section, Trim(t.substr(1, close - 1)), {}};
    }
    const size_t equals = t.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {Entry::Kind::Key, Trim(t.substr(0, equals)), Trim(t.substr(equals + 1))};
}

// As on Windows, only the first section of a name is searched, and the first key in it wins.
struct Location {
    std::optional<size_t> section;
    std::optional<size_t> key;
    size_t lastEntry = 0;  // the section's header or its last key: where a new key goes
};

Location Locate(const Profile& profile, std::string_view section, std::string_view key)
{
    Location location;
    for (size_t i = 0; i < profile.lines.size(); ++i) {
        if (!profile.lines[i].text)
            continue;
        const Entry entry = Classify(*profile.lines[i].text);
        if (entry.kind == Entry::Kind::Section) {
            if (location.section)
                break;
            if (EqualIgnoringAsciiCase(entry.name, section)) {
                location.section = i;
                location.lastEntry = i;
            }
        } else if (entry.kind == Entry::Kind::Key && location.section) {
            location.lastEntry = i;
            if (EqualIgnoringAsciiCase(entry.name, key)) {
                location.key = i;
                break;
            }
        }
    }
    return location;
}

std::string CutToBuffer(std::string_view s, int bufferChars)
{
    if (bufferChars <= 0)
        return {};
    const size_t keep = static_cast<size_t>(bufferChars) - 1;
    size_t characters = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && characters++ == keep)
            return std::string(s.substr(0, i));
    }
    return std::string(s);
}

std::string_view StripQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Names and values that would read back as something else, or split a line, are refused.
bool WritableEntry(std::string_view section, std::string_view key, std::string_view value)
{
    const auto singleLine = [](std::string_view s) {
        return IsValidUtf8(s) && s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
    };
    if (!singleLine(section) || !singleLine(key) || !singleLine(value))
        return false;
    if (Trim(section).empty() || section.find(']') != std::string_view::npos)
        return false;
    const std::string_view trimmedKey = Trim(key);
    return !trimmedKey.empty() && trimmedKey.front() != '[' && trimmedKey.front() != ';' &&
           key.find('=') == std::string_view::npos;
}

std::optional<std::string> Encode(Encoding encoding, const std::string& text)
{
    if (encoding == Encoding::Gb18030)
        return Utf8ToGb18030(text);
    return text;
}

bool AppendLine(Profile& profile, size_t at, std::string text, const std::string& ending)
{
    std::optional<std::string> raw = Encode(profile.encoding, text);
    if (!raw)
        return false;
    if (at > 0 && profile.lines[at - 1].ending.empty())
        profile.lines[at - 1].ending = ending;
    profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(at),
                         Line{std::move(*raw), ending, std::move(text)});
    return true;
}

std::string Serialise(const Profile& profile)
{
    std::string bytes = profile.bom ? std::string(kUtf8Bom) : std::string();
    for (const Line& line : profile.lines)
        bytes += line.raw + line.ending;
    return bytes;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Temporary file in the target's directory, flushed, then renamed over the target: a crash or
// a full disk leaves either the old file or the new one, never half of one.
bool ReplaceFile(const std::string& path, std::string_view bytes)
{
    std::string target = path;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link leads to, not the link.
        std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
        if (!real)
            return false;
        target = real.get();
    }
    const bool exists = stat(target.c_str(), &st) == 0;

    const size_t slash = target.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = target.substr(prefix.size());

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + "." + base + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = (!exists || fchmod(fd, st.st_mode & 07777) == 0) && WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the new file is in place whatever this answers.
    const int dirFd = open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

}  // namespace

std::string GetProfileString(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view defaultValue, int bufferChars)
{
    std::string bytes;
    if (ReadFileBytes(path, bytes) != ReadResult::Read)
        return CutToBuffer(defaultValue, bufferChars);
    const Profile profile = Parse(bytes);
    const Location location = Locate(profile, section, key);
    if (!location.key)
        return CutToBuffer(defaultValue, bufferChars);
    const Entry entry = Classify(*profile.lines[*location.key].text);
    return CutToBuffer(StripQuotes(entry.value), bufferChars);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value)
{
    if (!WritableEntry(section, key, value))
        return false;
    std::string bytes;
    const ReadResult read = ReadFileBytes(path, bytes);
    if (read == ReadResult::Failed)
        return false;  // an unreadable file must not be replaced by one holding a single key
    Profile profile = Parse(bytes);
    if (!profile.decodable)
        return false;  // neither UTF-8 nor GB18030: we could not write it back as it was

    const std::string ending =
        !profile.lines.empty() && !profile.lines.front().ending.empty() ? profile.lines.front().ending : "\n";
    const Location location = Locate(profile, section, key);
    bool ok = false;
    if (location.key) {
        Line& line = profile.lines[*location.key];
        std::string text = std::string(Classify(*line.text).name) + "=" + std::string(value);
        std::optional<std::string> raw = Encode(profile.encoding, text);
        if (raw) {
            line.raw = std::move(*raw);
            line.text = std::move(text);
            ok = true;
        }
    } else if (location.section) {
        ok = AppendLine(profile, location.lastEntry + 1, std::string(key) + "=" + std::string(value), ending);
    } else {
        ok = AppendLine(profile, profile.lines.size(), "[" + std::string(section) + "]", ending) &&
             AppendLine(profile, profile.lines.size(), std::string(key) + "=" + std::string(value), ending);
    }
    return ok && ReplaceFile(path, Serialise(profile));
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
