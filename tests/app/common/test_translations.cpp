#include "app/common/Translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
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
    if (auto* t = qApp->findChild<QTranslator*>(QStringLiteral("QtBaseRussian"))) {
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
    EXPECT_EQ(qApp->findChildren<QTranslator*>(QStringLiteral("QtBaseRussian")).size(), 1);
    const TOpenDialogTexts t = OpenDialogTexts();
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
    EXPECT_FALSE(InstallRussianQtTranslations(*qApp, empty.filePath(QStringLiteral("nowhere"))));
    EXPECT_TRUE(qApp->findChildren<QTranslator*>(QStringLiteral("QtBaseRussian")).isEmpty());
    const TOpenDialogTexts t = OpenDialogTexts();
    EXPECT_EQ(t.Title, QStringLiteral("Open"));
    EXPECT_EQ(t.LookIn, QStringLiteral("Look in:"));
}
