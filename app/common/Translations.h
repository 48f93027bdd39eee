#pragma once
// The toolkit's own texts (file and colour dialogs, standard buttons, dates)
// in Russian, whatever the system locale says.
#include <QLocale>
#include <QString>

#include <functional>

class QCoreApplication;

// The folder of Qt's installed translations.
QString QtTranslationsFolder();

// Loads the Russian translations of Qt's base module from `folder` and
// installs them in `app`, with the few toolkit texts that file lacks (the
// file dialog's "Folder"). A missing or unreadable file is no error: the
// program then runs with the toolkit's English texts. Returns whether they
// were installed; a second call after success does nothing more.
bool InstallRussianQtTranslations(QCoreApplication& app, const QString& folder = QtTranslationsFolder());

// Russian without group separators: a number shown is one the program's
// readers take back ("1500,5", never "1 500,5").
QLocale ProgramLocale();

// Called before the application object is made: ProgramLocale() becomes the
// default of every QLocale(), and the toolkit's dialogs, which date files by
// the system locale, date them in Russian. Run the returned step once the
// application object exists: the process environment (and with it the C
// library's locale and the programs started later) is as it was.
[[nodiscard]] std::function<void()> UseRussianLocale();
