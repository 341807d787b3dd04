/*
 * Publishes a device as a symbolic link COM<n> in a port folder and takes the link away again on
 * destruction. ResolveDir picks the folder, the constructor creates it and settles on a number,
 * Inspect judges what already stands under a name, and TryCreate makes the link and records its
 * path and number. Looking and creating are separate steps, so the result of symlink, which fails
 * on an existing name, decides between two simulators after the same number.
 */
#include "PortLink.h"

#include "Hex.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace camsim {

namespace {

constexpr int kFirstDefaultNumber = 200;  // clear of real adapters, which map to low numbers
constexpr int kLastNumber = 256;

std::string EnvValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

void MakeFolder(const std::string& dir)
{
    // Creates one level per turn: "/run/cam/ports" gives "/run", "/run/cam", then the whole path
    // when no slash is left. The search starts at 1 to skip the root slash.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error(Format("cannot create port folder %s: %s", part.c_str(), std::strerror(errno)));
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0)
        throw std::runtime_error(Format("cannot use port folder %s: %s", dir.c_str(), std::strerror(errno)));
    // mkdir also reports EEXIST for a plain file, so the loop above does not prove that the path
    // is a folder.
    if (!S_ISDIR(info.st_mode))
        throw std::runtime_error(Format("port folder %s is not a directory", dir.c_str()));
    // Another user's folder could redirect our link; the console ignores such a folder as well.
    if (info.st_uid != ::geteuid())
        throw std::runtime_error(Format("port folder %s belongs to another user", dir.c_str()));
}

}  // namespace

std::string CPortLink::ResolveDir(const std::optional<std::string>& option)
{
    // An empty value counts as not given, here and for both variables below.
    if (option && !option->empty())
        return *option;
    if (const std::string dir = EnvValue("MORVEN_PORT_DIR"); !dir.empty())
        return dir;
    if (const std::string runtime = EnvValue("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime + "/morven-ports";
    // The user id in the name keeps users apart in the shared /tmp; MakeFolder refuses a folder
    // that another user owns.
    return Format("/tmp/morven-ports-%u", static_cast<unsigned>(::getuid()));
}

CPortLink::CPortLink(const std::string& dir, std::optional<int> com, const std::string& devicePath)
    : m_dir(dir), m_device(devicePath)
{
    MakeFolder(m_dir);
    // A requested number is used or refused, with no fallback to another one.
    if (com) {
        const std::string path = Format("%s/COM%d", m_dir.c_str(), *com);
        std::string target;
        const Slot slot = Inspect(path, target);
        switch (slot) {
        case Slot::Live:
            throw std::runtime_error(
                Format("COM%d is taken: %s points to the live device %s", *com, path.c_str(), target.c_str()));
        case Slot::NotALink:
            throw std::runtime_error(Format("COM%d is taken: %s exists and is not a link", *com, path.c_str()));
        case Slot::Free:
        case Slot::Stale:
            if (!TryCreate(*com, slot == Slot::Stale))
                throw std::runtime_error(Format("cannot create the link %s: %s", path.c_str(), std::strerror(errno)));
            return;
        }
    }
    for (int number = kFirstDefaultNumber; number <= kLastNumber; ++number) {
        std::string target;
        const Slot slot = Inspect(Format("%s/COM%d", m_dir.c_str(), number), target);
        // Unlike a requested number, a failed creation here just moves the search on to the next
        // number.
        if ((slot == Slot::Free || slot == Slot::Stale) && TryCreate(number, slot == Slot::Stale))
            return;
    }
    throw std::runtime_error(
        Format("no free port number from COM%d to COM%d in %s", kFirstDefaultNumber, kLastNumber, m_dir.c_str()));
}

// Runs only after a constructor that succeeded, so m_path is set. CSimulator declares its pty
// before the link, so the link goes while the device still exists.
CPortLink::~CPortLink()
{
    // Only our own link: another simulator may have taken the number after a crash of ours.
    char target[4096] = {};
    const ssize_t n = ::readlink(m_path.c_str(), target, sizeof target - 1);
    if (n > 0 && m_device == std::string(target, static_cast<size_t>(n)))
        ::unlink(m_path.c_str());
}

CPortLink::Slot CPortLink::Inspect(const std::string& path, std::string& target)
{
    struct stat info {};
    // With lstat a dangling link still counts as an entry; stat would follow it and make the name
    // look free.
    if (::lstat(path.c_str(), &info) != 0)
        return Slot::Free;
    if (!S_ISLNK(info.st_mode))
        return Slot::NotALink;
    char buffer[4096] = {};
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    target = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode))
        return Slot::Stale;
    // A pty made after the link is not the one it was made for: a simulator killed with
    // SIGKILL left the link, and the kernel gave the number to another program.
    const unsigned major = major(device.st_rdev);
    const bool pty = major >= 136 && major <= 143;
    // Seconds decide first and nanoseconds break a tie: a link made at 100.5 s and a device
    // changed at 100.7 s make the device newer, hence Stale. Equal times count as Live.
    const bool newer = device.st_ctim.tv_sec != info.st_mtim.tv_sec ? device.st_ctim.tv_sec > info.st_mtim.tv_sec
                                                                    : device.st_ctim.tv_nsec > info.st_mtim.tv_nsec;
    return pty && newer ? Slot::Stale : Slot::Live;
}

bool CPortLink::TryCreate(int number, bool replaceStale)
{
    const std::string path = Format("%s/COM%d", m_dir.c_str(), number);
    // symlink never overwrites, so a stale entry has to go first.
    if (replaceStale)
        ::unlink(path.c_str());
    if (::symlink(m_device.c_str(), path.c_str()) != 0)
        return false;  // EEXIST: another simulator took the number in between
    m_path = path;
    m_number = number;
    return true;
}

}  // namespace camsim
