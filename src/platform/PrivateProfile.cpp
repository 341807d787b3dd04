#include "platform/PrivateProfile.h"

#include "platform/CodePage.h"
#include "platform/FileAccess.h"

#include <deque>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

enum class Encoding { Utf8, Gb18030, Utf16Le };

struct Line {
    std::string_view raw;     // as stored, in the file's encoding, without the line end
    std::string_view text;    // raw as UTF-8; empty when raw does not decode
    std::string_view ending;  // "\n", "\r\n", a bare "\r", or empty
    bool decodable = true;
};

struct Piece {
    std::string_view content;
    std::string_view ending;
};

// 0x0A and 0x0D never occur inside a GB18030 character, so the raw bytes split as the text does.
// A line ends at LF, CRLF or a bare CR (an old Mac editor's line end).
std::vector<Piece> SplitLines(std::string_view bytes)
{
    std::vector<Piece> pieces;
    while (!bytes.empty()) {
        const size_t end = bytes.find_first_of("\r\n");
        Piece piece{bytes.substr(0, end), {}};
        size_t endingSize = 0;
        if (end != std::string_view::npos)
            endingSize = bytes.substr(end, 2) == "\r\n" ? 2 : 1;
        piece.ending = bytes.substr(piece.content.size(), endingSize);
        bytes.remove_prefix(piece.content.size() + endingSize);
        pieces.push_back(piece);
    }
    return pieces;
}

// The file's lines as views into its own buffers, decoded once for the whole file. Edits keep
// their new lines in owned storage, so a large file is never copied line by line.
class Profile {
public:
    explicit Profile(std::string bytes);
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    bool Decodable() const { return m_decodable; }
    const std::vector<Line>& Lines() const { return m_lines; }
    // The ending new lines take: the first line's, else LF; the bare CR of a file's only line
    // is taken for a CRLF cut short.
    std::string_view Ending() const;

    // Replaces line `at`, or inserts before it when insert is set; false when text cannot be
    // stored in the file's encoding.
    bool SetLine(size_t at, std::string text, bool insert);
    std::optional<std::string> Serialise() const;

private:
    std::string_view Keep(std::string s) { return m_owned.emplace_back(std::move(s)); }
    void SetLines(std::string_view raw, std::string_view text);
    void SetLinesEachOnItsOwn(std::string_view raw);

    Encoding m_encoding = Encoding::Utf8;
    bool m_bom = false;
    bool m_decodable = true;
    std::string m_bytes;
    std::string m_text;               // the whole file as UTF-8, where that is not m_bytes itself
    std::deque<std::string> m_owned;  // lines edited or decoded one by one; a deque never moves them
    std::vector<Line> m_lines;
};

Profile::Profile(std::string bytes) : m_bytes(std::move(bytes))
{
    std::string_view content = m_bytes;
    if (content.starts_with(kUtf8Bom)) {
        m_bom = true;
        content.remove_prefix(kUtf8Bom.size());
    } else if (content.starts_with(kUtf16LeBom)) {
        // Line ends cannot be found in UTF-16 bytes: the lines are kept as UTF-8 and the whole
        // file is encoded again when written.
        m_encoding = Encoding::Utf16Le;
        m_bom = true;
        std::optional<std::string> text = Utf16LeToUtf8(content.substr(kUtf16LeBom.size()));
        m_decodable = text.has_value();
        m_text = std::move(text).value_or(std::string());
        SetLines(m_text, m_text);
        return;
    }
    if (IsValidUtf8(content)) {
        SetLines(content, content);
        return;
    }
    if (m_bom) {
        SetLinesEachOnItsOwn(content);
        return;
    }
    // What a Chinese Windows PC writes through the ANSI profile functions.
    m_encoding = Encoding::Gb18030;
    if (std::optional<std::string> text = Gb18030ToUtf8(content)) {
        m_text = std::move(*text);
        SetLines(content, m_text);
    } else {
        SetLinesEachOnItsOwn(content);  // some lines do not convert; the others are still read
    }
}

void Profile::SetLines(std::string_view raw, std::string_view text)
{
    const std::vector<Piece> rawPieces = SplitLines(raw);
    const std::vector<Piece> textPieces = text.data() == raw.data() ? rawPieces : SplitLines(text);
    if (textPieces.size() != rawPieces.size()) {
        SetLinesEachOnItsOwn(raw);  // a converter that changed line ends: trust no pairing
        return;
    }
    m_lines.reserve(rawPieces.size());
    for (size_t i = 0; i < rawPieces.size(); ++i)
        m_lines.push_back({rawPieces[i].content, textPieces[i].content, rawPieces[i].ending});
}

void Profile::SetLinesEachOnItsOwn(std::string_view raw)
{
    for (const Piece& piece : SplitLines(raw)) {
        Line line{piece.content, {}, piece.ending};
        if (m_encoding == Encoding::Utf8) {
            line.decodable = IsValidUtf8(piece.content);
            line.text = line.decodable ? piece.content : std::string_view();
        } else if (std::optional<std::string> text = Gb18030ToUtf8(piece.content)) {
            line.text = Keep(std::move(*text));
        } else {
            line.decodable = false;
        }
        m_decodable = m_decodable && line.decodable;
        m_lines.push_back(line);
    }
}

std::string_view Profile::Ending() const
{
    if (m_lines.empty() || m_lines.front().ending.empty())
        return "\n";
    return m_lines.front().ending == "\r" && m_lines.size() == 1 ? "\r\n" : m_lines.front().ending;
}

