// What an installation ships is read-only to its user: the database, the
// exported pictures and the saved colour profiles live in folders of the
// user's own, and the starters are copied from the installation.
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include "tests/support/FakeMessageService.h"
#include "tests/support/StoreDirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList Files(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

class UserFolders : public ::testing::Test {
protected:
    UserFolders() : m_cwd(QDir::currentPath())
    {
        Env.DocumentsFolder = Root() + "/docs";
        Env.ProgramFolder = Root() + "/prog/bin";
        QDir().mkpath(Env.ProgramFolder);
        // The installed starters, read-only as a package leaves them.
        for (const char* name : {"ЦНС 60-66.pmp", "РД-150.rdc", "readme.txt"}) {
            const QString file = Starters() + QString::fromUtf8(name);
            Write(file, QByteArray("starter ") + name);
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    ~UserFolders() override { QDir::setCurrent(m_cwd); }

    QString Root() const { return m_root.path(); }
    QString Starters() const { return Root() + "/prog/DBWaterPumps/"; }
    QString OwnDatabase() const { return Root() + "/docs/Brundlex/Характеристики насосов/"; }

    TConfig Start(bool* quiet = nullptr)
    {
        TSettingsStore store;
        TConfig config(Env);
        Messages.Asked.clear();
        config.Load(store, Messages);
        if (quiet)
            *quiet = Messages.Asked.isEmpty();
        return config;
    }

    TStoreDirs Dirs;
    TConfigEnvironment Env;
    TFakeMessageService Messages;

private:
    QTemporaryDir m_root;
    QString m_cwd;
};

} // namespace

TEST_F(UserFolders, LieInTheDocumentsFolderBesideTheDataFolder)
{
    const QString b = Root() + "/docs/Brundlex/";
    EXPECT_EQ(UserDataFolder(Env.DocumentsFolder), b + "Тарнувель/");
    EXPECT_EQ(UserDatabaseFolder(Env.DocumentsFolder), b + "Характеристики насосов/");
    EXPECT_EQ(UserImagesFolder(Env.DocumentsFolder), b + "Изображения схем/");
    EXPECT_EQ(UserSchemesFolder(Env.DocumentsFolder + "/"), b + "Цветовые схемы/");
    EXPECT_TRUE(UserImagesFolder(QString()).isEmpty());
    EXPECT_EQ(InstalledSchemesFolder(Env.ProgramFolder), Root() + "/prog/Schemes/");

    const TConfig c(Env);
    EXPECT_EQ(c.SourcePath.Value, UserDataFolder(Env.DocumentsFolder));
    EXPECT_EQ(c.DBPath.Value, OwnDatabase()) << "never the installation's starters";
}

// The first start makes the user's database and copies the starters into
// it: only the database's files, writable. What the user then changes or
// deletes stays so; a folder the user had already is not touched.
TEST_F(UserFolders, TheFirstStartCopiesTheStartersNeverOverTheUsersOwn)
{
    bool quiet = false;
    const TConfig first = Start(&quiet);
    EXPECT_TRUE(quiet);
    ASSERT_EQ(first.DBPath.Value, OwnDatabase());
    EXPECT_EQ(Files(OwnDatabase()), (QStringList{"РД-150.rdc", "ЦНС 60-66.pmp"}));
    EXPECT_EQ(Contents(OwnDatabase() + "ЦНС 60-66.pmp"), "starter ЦНС 60-66.pmp");
    EXPECT_TRUE(QFileInfo(OwnDatabase() + "РД-150.rdc").isWritable());
    EXPECT_EQ(Files(Starters()), (QStringList{"readme.txt", "РД-150.rdc", "ЦНС 60-66.pmp"}));

    Write(OwnDatabase() + "ЦНС 60-66.pmp", "the user's own");
    ASSERT_TRUE(QFile::remove(OwnDatabase() + "РД-150.rdc"));
    Start();
    EXPECT_EQ(first.DatabaseFolder(), OwnDatabase());
    EXPECT_EQ(Files(OwnDatabase()), QStringList{"ЦНС 60-66.pmp"}) << "a deleted starter stays deleted";
    EXPECT_EQ(Contents(OwnDatabase() + "ЦНС 60-66.pmp"), "the user's own");

    // Removed while the program runs: made again at the next use.
    ASSERT_TRUE(QDir(OwnDatabase()).removeRecursively());
    EXPECT_EQ(first.DatabaseFolder(), OwnDatabase());
    EXPECT_EQ(Files(OwnDatabase()), (QStringList{"РД-150.rdc", "ЦНС 60-66.pmp"}));
}

TEST_F(UserFolders, AFolderTheUserChoseIsKeptAsChosenAndNotFilled)
{
    const QString chosen = Root() + "/my pumps/";
    {
        TConfig saved(Env);
        saved.DBPath.AfterReboot = chosen;
        TSettingsStore store;
        saved.Save(store);
    }
    const TConfig c = Start();
    EXPECT_EQ(c.DBPath.Value, chosen);
    EXPECT_EQ(c.DatabaseFolder(), chosen);
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    EXPECT_TRUE(Files(chosen).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(OwnDatabase()));
}

// Settings of earlier versions name the installed database (or another
// folder the installation ships) as the user's folders: they read as the
// user's own, which then holds the starters; the help stays the program's.
TEST_F(UserFolders, AnOldSettingsFileNamingTheInstallationReadsAsTheUsersFolders)
{
    QDir().mkpath(Root() + "/prog/Images");
    const struct {
        QString source, db;
    } cases[] = {
        {Root() + "/prog/Images/", Starters()},
        {Root() + "/prog/Images", Root() + "/prog/DBWaterPumps"},
        {Root() + "/prog/bin/../Images/sub/", Root() + "/prog//DBWaterPumps/"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.db.toStdString());
        QDir(Root() + "/docs").removeRecursively();
        {
            TConfig old(Env);
            old.SourcePath.AfterReboot = tc.source;
            old.DBPath.AfterReboot = tc.db;
            old.HelpPath.AfterReboot = Root() + "/prog/Help/";
            TSettingsStore store;
            old.Save(store);
        }
        bool quiet = false;
        const TConfig c = Start(&quiet);
        EXPECT_TRUE(quiet);
        EXPECT_EQ(c.SourcePath.Value, UserDataFolder(Env.DocumentsFolder));
        EXPECT_EQ(c.DBPath.Value, OwnDatabase());
        EXPECT_EQ(c.DBPath.AfterReboot, OwnDatabase()) << "and written so at the end";
        EXPECT_EQ(c.HelpPath.Value, Root() + "/prog/Help/");
        EXPECT_EQ(Files(OwnDatabase()), (QStringList{"РД-150.rdc", "ЦНС 60-66.pmp"}));
        EXPECT_EQ(QDir(QDir::currentPath()), QDir(UserDataFolder(Env.DocumentsFolder)));
    }
    // Beside the installation, not in it: kept.
    EXPECT_FALSE(IsInstallationFolder(Root() + "/prog/DBWaterPumps old/", Env.ProgramFolder));
    EXPECT_FALSE(IsInstallationFolder(Root() + "/prog/", Env.ProgramFolder));
    EXPECT_TRUE(IsInstallationFolder(Root() + "/prog/Schemes", Env.ProgramFolder));
}
