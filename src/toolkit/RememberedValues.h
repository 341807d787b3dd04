// What the technician types and picks on a window, kept across restarts in the user's
// configuration folder ($XDG_CONFIG_HOME/Morven/MorvenConsole.conf, through QSettings), never
// in MorvenConsole.ini. Only the user's own input is stored: a value the program puts into a
// control, one read from the camera above all, never replaces what the user gave.
#pragma once

#include <QSettings>
#include <optional>
#include <string>

namespace toolkit {

class Dialog;

// The store itself.
class UiStateStore : public QSettings {
public:
    UiStateStore();
};

class RememberedValues {
public:
    // `group` names the window in the store.
    RememberedValues(Dialog& dialog, std::string group);

    // Each restores the stored value into control `id` now and stores the user's later input:
    // the text typed into an edit, the entry picked in a drop-down list (a stored index the
    // list no longer has is left alone), the check mark clicked on a check box.
    void Edit(int id, const char* key);
    void Combo(int id, const char* key);
    void Check(int id, const char* key);

    // A value of the window's own, such as a choice among radio buttons.
    std::optional<int> Int(const char* key) const;
    void SetInt(const char* key, int value) const;

private:
    QString Key(const char* key) const;

    Dialog& m_dialog;
    QString m_group;
};

}  // namespace toolkit
