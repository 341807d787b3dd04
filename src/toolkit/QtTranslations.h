// Qt's own texts (the buttons of message boxes and file dialogs) in Chinese, to match every
// text of the console.
#pragma once

#include <QLocale>

class QTranslator;

namespace toolkit {

// The user's own Chinese variant; any other locale gets Simplified Chinese, the console's
// language.
QLocale QtTextsLocale(const QLocale& user);

// Loads Qt's translations for QtTextsLocale(user) from Qt's translations folder and installs
// them in the application, which owns them; nullptr when none are installed on the system.
QTranslator* InstallQtTranslations(const QLocale& user = QLocale());

}  // namespace toolkit
