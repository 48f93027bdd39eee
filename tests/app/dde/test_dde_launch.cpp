// The desktop's road into the program (tnvdde --launch): files go to a
// listening program, or a program is started with -dde and gets them as soon
// as it listens. A stand-in program records how it was started and what it
// was asked.
#include "app/dde/DdeServer.h"
#include "tests/support/HangBound.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

class DdeLaunch : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Service = QStringLiteral("tnvlaunch-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QString LogFile = Dir.filePath(QStringLiteral("fake.log"));

    std::unique_ptr<QProcess> Start(const QStringList& files, const QStringList& fakeEnv = {},
                                    const QString& program = QStringLiteral(TNV_FAKE_PROGRAM))
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TNV_FAKE_SERVICE"), Service);
        env.insert(QStringLiteral("TNV_FAKE_LOG"), LogFile);
        for (const QString& pair : fakeEnv)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(Dir.path());
        p->start(QStringLiteral(TNV_TNVDDE_PATH),
                 QStringList{QStringLiteral("--server"), Service, QStringLiteral("--program"), program,
                             QStringLiteral("--launch")} +
                     files);
        return p;
    }
    // The exit code once it ended, with the event loop running meanwhile.
    static int Finish(QProcess& p)
    {
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, HangBoundMs))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    // The stand-in's lines, once it wrote `count` of them.
    QStringList Logged(int count)
    {
        QStringList lines;
        QTest::qWaitFor(
            [&] {
                QFile f(LogFile);
                lines = f.open(QIODevice::ReadOnly)
                            ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                            : QStringList();
                return lines.size() >= count;
            },
            HangBoundMs);
        return lines;
    }
    QString Abs(const QString& name) const { return QDir(Dir.path()).absoluteFilePath(name); }
};

} // namespace

TEST_F(DdeLaunch, NoneRunningStartsTheProgramWithTheSwitchAndHandsItTheFiles)
{
    auto p = Start({QStringLiteral("a.tnv"), QStringLiteral("шахта (2).tnv")});
    EXPECT_EQ(Finish(*p), 0) << p->readAllStandardError().toStdString();
    EXPECT_EQ(Logged(2), (QStringList{QStringLiteral("start -dde"),
                                      QStringLiteral("open ") + Abs("a.tnv") + u'|' + Abs("шахта (2).tnv")}));
}

TEST_F(DdeLaunch, ARunningProgramGetsTheFilesAndNoneIsStarted)
{
    TDdeServer server;
    server.setServiceName(Service);
    QSignalSpy started(&server, &TDdeServer::startFinished);
    server.start();
    ASSERT_TRUE(started.wait(HangBoundMs));
    ASSERT_TRUE(server.isListening());
    QSignalSpy opened(&server, &TDdeServer::openListRequested);
    auto p = Start({QStringLiteral("b.tnv")});
    EXPECT_EQ(Finish(*p), 0) << p->readAllStandardError().toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toStringList(), QStringList{Abs("b.tnv")});
    EXPECT_FALSE(QFile::exists(LogFile));
}

// Two files opened together from a file manager, each with its own launch:
// one program, both files.
TEST_F(DdeLaunch, LaunchesAtOnceStartOneProgram)
{
    auto a = Start({QStringLiteral("a.tnv")}, {QStringLiteral("TNV_FAKE_REQUESTS=2")});
    auto b = Start({QStringLiteral("b.tnv")}, {QStringLiteral("TNV_FAKE_REQUESTS=2")});
    EXPECT_EQ(Finish(*a), 0) << a->readAllStandardError().toStdString();
    EXPECT_EQ(Finish(*b), 0) << b->readAllStandardError().toStdString();
    QStringList lines = Logged(3);
    EXPECT_EQ(lines.count(QStringLiteral("start -dde")), 1) << lines.join(u'\n').toStdString();
    lines.removeAll(QStringLiteral("start -dde"));
    lines.sort();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("open ") + Abs("a.tnv"), QStringLiteral("open ") + Abs("b.tnv")}));
}

TEST_F(DdeLaunch, AProgramThatEndsWithoutListeningOrCannotStartIsReported)
{
    // The wait for a program that listens is long; one that ended is not
    // waited for.
    auto ended = Start({QStringLiteral("a.tnv")}, {QStringLiteral("TNV_FAKE_LISTEN=0")});
    EXPECT_EQ(Finish(*ended), 3);
    EXPECT_EQ(Logged(1), QStringList{QStringLiteral("start -dde")});
    auto missing = Start({QStringLiteral("a.tnv")}, {}, Dir.filePath(QStringLiteral("no-such-program")));
    EXPECT_EQ(Finish(*missing), 1);
}

// The menu entry, without files: the program starts as from its own command
// line, with nothing to hand over.
TEST_F(DdeLaunch, WithoutFilesTheProgramIsJustStarted)
{
    auto p = Start({}, {QStringLiteral("TNV_FAKE_REQUESTS=0")});
    EXPECT_EQ(Finish(*p), 0) << p->readAllStandardError().toStdString();
    EXPECT_EQ(Logged(1), QStringList{QStringLiteral("start")});
}

// No folder of the user's own for the socket (the runtime folder unusable and
// the fallback taken by someone else): no program can be asked, so the one
// started gets the files on its command line instead of the switch.
TEST_F(DdeLaunch, WithoutAPrivateSocketFolderTheFilesGoOnTheCommandLine)
{
    const QString shared = Dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/tarnuvelle-%1").arg(::geteuid())));
    ASSERT_TRUE(QFile::setPermissions(shared + QStringLiteral("/tarnuvelle-%1").arg(::geteuid()),
                                      QFile::Permissions(0x7777)));
    auto p = Start({QStringLiteral("a.tnv"), QStringLiteral("b c.tnv")},
                   {QStringLiteral("TMPDIR=") + shared, QStringLiteral("XDG_RUNTIME_DIR="),
                    QStringLiteral("TNV_FAKE_LISTEN=0")});
    EXPECT_EQ(Finish(*p), 0) << p->readAllStandardError().toStdString();
    EXPECT_EQ(Logged(1), QStringList{QStringLiteral("start ") + Abs("a.tnv") + u' ' + Abs("b c.tnv")});
}
