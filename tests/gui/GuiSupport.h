// Helpers of the GUI tests: a prompter that records instead of showing, bounded waits that
// keep the event loop running, and scoped variables (folders: support/TempFolder.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "support/TempFolder.h"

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
    int AskChoice(const std::string& text, const std::vector<std::string>& choices) override;

    std::vector<std::string> messages;
    std::string fileAnswer;
    // Run as a file dialog opens, before it answers.
    std::function<void()> onFileDialog;
    // Every question asked, and the index each is answered with (-1: "取消").
    std::vector<std::string> questions;
    int choiceAnswer = -1;
};

// Runs the event loop until `done` holds or `timeoutMs` passed; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the event loop for `ms`.
void Spin(int ms);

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

}  // namespace gui_test
