/*
 * Restores a dialog's controls from the user's settings and writes the user's later changes back
 * as they happen. Edit, Combo and Check each find the control, apply a usable stored value and
 * then connect a signal that the user's actions raise. They therefore need the controls to exist
 * already, and do nothing when the id has no control of the right kind.
 */
#include "toolkit/RememberedValues.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "toolkit/Dialog.h"

namespace toolkit {

UiStateStore::UiStateStore()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morven"),
                QStringLiteral("MorvenConsole"))
{
}

RememberedValues::RememberedValues(Dialog& dialog, std::string group)
    : m_dialog(dialog), m_group(QString::fromStdString(group))
{
}

QString RememberedValues::Key(const char* key) const { return m_group + QLatin1Char('/') + QLatin1String(key); }

// The handler holds its own copy of the full key, not `this`, so it may outlive this object; it is
// disconnected when the edit is destroyed.
void RememberedValues::Edit(int id, const char* key)
{
    auto* edit = m_dialog.ControlAs<QLineEdit>(id);
    if (!edit)
        return;
    if (const QVariant stored = UiStateStore().value(Key(key)); stored.isValid())
        edit->setText(stored.toString());
    // textEdited: typing only, never a text the program sets.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [name = Key(key)](const QString& text) { UiStateStore().setValue(name, text); });
}

void RememberedValues::Combo(int id, const char* key)
{
    auto* combo = m_dialog.ControlAs<QComboBox>(id);
    if (!combo)
        return;
    bool ok = false;
    const int stored = UiStateStore().value(Key(key)).toInt(&ok);
    // The list must be filled before this call: a stored 3 is ignored while there are only three
    // entries.
    if (ok && stored >= 0 && stored < combo->count())
        combo->setCurrentIndex(stored);
    QObject::connect(combo, &QComboBox::activated, combo,
                     [name = Key(key)](int index) { UiStateStore().setValue(name, index); });
}

void RememberedValues::Check(int id, const char* key)
{
    auto* box = m_dialog.ControlAs<QAbstractButton>(id);
    if (!box)
        return;
    if (const QVariant stored = UiStateStore().value(Key(key)); stored.isValid())
        box->setChecked(stored.toBool());
    QObject::connect(box, &QAbstractButton::clicked, box,
                     [name = Key(key)](bool checked) { UiStateStore().setValue(name, checked); });
}

std::optional<int> RememberedValues::Int(const char* key) const
{
    bool ok = false;
    const int value = UiStateStore().value(Key(key)).toInt(&ok);
    // Tells a stored 0 from a value that is missing or not a number.
    return ok ? std::optional<int>(value) : std::nullopt;
}

void RememberedValues::SetInt(const char* key, int value) const { UiStateStore().setValue(Key(key), value); }

}  // namespace toolkit
