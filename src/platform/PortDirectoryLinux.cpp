#include "platform/PortDirectory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

// Digits after `prefix` in `name`, or -1 when the name is not prefix + digits.
int NumberAfter(std::string_view name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return -1;
    int value = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9' || value > 1000)
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::vector<std::string> DirectoryNames(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

// 8250 drivers register ports that have no UART behind them; their type reads 0.
bool IsGhostSerial(const std::string& sysTtyRoot, const std::string& name)
{
    std::ifstream type(sysTtyRoot + "/" + name + "/type");
    int value = -1;
    return type >> value && value == 0;
}

// A folder another user owns, or may write to, could point our ports anywhere: only our own,
// writable by us alone, is read.
bool IsOwnFolder(const std::string& folder)
{
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The first line of a sysfs attribute, cut to a length a label can hold.
std::string Attribute(const std::string& path)
{
    constexpr size_t kMaxLength = 128;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line.substr(0, kMaxLength);
}

// A tty's sysfs device is the USB interface or a child of it; the USB device with its
// descriptor strings is the nearest folder above that has an idVendor.
void FillUsbAdapter(const std::string& sysTtyRoot, PortEntry& entry)
{
    constexpr int kLevels = 4;
    const std::string name = entry.device.substr(entry.device.rfind('/') + 1);
    char* resolved = ::realpath((sysTtyRoot + "/" + name + "/device").c_str(), nullptr);
    if (!resolved)
        return;
    std::string dir = resolved;
    std::free(resolved);
    for (int level = 0; level < kLevels && dir.size() > 1; ++level) {
        if (Exists(dir + "/idVendor")) {
            entry.usbProduct = Attribute(dir + "/product");
            entry.usbSerial = Attribute(dir + "/serial");
            return;
        }
        dir.resize(dir.rfind('/'));
    }
}

bool Later(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// A link of ours that leads to a character device other than the memory devices (/dev/null
// and its kind), and not to a pty made after the link: that one cannot be the pty the link was
// made for (camsim killed with SIGKILL leaves its link, and the kernel gives the number to the
// next terminal). Two stats.
bool IsPortLink(const std::string& link)
{
    struct stat linkInfo {};
    if (::lstat(link.c_str(), &linkInfo) != 0 || !S_ISLNK(linkInfo.st_mode) || linkInfo.st_uid != ::geteuid())
        return false;
    struct stat device {};
    if (::stat(link.c_str(), &device) != 0 || !S_ISCHR(device.st_mode))
        return false;  // dangling (the device is gone), or a file, a pipe, a folder
    constexpr unsigned kMemoryMajor = 1, kFirstPtySlaveMajor = 136, kLastPtySlaveMajor = 143;
    const unsigned major = major(device.st_rdev);
    if (major == kMemoryMajor)
        return false;
    const bool pty = major >= kFirstPtySlaveMajor && major <= kLastPtySlaveMajor;
    return !pty || !Later(device.st_ctim, linkInfo.st_mtim);
}

}  // namespace

std::string DefaultPortFolder()
{
    if (const char* dir = std::getenv("MORVEN_PORT_DIR"); dir && *dir)
        return dir;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        return std::string(run) + "/morven-ports";
    return "/tmp/morven-ports-" + std::to_string(::geteuid());
}

PortDirectory::PortDirectory() : PortDirectory("/dev", "/sys/class/tty", DefaultPortFolder()) {}

PortDirectory::PortDirectory(std::string devRoot, std::string sysTtyRoot, std::string portFolder)
    : m_devRoot(std::move(devRoot)), m_sysTtyRoot(std::move(sysTtyRoot)), m_portFolder(std::move(portFolder))
{
    ::mkdir(m_portFolder.c_str(), 0700);
}

std::vector<PortEntry> PortDirectory::List() const
{
    std::map<int, std::string> ports;
    for (const std::string& name : DirectoryNames(m_devRoot)) {
        int k;
        int number = -1;
        if ((k = NumberAfter(name, "ttyS")) >= 0 && k < 32) {
            if (!IsGhostSerial(m_sysTtyRoot, name))
                number = k + 1;
        } else if ((k = NumberAfter(name, "ttyUSB")) >= 0 && k < 32) {
            number = k + 33;
        } else if ((k = NumberAfter(name, "ttyACM")) >= 0 && k < 192) {
            number = k + 65;
        }
        if (number > 0)
            ports[number] = m_devRoot + "/" + name;
    }
    if (IsOwnFolder(m_portFolder)) {
        for (const std::string& name : DirectoryNames(m_portFolder)) {
            const int n = NumberAfter(name, "COM");
            if (n < 1 || n > 256)
                continue;
            const std::string link = m_portFolder + "/" + name;
            if (!IsPortLink(link))
                continue;
            char* target = ::realpath(link.c_str(), nullptr);
            if (!target)
                continue;
            ports[n] = target;
            std::free(target);
        }
    }
    std::vector<PortEntry> list;
    for (auto& [number, device] : ports) {
        PortEntry& entry = list.emplace_back();
        entry.number = number;
        entry.device = device;
        FillUsbAdapter(m_sysTtyRoot, entry);
    }
    return list;
}

std::string PortDirectory::FolderRefusal() const
{
    struct stat st {};
    if (::lstat(m_portFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return "端口文件夹 " + m_portFolder + " 的权限为 " + mode + "，其他用户也能写入，其中的端口不予使用";
}

bool PortDirectory::IsPresent(int portNumber) const
{
    if (portNumber < 1 || portNumber > 256)
        return false;
    if (IsOwnFolder(m_portFolder)) {
        if (IsPortLink(m_portFolder + "/COM" + std::to_string(portNumber)))
            return true;
    }
    if (portNumber <= 32) {
        const std::string name = "ttyS" + std::to_string(portNumber - 1);
        return Exists(m_devRoot + "/" + name) && !IsGhostSerial(m_sysTtyRoot, name);
    }
    const std::string name =
        portNumber <= 64 ? "ttyUSB" + std::to_string(portNumber - 33) : "ttyACM" + std::to_string(portNumber - 65);
    return Exists(m_devRoot + "/" + name);
}

}  // namespace platform
