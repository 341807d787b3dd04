/*
 * Chooses a Chinese locale for Qt's own texts, loads the matching qtbase catalogue and installs
 * it. The application object must exist first, as it becomes the translator's parent.
 */
#include "toolkit/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace toolkit {

QLocale QtTextsLocale(const QLocale& user)
{
    return user.language() == QLocale::Chinese ? user : QLocale(QLocale::Chinese, QLocale::China);
}

QTranslator* InstallQtTranslations(const QLocale& user)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(QCoreApplication::instance());
    // A Chinese variant Qt has no file for falls back to the Simplified one.
    if (!translator->load(QtTextsLocale(user), QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        !translator->load(QtTextsLocale(QLocale::c()), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        // Not installed yet, so it can simply be deleted; Qt's texts then stay as they were.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace toolkit
