// The port folder entry COM<n> that makes the pty a port of the console's list.
// Never replaces a link to a live device or a file it did not make; removes only its own link.
#pragma once

#include <optional>
#include <string>

namespace camsim {

class CPortLink {
public:
    // The folder: the option, else $MORVEN_PORT_DIR, $XDG_RUNTIME_DIR/morven-ports, /tmp/morven-ports-$UID.
    static std::string ResolveDir(const std::optional<std::string>& option);

    // Creates the folder (mode 0700) when missing and the link; throws std::runtime_error on refusal.
    CPortLink(const std::string& dir, std::optional<int> com, const std::string& devicePath);
    ~CPortLink();
    CPortLink(const CPortLink&) = delete;
    CPortLink& operator=(const CPortLink&) = delete;

    int Number() const { return m_number; }
    const std::string& Path() const { return m_path; }

private:
    enum class Slot { Free, Stale, Live, NotALink };
    static Slot Inspect(const std::string& path, std::string& target);
    bool TryCreate(int number, bool replaceStale);

    std::string m_dir;
    std::string m_device;
    std::string m_path;
    int m_number = 0;
};

}  // namespace camsim
