// Every message box and file dialog goes through the installed prompter, so the GUI
// shows Qt dialogs, the CLI writes to stderr and tests answer as they please.
#pragma once

#include <string>
#include <vector>

namespace platform {

class IPrompter {
public:
    virtual ~IPrompter() = default;
    // A modal message with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // A file-open dialog; `filter` is in the "Name (*.x)|*.x|...||" form. Empty result = cancelled.
    virtual std::string ChooseFile(const std::string& filter) = 0;
    // A file-save dialog for the files of our own additions (logs, images): it asks before
    // replacing a file. Prompters without one answer as their open dialog does.
    virtual std::string ChooseSaveFile(const std::string& filter) { return ChooseFile(filter); }
    // A file-save dialog that leaves a file that exists to the caller, who asks what to do
    // with it. Prompters without one answer as their open dialog does.
    virtual std::string ChooseFileToWrite(const std::string& filter) { return ChooseFile(filter); }
    // A question answered by one of `choices` (buttons beside "取消", the first the default):
    // its index, or -1 when it was dismissed. Prompters that cannot ask answer -1.
    virtual int AskChoice(const std::string& /*text*/, const std::vector<std::string>& /*choices*/) { return -1; }
    // A message that does not wait for the user: shown while the caller goes on, so that a
    // wait already in progress beneath it is not held up. One such notice is up at a time.
    virtual void ShowNotice(const std::string& text) { ShowMessage(text, {}); }
};

// The prompter in use; without one installed, messages go to stderr and file dialogs cancel.
IPrompter& Prompter();
// Installs `prompter` (not owned); nullptr restores the default.
void InstallPrompter(IPrompter* prompter);

// Shorthands for the common case.
void ShowMessage(const std::string& text, const std::string& caption = {});
std::string ChooseFile(const std::string& filter);
std::string ChooseSaveFile(const std::string& filter);
std::string ChooseFileToWrite(const std::string& filter);
int AskChoice(const std::string& text, const std::vector<std::string>& choices);
void ShowNotice(const std::string& text);

}  // namespace platform
