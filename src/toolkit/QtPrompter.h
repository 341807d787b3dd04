// The GUI's prompter: message boxes with an OK button and the file-open dialog, as Qt
// dialogs over the active window. Install it with platform::InstallPrompter.
#pragma once

#include <QString>
#include <string>

#include "platform/Prompt.h"

namespace toolkit {

class QtPrompter final : public platform::IPrompter {
public:
    // `defaultCaption` (the product title) captions every message box that names none.
    explicit QtPrompter(std::string defaultCaption);

    void ShowMessage(const std::string& text, const std::string& caption) override;
    std::string ChooseFile(const std::string& filter) override;

private:
    std::string m_defaultCaption;
};

// "Name (*.x)|*.x|All Files (*.*)|*.*||" as Qt's "Name (*.x);;All Files (*)". A pattern
// of several extensions ("*.a;*.b") keeps them all; "*.*" means every file.
QString QtFileFilter(const std::string& filter);

}  // namespace toolkit
