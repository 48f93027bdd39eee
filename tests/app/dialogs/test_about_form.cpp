/*
 * Tests for the about dialog, which is driven through a scripted TAboutServices whose lambdas
 * return preset answers and record what the form asked for. A TScript supplies the system facts,
 * the save dialog's answer and an error sink. The form is built from it, and the tests then check
 * its captions, the program version line and its fallback, that Refresh queries the facts again,
 * how Save encodes files and names them, and that OK ends a modal exec.
 */
#include "app/dialogs/AboutUnit.h"
#include "model/base/Cp1251.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The lambdas built by Services capture this, so the script must outlive every form made from
// them. Tests steer the form by changing Facts or Answer between clicks.
struct TScript {
    TSysFacts Facts;
    int FactsCalls = 0;
    QString Answer;                 // what the save dialog returns
    QStringList Asked;              // filter and suffix it was given
    QStringList Errors;

    TAboutServices Services()
    {
        TAboutServices s;
        // The form receives the current Facts at each call, so changing Facts before a refresh
        // changes what it shows. FactsCalls lets a test count how often the form gathered facts.
        s.Facts = [this] { ++FactsCalls; return Facts; };
        s.ProgramFile = QCoreApplication::applicationFilePath();
        s.SaveFileName = [this](QWidget*, const QString& filter, const QString& suffix) {
            Asked << filter << suffix;
            return Answer;
        };
        s.ShowError = [this](QWidget*, const QString& m) { Errors << m; };
        return s;
    }
};

// Builds facts with a single fixed drive "/" whose last two fields are both freeBytes, so tests
// vary only the free space.
TSysFacts OneDisk(std::uint64_t freeBytes)
{
    TSysFacts f;
    f.OS.Name = QStringLiteral("Linux");
    f.Disks = {{QStringLiteral("/"), DriveFixed, 5000, freeBytes, freeBytes}};
    return f;
}

// An unreadable or missing file yields an empty array, so the comparison fails instead of the test
// aborting.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AboutForm, WindowAndApplicationLine)
{
    TScript script;
    script.Facts = OneDisk(1000);
    TAboutForm form(nullptr, script.Services());
    // The expected title keeps its trailing space.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("О программе "));
    EXPECT_EQ(form.ApplicationLine(), QStringLiteral("Тарнувель 1.0 (%1)").arg(GetFileVersionText(
                                          QCoreApplication::applicationFilePath())));
    // Proves the test binary itself has a readable version; otherwise the previous check would
    // pass with the fallback text on both sides.
    EXPECT_NE(form.ApplicationLine(), QStringLiteral("Тарнувель 1.0 (<недоступно>)"));
    EXPECT_EQ(form.OkButton()->text(), QStringLiteral("O&K"));
    EXPECT_TRUE(form.OkButton()->isDefault());
    EXPECT_EQ(form.RefreshButton()->text(), QStringLiteral("Обновить"));
    EXPECT_EQ(form.SaveButton()->text(), QStringLiteral("Сохранить"));
    EXPECT_EQ(form.MemoLines(), BuildSysInfoText(script.Facts));

    // A program file without a version.
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A shell script carries no version information, so the line must fall back to the
    // placeholder.
    f.write("#!/bin/sh\n");
    f.close();
    TAboutServices s = script.Services();
    s.ProgramFile = plain;
    TAboutForm other(nullptr, s);
    EXPECT_EQ(other.ApplicationLine(), QStringLiteral("Тарнувель 1.0 (<недоступно>)"));
}

TEST(AboutForm, RefreshRebuildsTheWholeText)
{
    TScript script;
    script.Facts = OneDisk(1000);
    TAboutForm form(nullptr, script.Services());
    const QStringList before = form.MemoLines();
    script.Facts = OneDisk(2500);
    form.RefreshButton()->click();
    // One call comes from the constructor and one from the click.
    EXPECT_EQ(script.FactsCalls, 2);
    EXPECT_EQ(form.MemoLines(), BuildSysInfoText(script.Facts));
    // Refreshing changes values but not the number of lines.
    EXPECT_EQ(form.MemoLines().size(), before.size());
    // The new free space shows with a thousands separator, 2500 as "2,500".
    EXPECT_TRUE(form.MemoLines().contains(QStringLiteral("Свободно [б]:\t2,500")));
}

TEST(AboutForm, SaveWritesTheMemoThroughTheDialog)
{
    QTemporaryDir dir;
    TScript script;
    script.Facts = OneDisk(1000);
    TAboutForm form(nullptr, script.Services());

    // Cancelled: nothing written, nothing said.
    form.SaveButton()->click();
    // Answer is still empty, so the click acts as a cancelled dialog. Only the filter and suffix
    // passed to the dialog are recorded.
    EXPECT_EQ(script.Asked, (QStringList{"Текстовые файлы (*.txt)", "txt"}));
    EXPECT_TRUE(script.Errors.isEmpty());

    // A name without extension gets ".txt"; one with an extension keeps it.
    // Windows-1251 with CR LF, as every text file of the program.
    const QByteArray expected = StringToCp1251(form.MemoLines().join(QStringLiteral("\r\n")) + "\r\n");
    ASSERT_TRUE(expected.contains("\r\n"));
    script.Answer = dir.filePath(QStringLiteral("info"));
    form.SaveButton()->click();
    // The extensionless name "info" is saved as info.txt.
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("info.txt"))), expected);
    script.Answer = dir.filePath(QStringLiteral("info.log"));
    form.SaveButton()->click();
    EXPECT_EQ(ReadAll(script.Answer), expected);
    EXPECT_TRUE(script.Errors.isEmpty());

    // A folder that does not exist: the error is reported, no crash.
    script.Answer = dir.filePath(QStringLiteral("no/such/folder/info.txt"));
    form.SaveButton()->click();
    ASSERT_EQ(script.Errors.size(), 1);
    EXPECT_EQ(script.Errors[0], QStringLiteral("Не удается создать файл %1").arg(script.Answer));
}

TEST(AboutForm, OkClosesTheModalBox)
{
    TScript script;
    TAboutForm form(nullptr, script.Services());
    // A zero-delay timer fires only once the modal loop of exec is running, and it clicks OK from
    // inside that loop. Without it, exec would block forever.
    QTimer::singleShot(0, &form, [&] { form.OkButton()->click(); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
}
