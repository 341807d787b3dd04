// morvenctl's prompter: every message the console would show in a box goes to stderr as it
// stands.
#pragma once

#include <string>

#include "platform/Prompt.h"

namespace cli {

// One message box's text on stderr, on a line of its own beside a progress line.
void WriteMessage(const std::string& text);

class CStderrPrompter final : public platform::IPrompter {
public:
    void ShowMessage(const std::string& text, const std::string& caption) override;
    // The file a command was given stands in for the file dialog's choice.
    std::string ChooseFile(const std::string& filter) override;

    void SetFileAnswer(std::string path) { m_fileAnswer = std::move(path); }

private:
    std::string m_fileAnswer;
};

}  // namespace cli
