/*
 * Makes uniquely named folders that vanish with their object, switches the process's current
 * directory for a scope, and reads or writes whole files as binary. In TempWorkDir the switch is a
 * member and the folder a base class, so the old directory is back before the folder is removed.
 */
#include "support/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

TempFolder::TempFolder(const std::string& prefix)
{
#ifdef _WIN32
    // No mkdtemp: the process id and a counter make the name, the creation the claim.
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // Shared by all objects of the process, so a later folder starts at a number not tried before.
    static unsigned counter = 0;
    for (int attempt = 0; m_path.empty() && attempt < 1000; ++attempt) {
        const std::filesystem::path candidate =
            base / (prefix + "-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++));
        // An existing folder gives false rather than an error, and the next number is tried.
        if (std::filesystem::create_directory(candidate))
            m_path = candidate.generic_string();
    }
    if (m_path.empty())
        throw std::runtime_error("cannot create a temporary folder under " + base.string());
#else
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    // mkdtemp has replaced the X's in place, so the pattern is now the real path.
    m_path = pattern;
#endif
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::Make(const std::string& name) const
{
    const std::string path = File(name);
#ifdef _WIN32
    std::filesystem::create_directory(path);
#else
    // A folder that already exists is accepted, so a repeated call returns the same path.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("mkdir " + path + ": " + std::strerror(errno));
#endif
    return path;
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& path)
    : m_previous(std::filesystem::current_path().string())
{
    std::filesystem::current_path(path);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer first, so the check below also sees a late write failure.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
