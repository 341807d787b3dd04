// Every message box and file dialog goes through the installed prompter, so the GUI
// shows Qt dialogs, the CLI writes to stderr and tests answer as they please.
#pragma once

#include <string>

namespace platform {

class IPrompter {
public:
    virtual ~IPrompter() = default;
    // A modal message with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // A file-open dialog; `filter` is in the "Name (*.x)|*.x|...||" form. Empty result = cancelled.
    virtual std::string ChooseFile(const std::string& filter) = 0;
};

// The prompter in use; without one installed, messages go to stderr and file dialogs cancel.
IPrompter& Prompter();
// Installs `prompter` (not owned); nullptr restores the default.
void InstallPrompter(IPrompter* prompter);

// Shorthands for the common case.
void ShowMessage(const std::string& text, const std::string& caption = {});
std::string ChooseFile(const std::string& filter);

}  // namespace platform
