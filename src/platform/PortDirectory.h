// The list of present serial ports, named COMn as the console and its settings file
// expect. Each number maps to one device by a fixed rule, so a device keeps its number.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct PortEntry {
    int number = 0;      // n of COMn, 1..256
    std::string device;  // the path to open
    // The USB adapter behind the device, as its descriptor names it; empty for any other device
    // and for a descriptor without the string.
    std::string usbProduct;
    std::string usbSerial;
};

#ifdef _WIN32
// On Windows the list is the registry's: the values of HARDWARE\DEVICEMAP\SERIALCOMM under
// the local machine hive, in the registry's order, each port opened as \\.\COMn.
class PortDirectory {
public:
    PortDirectory();
    // A key of the current user's hive laid out as SERIALCOMM, for tests.
    explicit PortDirectory(std::string userKeyForTests);

    // Nothing when the key cannot be opened: the ports are unknown, not absent.
    std::optional<std::vector<PortEntry>> Scan() const;
    std::vector<PortEntry> List() const { return Scan().value_or(std::vector<PortEntry>{}); }
    std::optional<std::string> DeviceFor(int portNumber) const;
    // Whether the key holds `portNumber`; false when it cannot be opened.
    bool IsPresent(int portNumber) const;
    // The registry's list has no folder of links that could be refused.
    std::string FolderRefusal() const { return {}; }

private:
    bool m_userHive = false;
    std::string m_key = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
};
#else
class PortDirectory {
public:
    // The system's ports: /dev, /sys/class/tty and the user's port folder.
    PortDirectory();
    // Explicit roots, for tests.
    PortDirectory(std::string devRoot, std::string sysTtyRoot, std::string portFolder);

    // Present ports in ascending number order. A link in the port folder takes the
    // number from a device of the fixed rule; only links of this user that lead to a terminal
    // device count.
    std::vector<PortEntry> List() const;
    // The same; the folders are always readable (a missing one holds no ports).
    std::optional<std::vector<PortEntry>> Scan() const { return List(); }
    std::optional<std::string> DeviceFor(int portNumber) const;
    // Whether List() holds `portNumber`, from that port's own device and link alone: a few
    // system calls, for a watch that asks every second.
    bool IsPresent(int portNumber) const;

    // Why the port folder is not read, naming it and its mode, when other users may write to
    // it (its links could then lead anywhere); empty otherwise.
    std::string FolderRefusal() const;

private:
    std::string m_devRoot;
    std::string m_sysTtyRoot;
    std::string m_portFolder;
};

// $MORVEN_PORT_DIR, else $XDG_RUNTIME_DIR/morven-ports, else /tmp/morven-ports-$UID.
std::string DefaultPortFolder();
#endif

// The device of the first entry numbered `portNumber`.
inline std::optional<std::string> PortDirectory::DeviceFor(int portNumber) const
{
    for (PortEntry& e : List())
        if (e.number == portNumber)
            return std::move(e.device);
    return std::nullopt;
}

}  // namespace platform
