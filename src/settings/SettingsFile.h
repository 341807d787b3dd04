// Where MorvenConsole.ini lives, and one section of it read and written the way every settings
// reader does: 10-character values, fallbacks written back at once, write failures ignored.
#pragma once

#include "platform/PrivateProfile.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The current directory at the moment of the call followed by the file name: the file follows
// the process when it changes directory, so it is never cached.
std::string SettingsFilePath();

// Told the path of a settings file that a write could not keep, once for each path since it was
// installed (the console shows it on its status line, morvenctl on stderr); empty: nobody.
// Called on the thread that wrote.
using SettingsFailureHandler = std::function<void(const std::string& path)>;
void SetSettingsFailureHandler(SettingsFailureHandler handler);
// What the console and morvenctl say of it.
std::string SettingsFailureText(const std::string& path);

class CSettingsSection {
public:
    CSettingsSection(std::string path, std::string_view section);

    std::string Read(std::string_view key, std::string_view readDefault = {}) const;

    // A file that cannot be written is not an error to the console: it goes on with the values
    // it holds and takes the same fallbacks again at the next read; the failure handler hears it.
    void Write(std::string_view key, std::string_view text) const;

    struct KeyText {
        std::string_view key;
        std::string_view text;
    };
    // Several keys as one update of the file, so no other writer sees the section half written.
    void Write(std::span<const KeyText> keys) const;

    // What accept makes of the key's text; for a text it refuses, fallback, with fallbackText
    // written back so the file repairs itself.
    template <class T, class Accept>
    T ReadOr(std::string_view key, std::string_view readDefault, Accept accept, T fallback,
             std::string_view fallbackText) const
    {
        if (std::optional<T> value = accept(Read(key, readDefault)))
            return *value;
        Write(key, fallbackText);
        return fallback;
    }

private:
    std::string m_path;
    std::string m_section;
    // The file as read for this section's reads since the last write: a section is read key
    // by key, and a large file is then read and decoded once.
    mutable std::optional<platform::CProfileSnapshot> m_snapshot;
};

// Creates the file with the 25 keys of all three sections, in order, unless a file is there
// already; one locked step, so the file is never seen half made.
platform::ProfileCreation CreateSettingsFile(const std::string& path);
