#pragma once
// The toolkit's own texts (file and colour dialogs, standard buttons) in
// Russian, whatever the system locale says.
#include <QString>

class QCoreApplication;

// The folder of Qt's installed translations.
QString QtTranslationsFolder();

// Loads the Russian translations of Qt's base module from `folder` and
// installs them in `app`. A missing or unreadable file is no error: the
// program then runs with the toolkit's English texts. Returns whether they
// were installed; a second call after success does nothing more.
bool InstallRussianQtTranslations(QCoreApplication& app, const QString& folder = QtTranslationsFolder());
