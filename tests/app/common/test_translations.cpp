/*
 * Tests the Russian setup of the toolkit: installing its Russian translations and what the
 * standard open and file dialogs then show, what happens when the translation file is missing, and
 * the program's locale for dates and numbers. Tests that install translations read the texts they
 * need first and then call RemoveRussian, so later tests meet the toolkit's English texts again.
 * OpenDialogTexts builds a non-native open dialog so that the texts come from the toolkit's own
 * widgets.
 */
#include "app/common/Translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

// The texts a user meets first in the open dialog.
struct TOpenDialogTexts {
    QString Title;
    QStringList Buttons;
    QString LookIn;
};

TOpenDialogTexts OpenDialogTexts()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    TOpenDialogTexts t;
    t.Title = dialog.windowTitle();
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            t.Buttons << b->text();
    if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel")))
        t.LookIn = label->text();
    return t;
}

void RemoveRussian()
{
    // Both translator names are looked up. Each one found is taken off the application and
    // deleted, and a missing one is skipped.
    for (const char* name : {"QtBaseRussian", "QtBaseRussianGaps"})
        if (auto* t = qApp->findChild<QTranslator*>(QLatin1String(name))) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
}

} // namespace

TEST(Translations, StandardDialogsSpeakRussian)
{
    ASSERT_TRUE(InstallRussianQtTranslations(*qApp))
        << "qtbase_ru.qm in " << QtTranslationsFolder().toStdString();
    EXPECT_TRUE(InstallRussianQtTranslations(*qApp)); // once is enough
    // A second install adds no second translator.
    EXPECT_EQ(qApp->findChildren<QTranslator*>(QStringLiteral("QtBaseRussian")).size(), 1);
    const TOpenDialogTexts t = OpenDialogTexts();
    // The translators are removed after the texts are read and before the checks, so the next test
    // starts from the toolkit's English.
    RemoveRussian();
    EXPECT_EQ(t.Title, QStringLiteral("Открыть"));
    EXPECT_TRUE(t.Buttons.contains(QStringLiteral("&Открыть"))) << t.Buttons.join(u'|').toStdString();
    EXPECT_TRUE(t.Buttons.contains(QStringLiteral("Отмена"))) << t.Buttons.join(u'|').toStdString();
    EXPECT_EQ(t.LookIn, QStringLiteral("Перейти к:"));
}

TEST(Translations, MissingFileLeavesTheToolkitTextsAndTheProgramGoesOn)
{
    QTemporaryDir empty;
    EXPECT_FALSE(InstallRussianQtTranslations(*qApp, empty.path()));
    // A folder path that does not exist fails the same way as a folder without the file.
    EXPECT_FALSE(InstallRussianQtTranslations(*qApp, empty.filePath(QStringLiteral("nowhere"))));
    EXPECT_TRUE(qApp->findChildren<QTranslator*>(QStringLiteral("QtBaseRussian")).isEmpty());
    const TOpenDialogTexts t = OpenDialogTexts();
    EXPECT_EQ(t.Title, QStringLiteral("Open"));
    EXPECT_EQ(t.LookIn, QStringLiteral("Look in:"));
}

// The file dialogs' type column, which the toolkit's Russian file leaves in
// English.
TEST(Translations, FileDialogsNameFoldersInRussian)
{
    ASSERT_TRUE(InstallRussianQtTranslations(*qApp));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Шахты")));
    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(dir.path());
    // The model lists the folder in the background, so the test waits for its one row. Column 2
    // holds the type and header 3 the modified date.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount(root) == 1; }));
    const QString type = model.index(0, 2, root).data().toString();
    const QString header = model.headerData(3, Qt::Horizontal).toString();
    RemoveRussian();
    EXPECT_EQ(type, QStringLiteral("Папка"));
    EXPECT_EQ(header, QStringLiteral("Дата изменения"));
}

// Russian names and dates; numbers with the decimal comma and no group
// separator, so that the program reads back every number it shows.
TEST(Translations, ProgramLocaleShowsNumbersAsTheProgramReadsThem)
{
    const QLocale l = ProgramLocale();
    EXPECT_EQ(l.language(), QLocale::Russian);
    EXPECT_EQ(l.toString(QDate(2024, 3, 5), QStringLiteral("d MMMM yyyy")), QStringLiteral("5 марта 2024"));
    const struct {
        double Value;
        int Decimals;
        const char* Shown;
    } cases[] = {
        {1500.5, 1, "1500,5"}, {12500, 1, "12500,0"}, {-0.25, 2, "-0,25"}, {1234567, 0, "1234567"},
    };
    for (const auto& c : cases) {
        // Each shown text must read back, with the same locale, to the value it came from.
        const QString shown = l.toString(c.Value, 'f', c.Decimals);
        EXPECT_EQ(shown, QString::fromUtf8(c.Shown));
        bool ok = false;
        EXPECT_DOUBLE_EQ(l.toDouble(shown, &ok), c.Value);
        EXPECT_TRUE(ok) << c.Shown;
    }
    EXPECT_EQ(l.toString(20000), QStringLiteral("20000"));
}

TEST(Translations, RussianDefaultLocaleLeavesTheEnvironment)
{
    const QLocale before;
    const QStringList names{"LC_ALL", "LANG", "LC_TIME", "LC_MESSAGES", "LC_NUMERIC"};
    QStringList env;
    for (const QString& n : names)
        env << (qEnvironmentVariableIsSet(qPrintable(n)) ? "=" + qEnvironmentVariable(qPrintable(n)) : "unset");
    // UseRussianLocale hands back a function that puts the environment back. The default locale
    // stays Russian after it, so the test resets the default itself.
    const std::function<void()> restore = UseRussianLocale();
    restore();
    const QLocale now;
    QLocale::setDefault(before);
    EXPECT_EQ(now.language(), QLocale::Russian);
    EXPECT_EQ(now.numberOptions(), ProgramLocale().numberOptions());
    QStringList after;
    for (const QString& n : names)
        after << (qEnvironmentVariableIsSet(qPrintable(n)) ? "=" + qEnvironmentVariable(qPrintable(n)) : "unset");
    EXPECT_EQ(after, env);
}
