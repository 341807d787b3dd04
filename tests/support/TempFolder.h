// Temporary folders of the tests: a fresh folder under $TMPDIR (else /tmp) removed with all it
// holds, optionally the current directory meanwhile, so that a run's settings file and saved
// records land there and never in the source tree; and whole-file reads and writes.
#pragma once

#include <string>

class TempFolder {
public:
    // The folder's name starts with `prefix`, so a leftover tells which tests made it.
    explicit TempFolder(const std::string& prefix = "morven-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Creates the subfolder `name` (owner only) and returns its path.
    std::string Make(const std::string& name) const;

private:
    std::string m_path;
};

// `path` is the current directory while the object lives; the previous one comes back after.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::string& path);
    ~ScopedCurrentDirectory();
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::string m_previous;
};

// A temporary folder that is the current directory for its lifetime.
class TempWorkDir : public TempFolder {
public:
    explicit TempWorkDir(const std::string& prefix = "morven-work") : TempFolder(prefix) {}

private:
    ScopedCurrentDirectory m_current{Path()};
};

// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
// Replaces the file with `bytes`; throws when it cannot be written.
void WriteBytes(const std::string& path, const std::string& bytes);