bool Profile::SetLine(size_t at, std::string text, bool insert)
{
    std::string_view raw;
    if (m_encoding == Encoding::Gb18030) {
        std::optional<std::string> encoded = Utf8ToGb18030(text);
        if (!encoded)
            return false;
        raw = Keep(std::move(*encoded));
    }
    const std::string_view kept = Keep(std::move(text));
    if (raw.empty())
        raw = kept;
    if (!insert) {
        m_lines[at].raw = raw;
        m_lines[at].text = kept;
        return true;
    }
    const std::string_view ending = Ending();
    if (at > 0) {
        // A last line without its line end gets one; a bare CR left by a cut CRLF is completed,
        // unless bare CRs are the file's own line ends.
        std::string_view& previous = m_lines[at - 1].ending;
        if (previous.empty())
            previous = ending;
        else if (previous == "\r" && ending != "\r")
            previous = "\r\n";
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line{raw, kept, ending});
    return true;
}

std::optional<std::string> Profile::Serialise() const
{
    std::string bytes;
    for (const Line& line : m_lines) {
        bytes += line.raw;
        bytes += line.ending;
    }
    if (m_encoding == Encoding::Utf16Le) {
        std::optional<std::string> utf16 = Utf8ToUtf16Le(bytes);
        if (!utf16)
            return std::nullopt;
        return std::string(kUtf16LeBom) + *utf16;
    }
    return m_bom ? std::string(kUtf8Bom) + bytes : bytes;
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
    const std::vector<Line>& lines = profile.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].decodable)
            continue;
        const Entry entry = Classify(lines[i].text);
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

// Applies one entry to the profile in memory.
bool Set(Profile& profile, const ProfileEntry& entry)
{
    const Location location = Locate(profile, entry.section, entry.key);
    const std::string line = std::string(entry.key) + "=" + std::string(entry.value);
    if (location.key) {
        const std::string_view storedName = Classify(profile.Lines()[*location.key].text).name;
        return profile.SetLine(*location.key, std::string(storedName) + "=" + std::string(entry.value), false);
    }
    if (location.section)
        return profile.SetLine(location.lastEntry + 1, line, true);
    const size_t end = profile.Lines().size();
    return profile.SetLine(end, std::string("[").append(entry.section) + "]", true) &&
           profile.SetLine(end + 1, line, true);
}

enum class UpdateMode { Always, OnlyWhenMissing };

enum class UpdateResult { Written, AlreadyThere, Failed };

// One locked read-modify-replace cycle.
UpdateResult Update(const std::string& path, std::span<const ProfileEntry> entries, UpdateMode mode)
{
    for (const ProfileEntry& entry : entries) {
        if (!WritableEntry(entry.section, entry.key, entry.value))
            return UpdateResult::Failed;
    }
    const CFileLock lock(path, CFileLock::Mode::Exclusive);
    std::string bytes;
    const ReadResult read = ReadFileBytes(path, bytes);
    if (read == ReadResult::Failed)
        return UpdateResult::Failed;  // an unreadable file must not be replaced by one holding a single key
    if (read == ReadResult::Read && mode == UpdateMode::OnlyWhenMissing)
        return UpdateResult::AlreadyThere;
    Profile profile(std::move(bytes));
    if (!profile.Decodable())
        return UpdateResult::Failed;  // in no encoding we know: we could not write it back as it was
    for (const ProfileEntry& entry : entries) {
        if (!Set(profile, entry))
            return UpdateResult::Failed;
    }
    const std::optional<std::string> serialised = profile.Serialise();
    return serialised && ReplaceFileContents(path, *serialised) ? UpdateResult::Written : UpdateResult::Failed;
}

}  // namespace

struct CProfileSnapshot::Lines {
    explicit Lines(std::string bytes) : profile(std::move(bytes)) {}
    Profile profile;
};

CProfileSnapshot::CProfileSnapshot(const std::string& path)
{
    std::string bytes;
    const CFileLock lock(path, CFileLock::Mode::Shared);
    if (ReadFileBytes(path, bytes) == ReadResult::Read)
        m_lines = std::make_unique<Lines>(std::move(bytes));
}

CProfileSnapshot::~CProfileSnapshot() = default;
CProfileSnapshot::CProfileSnapshot(CProfileSnapshot&&) noexcept = default;
CProfileSnapshot& CProfileSnapshot::operator=(CProfileSnapshot&&) noexcept = default;

std::string CProfileSnapshot::Get(std::string_view section, std::string_view key, std::string_view defaultValue,
                                  int bufferChars) const
{
    if (!m_lines)
        return CutToBuffer(defaultValue, bufferChars);
    const Profile& profile = m_lines->profile;
    const Location location = Locate(profile, section, key);
    if (!location.key)
        return CutToBuffer(defaultValue, bufferChars);
    const Entry entry = Classify(profile.Lines()[*location.key].text);
    return CutToBuffer(StripQuotes(entry.value), bufferChars);
}

std::string GetProfileString(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view defaultValue, int bufferChars)
{
    return CProfileSnapshot(path).Get(section, key, defaultValue, bufferChars);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    const ProfileEntry entry{section, key, value};
    return WriteProfileStrings(path, std::span(&entry, 1));
}

bool WriteProfileStrings(const std::string& path, std::span<const ProfileEntry> entries)
{
    return Update(path, entries, UpdateMode::Always) == UpdateResult::Written;
}

ProfileCreation CreateProfile(const std::string& path, std::span<const ProfileEntry> entries)
{
    switch (Update(path, entries, UpdateMode::OnlyWhenMissing)) {
    case UpdateResult::Written: return ProfileCreation::Created;
    case UpdateResult::AlreadyThere: return ProfileCreation::AlreadyThere;
    case UpdateResult::Failed: break;
    }
    return ProfileCreation::Failed;
}

}  // namespace platform
