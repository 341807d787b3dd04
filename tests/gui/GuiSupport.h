// Helpers of the GUI tests: a prompter that records instead of showing, bounded waits that
// keep the event loop running, and scoped folders, directories and variables.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Prompt.h"

namespace toolkit {
class Dialog;
}

namespace gui_test {

// Installed for its lifetime: every message box is recorded, file dialogs get `fileAnswer`.
class RecordingPrompter final : public platform::IPrompter {
public:
    RecordingPrompter();
    ~RecordingPrompter() override;

    void ShowMessage(const std::string& text, const std::string& caption) override;
    std::string ChooseFile(const std::string& filter) override;

    std::vector<std::string> messages;
    std::string fileAnswer;
};

// Runs the event loop until `done` holds or `timeoutMs` passed; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the event loop for `ms`.
void Spin(int ms);

// A fresh folder under /tmp, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Creates a subfolder (mode 0700) and returns its path.
    std::string Make(const std::string& name) const;

private:
    std::string m_path;
};

class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::string& path);
    ~ScopedCurrentDirectory();
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::string m_previous;
};

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_previous;
};

// The user picks entry `index` of drop-down list `id`.
void Choose(toolkit::Dialog& dialog, int id, int index);
// The user clicks control `id` with the mouse.
void Click(toolkit::Dialog& dialog, int id);

std::string ReadFile(const std::string& path);

}  // namespace gui_test
