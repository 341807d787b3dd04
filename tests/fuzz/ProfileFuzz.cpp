// libFuzzer target: the private-profile reader and writer on any file content. Every value
// read is valid UTF-8 within its buffer; a write that succeeds reads back, and every other
// key reads as it did before it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/PrivateProfile.h"

namespace {

constexpr const char* kSections[] = {"s", "S", "端口配置信息", "t", "[s]"};
constexpr const char* kKeys[] = {"k", "K", "a", "波特率", "k="};
constexpr int kBuffer = 10;

std::string FilePath()
{
    // tmpfs, where there is one: the writes flush the file each time.
    namespace fs = std::filesystem;
    const fs::path folder = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return (folder / ("morven-profile-fuzz-" + std::to_string(getpid()) + ".ini")).string();
}

std::string Read(const std::string& path, const char* section, const char* key)
{
    const std::string value = platform::GetProfileString(path, section, key, "\x01", kBuffer);
    size_t characters = 0;
    for (unsigned char c : value)
        characters += (c & 0xC0) != 0x80;
    if (!platform::IsValidUtf8(value) || characters > kBuffer - 1)
        std::abort();
    return value;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FilePath();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> before;
    for (const char* section : kSections)
        for (const char* key : kKeys)
            before.push_back(Read(path, section, key));

    if (platform::WriteProfileString(path, "s", "k", "是9")) {
        size_t i = 0;
        for (const char* section : kSections) {
            for (const char* key : kKeys) {
                const std::string after = Read(path, section, key);
                const bool written = SameName(section, "s") && SameName(key, "k");
                if (after != (written ? "是9" : before[i]))
                    std::abort();
                ++i;
            }
        }
    }
    std::filesystem::remove(path);
    return 0;
}
