// The GUI's prompter: message boxes with an OK button and the file-open dialog, as Qt
// dialogs over the active window. Install it with platform::InstallPrompter.
#pragma once

#include <QPointer>
#include <QString>
#include <string>

#include "platform/Prompt.h"

class QMessageBox;

namespace toolkit {

class QtPrompter final : public platform::IPrompter {
public:
    // `defaultCaption` (the product title) captions every message box that names none.
    explicit QtPrompter(std::string defaultCaption);
    ~QtPrompter() override;

    void ShowMessage(const std::string& text, const std::string& caption) override;
    std::string ChooseFile(const std::string& filter) override;
    std::string ChooseSaveFile(const std::string& filter) override;
    std::string ChooseFileToWrite(const std::string& filter) override;
    int AskChoice(const std::string& text, const std::vector<std::string>& choices) override;
    // A message box without a modal loop of its own; a second notice while one is up
    // replaces its text instead of stacking boxes.
    void ShowNotice(const std::string& text) override;

private:
    enum class FileDialog { Open, Save, SaveUnasked };
    std::string RunFileDialog(const std::string& filter, FileDialog kind);

    std::string m_defaultCaption;
    QPointer<QMessageBox> m_notice;
};

// "Name (*.x)|*.x|All Files (*.*)|*.*||" as Qt's "Name (*.x);;All Files (*)". A pattern
// of several extensions ("*.a;*.b") keeps them all; "*.*" means every file.
QString QtFileFilter(const std::string& filter);

}  // namespace toolkit
