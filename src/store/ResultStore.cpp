/*
 * Picks the storage engine by the form of the URL, and supplies the default file path and the
 * recipe hash.
 */
#include "ResultStore.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "LineStore.h"
#include "SqliteStore.h"

std::string DefaultStorePath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder;
    // An empty variable counts as unset; without HOME the path starts at the current directory.
    if (data && *data) {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return folder + "/Morven/results.sqlite";
}

std::unique_ptr<IResultStore> OpenResultStore(const std::string& url)
{
    constexpr std::string_view kSqlite = "sqlite:";
    if (url.empty())
        return std::make_unique<CSqliteStore>(DefaultStorePath());
    if (url.starts_with("postgresql://") || url.starts_with("postgres://"))
        return std::make_unique<CLineStore>(url, DefaultStorePath());
    if (url.starts_with(kSqlite))
        return std::make_unique<CSqliteStore>(url.substr(kSqlite.size()));
    // Reached only by schemes not taken above, so a mistyped URL is refused and does not become a
    // file of that name.
    if (url.find("://") != std::string::npos)
        throw StoreError("results store: unknown kind of URL " + url + " (a path, sqlite:PATH or postgresql://...)");
    return std::make_unique<CSqliteStore>(url);
}

std::string RecipeHash(const std::string& text)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    // The byte must be unsigned: a signed one above 0x7F would be sign-extended and flip the upper
    // bits as well.
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    // 16 digits and the terminating null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}
