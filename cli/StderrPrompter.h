// morvenctl's prompter: every message the console would show in a box goes to stderr as it
// stands, and is remembered so the exit code can say the camera did not answer as expected.
#pragma once

#include <string>

#include "platform/Prompt.h"

namespace cli {

class CStderrPrompter final : public platform::IPrompter {
public:
    void ShowMessage(const std::string& text, const std::string& caption) override;
    // The file a command was given stands in for the file dialog's choice.
    std::string ChooseFile(const std::string& filter) override;

    void SetFileAnswer(std::string path) { m_fileAnswer = std::move(path); }
    bool MessageShown() const { return m_messageShown; }

private:
    bool m_messageShown = false;
    std::string m_fileAnswer;
};

}  // namespace cli
