#include "app/common/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallRussianQtTranslations(QCoreApplication& app, const QString& folder)
{
    if (app.findChild<QTranslator*>(QStringLiteral("QtBaseRussian")))
        return true;
    auto* translator = new QTranslator(&app);
    translator->setObjectName(QStringLiteral("QtBaseRussian"));
    // "qtbase_ru.qm"; with the locale given, not the system's.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
