// Whose socket is used, and how many clients at once are served.
#include "app/dde/DdeClient.h"
#include "app/dde/DdeServer.h"
#include "tests/support/HangBound.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using TResult = TDdeServer::TStartResult;

constexpr uint Nobody = 65534;

QString UniqueName()
{
    return QStringLiteral("tnvtrust-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

TResult StartAndWait(TDdeServer& server)
{
    QSignalSpy spy(&server, &TDdeServer::startFinished);
    server.start();
    if (!spy.wait(HangBoundMs))
        return TResult::Failed;
    return spy.takeFirst().at(0).value<TResult>();
}

// Sets an environment variable (unsets it for a null value) for a scope.
class TEnvironment
{
public:
    TEnvironment(const char* name, const QString& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~TEnvironment()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

QString MakeFolder(const QString& path, mode_t mode)
{
    EXPECT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0) << qPrintable(path);
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); // past the umask
    return path;
}

mode_t ModeOf(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool Root()
{
    return ::geteuid() == 0;
}

// A non-blocking connect of our own, as a client in a hurry makes it.
int RawConnect(const QString& path, int* error)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    *error = errno;
    ::close(fd);
    return -1;
}

// In a child of a root test: binds the socket file at Name, becomes nobody
// and listens, so that the listener's credentials are nobody's.
int ListenAsNobody(const QByteArray& Name)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, Name.constData(), size_t(Name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::setgid(Nobody) != 0
        || ::setuid(Nobody) != 0 || ::listen(fd, 4) != 0)
        return -1;
    return fd;
}

QStringList OpenedFiles(const QSignalSpy& spy)
{
    QStringList out;
    for (const auto& args : spy)
        out += args.at(0).toStringList();
    return out;
}

// A server of a fresh name on the given times, started.
TResult StartWithTimes(TDdeServer& server, int IdleMs, int RequestMs)
{
    server.setServiceName(UniqueName());
    server.setIdleTimeout(IdleMs);
    server.setRequestTimeout(RequestMs);
    return StartAndWait(server);
}

// What the code under test writes to the standard error, while it lives.
class TWarnings
{
public:
    TWarnings() { m_previous = qInstallMessageHandler(&TWarnings::Keep); }
    ~TWarnings()
    {
        qInstallMessageHandler(m_previous);
        Kept().clear();
    }
    QString Text() const { return Kept().join(u'\n'); }

private:
    static QStringList& Kept()
    {
        static QStringList kept;
        return kept;
    }
    static void Keep(QtMsgType, const QMessageLogContext&, const QString& message) { Kept() << message; }
    QtMessageHandler m_previous = nullptr;
};

// Asks a server and waits for the whole answer.
QByteArray Ask(const QString& path, const QByteArray& frame)
{
    QLocalSocket client;
    QByteArray answer;
    QObject::connect(&client, &QLocalSocket::readyRead, [&] { answer += client.readAll(); });
    client.connectToServer(path);
    client.write(frame);
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, HangBoundMs));
    return answer + client.readAll();
}

} // namespace

TEST(DdeTrust, ASocketFolderIsTheUsersOwnAndNobodyElseWritesInIt)
{
    QTemporaryDir root;
    const struct
    {
        const char* name;
        mode_t mode;
        bool usable;
    } cases[] = {
        {"private", 0700, true},        {"group-reads", 0750, true}, {"all-read", 0755, true},
        {"group-writes", 0770, false},  {"others-write", 0703, false},
        {"sticky-shared", 01777, false}, {"group-only-writes", 0720, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = MakeFolder(root.filePath(QString::fromLatin1(c.name)), c.mode);
        QString why;
        EXPECT_EQ(DdeFolderIsPrivate(dir, &why), c.usable);
        if (!c.usable) {
            EXPECT_TRUE(why.startsWith(dir + u':') && why.contains(u"others may write")) << qPrintable(why);
        }
    }
    // A link, even to a private folder, a file and nothing are not folders of ours.
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(root.filePath(QStringLiteral("private"))).constData(),
                        QFile::encodeName(link).constData()),
              0);
    QFile file(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QString& path : {link, file.fileName(), root.filePath(QStringLiteral("none"))}) {
        QString why;
        EXPECT_FALSE(DdeFolderIsPrivate(path, &why)) << qPrintable(path);
        EXPECT_TRUE(why.startsWith(path + u':')) << qPrintable(why);
    }
    if (Root()) {
        const QString theirs = MakeFolder(root.filePath(QStringLiteral("theirs")), 0700);
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), Nobody, Nobody), 0);
        QString why;
        EXPECT_FALSE(DdeFolderIsPrivate(theirs, &why));
        EXPECT_TRUE(why.contains(QStringLiteral("owned by user %1").arg(Nobody))) << qPrintable(why);
    }
}

// No usable runtime folder: the socket goes to a folder of the user's own in
// the temporary folder, made private, never to the shared folder itself.
TEST(DdeTrust, WithoutAPrivateRuntimeFolderTheSocketMovesToAPrivateFolder)
{
    QTemporaryDir scratch;
    const QString open = MakeFolder(scratch.filePath(QStringLiteral("open")), 0777);
    const QString foreign = MakeFolder(scratch.filePath(QStringLiteral("foreign")), 0700);
    if (Root()) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), Nobody, Nobody), 0);
    }
    const QString runtimes[] = {QString(), QStringLiteral("relative/run"), open,
                                Root() ? foreign : scratch.filePath(QStringLiteral("missing"))};
    int n = 0;
    for (const QString& runtime : runtimes) {
        SCOPED_TRACE(qPrintable(runtime));
        const QString shared = MakeFolder(scratch.filePath(QStringLiteral("tmp%1").arg(++n)), 01777);
        TEnvironment tmp("TMPDIR", shared), run("XDG_RUNTIME_DIR", runtime);
        const QString own = shared + QStringLiteral("/tarnuvelle-%1").arg(::geteuid());

        TDdeServer server;
        server.setServiceName(UniqueName());
        ASSERT_EQ(StartAndWait(server), TResult::Listening) << qPrintable(server.errorString());
        EXPECT_EQ(server.socketPath(), own + u'/' + server.serviceName());
        EXPECT_EQ(ModeOf(own), mode_t(0700));
        EXPECT_TRUE(QDir(open).isEmpty());
        QSignalSpy spy(&server, &TDdeServer::openListRequested);
        TDdeExchange client(server.serviceName(), QStringLiteral("[open(a.tnv)]"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.Step(); }, HangBoundMs));
        EXPECT_EQ(client.Result(), TDdeSendResult::Delivered);
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, HangBoundMs));
    }
}

// The fallback folder, when someone made it first (or it lost its mode), is
// not used by the server nor by a client: no socket, no lock file in it.
TEST(DdeTrust, AFallbackFolderThatIsNotPrivateIsNotUsed)
{
    QTemporaryDir scratch;
    const QString own = QStringLiteral("/tarnuvelle-%1").arg(::geteuid());
    struct TCase
    {
        const char* name;
        mode_t mode;
        bool chownToNobody;
    };
    std::vector<TCase> cases = {{"others write", 0777, false}, {"group writes", 0770, false}};
    if (Root())
        cases.push_back({"another user's", 0700, true});
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shared = MakeFolder(scratch.filePath(QStringLiteral("tmp%1").arg(++n)), 01777);
        const QString trap = MakeFolder(shared + own, c.mode);
        if (c.chownToNobody) {
            ASSERT_EQ(::chown(QFile::encodeName(trap).constData(), Nobody, Nobody), 0);
        }
        TEnvironment tmp("TMPDIR", shared), run("XDG_RUNTIME_DIR", QString());

        TDdeServer server;
        server.setServiceName(UniqueName());
        EXPECT_EQ(StartAndWait(server), TResult::Failed);
        EXPECT_FALSE(server.isListening());
        EXPECT_TRUE(server.errorString().contains(trap)) << qPrintable(server.errorString());
        EXPECT_TRUE(QDir(trap).isEmpty());
        EXPECT_EQ(ModeOf(trap), c.mode); // left as it was

        // A socket someone placed there is not tried either.
        QLocalServer planted;
        ASSERT_TRUE(planted.listen(trap + u'/' + server.serviceName()));
        EXPECT_EQ(SendDdeExecute(server.serviceName(), QStringLiteral("[open(a.tnv)]"), HangBoundMs),
                  TDdeSendResult::NoServer);
        QTest::qWait(20);
        EXPECT_FALSE(planted.hasPendingConnections());
    }
}

TEST(DdeTrust, PeerUserOfAConnectedSocket)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    uint uid = ~0u;
    EXPECT_TRUE(DdePeerUid(pair[0], &uid));
    EXPECT_EQ(uid, DdeThisUser());
    EXPECT_EQ(DdeThisUser(), uint(::geteuid()));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(DdePeerUid(-1, &uid));
}

// A client that finds the server under another user sends nothing: the
// listener sees a connection that closes without a byte.
TEST(DdeTrust, AClientSendsNothingToAServerOfAnotherUser)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s"));
    QLocalServer peer;
    ASSERT_TRUE(peer.listen(path));
    TDdeExchange client(path, QStringLiteral("[open(\"/d/a.tnv\")]"), DdeThisUser() + 1);
    EXPECT_TRUE(client.Step());
    EXPECT_EQ(client.Result(), TDdeSendResult::Untrusted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.hasPendingConnections(); }, HangBoundMs));
    std::unique_ptr<QLocalSocket> accepted(peer.nextPendingConnection());
    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            received += accepted->readAll();
            return accepted->state() == QLocalSocket::UnconnectedState;
        },
        HangBoundMs));
    EXPECT_EQ(received, QByteArray());
}

// The same with a real server of another user, through the client tool (the
// test runs as root only: it needs to become that user).
TEST(DdeTrust, TheClientToolRefusesAServerOfAnotherUser)
{
    if (!Root())
        GTEST_SKIP() << "needs root to run a server as another user";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("theirs"));
    const QByteArray name = QFile::encodeName(path);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Listens as nobody, counts what a client sends.
        const int fd = ListenAsNobody(name);
        if (fd < 0)
            ::_exit(1);
        char received = 'L';
        (void)!::write(report[1], &received, 1);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, HangBoundMs) != 1)
            ::_exit(2);
        const int c = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        int total = 0;
        pollfd q{c, POLLIN, 0};
        while (::poll(&q, 1, HangBoundMs) == 1) {
            const ssize_t got = ::read(c, buffer, sizeof buffer);
            if (got <= 0)
                break;
            total += int(got);
        }
        received = char(total > 0 ? 'S' : 'N');
        (void)!::write(report[1], &received, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    char state = 0;
    ASSERT_EQ(::read(report[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');

    QProcess tool;
    tool.start(QStringLiteral(TNV_TNVDDE_PATH), {QStringLiteral("--server"), path, QStringLiteral("[open(a.tnv)]")});
    ASSERT_TRUE(tool.waitForFinished(HangBoundMs));
    EXPECT_EQ(tool.exitCode(), 3);
    EXPECT_TRUE(tool.readAllStandardError().contains("another user")) << qPrintable(tool.errorString());
    EXPECT_EQ(::read(report[0], &state, 1), 1);
    EXPECT_EQ(state, 'N'); // not a byte came
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A listener under our name that runs as another user is no instance of ours:
// the start takes the name over, says so, and the requests come to it.
TEST(DdeTrust, TheStartProbeTakesTheNameFromAServerOfAnotherUser)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(UniqueName());
    QLocalServer foreign;
    ASSERT_TRUE(foreign.listen(path));
    TWarnings warnings;
    TDdeServer server;
    server.setServiceName(path);
    server.setTrustedUser(DdeThisUser() + 1); // the listener above counts as another user's
    ASSERT_EQ(StartAndWait(server), TResult::Listening) << qPrintable(server.errorString());
    EXPECT_TRUE(server.errorString().contains(u"другого пользователя")) << qPrintable(server.errorString());
    EXPECT_TRUE(warnings.Text().contains(server.errorString())) << qPrintable(warnings.Text());
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    EXPECT_EQ(Ask(path, "System\t[open(a.tnv)]\n"), "ok\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, HangBoundMs));
    // Only the probe ever reached the foreign listener, and it sent nothing.
    if (foreign.hasPendingConnections()) {
        std::unique_ptr<QLocalSocket> probe(foreign.nextPendingConnection());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return probe->state() == QLocalSocket::UnconnectedState; }, HangBoundMs));
        EXPECT_EQ(probe->readAll(), QByteArray());
    }
    EXPECT_FALSE(foreign.hasPendingConnections());
}

// The same with a real listener of another user (root only: it needs to
// become that user); one of our own user is left alone, as before.
TEST(DdeTrust, TheStartProbeChecksTheListenersUser)
{
    if (!Root())
        GTEST_SKIP() << "needs root to run a listener as another user";
    QTemporaryDir dir;
    const QString path = dir.filePath(UniqueName());
    const QByteArray name = QFile::encodeName(path);
    int report[2], done[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (ListenAsNobody(name) < 0)
            ::_exit(1);
        char ready = 'L';
        (void)!::write(report[1], &ready, 1);
        (void)!::read(done[0], &ready, 1); // until the test is done
        ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(report[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');

    TWarnings warnings;
    TDdeServer server;
    server.setServiceName(path);
    EXPECT_EQ(StartAndWait(server), TResult::Listening) << qPrintable(server.errorString());
    EXPECT_TRUE(warnings.Text().contains(u"другого пользователя")) << qPrintable(warnings.Text());
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    TDdeExchange client(path, QStringLiteral("[open(a.tnv)]"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.Step(); }, HangBoundMs));
    EXPECT_EQ(client.Result(), TDdeSendResult::Delivered);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, HangBoundMs));
    (void)!::write(done[1], &state, 1);
    for (int fd : {report[0], report[1], done[0], done[1]})
        ::close(fd);
    ::waitpid(child, nullptr, 0);
}

// A socket folder where no socket can be made: the start fails and says why,
// in words the user reads, on the standard error.
TEST(DdeTrust, AFailedListenSaysWhy)
{
    QTemporaryDir scratch;
    const QString folder = MakeFolder(scratch.filePath(QStringLiteral("run")), 0700);
    QString expected;
    bool mounted = false;
    if (Root()) {
        // Root may write in any folder: only a read-only file system stops it.
        mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, "size=64k,mode=0700") == 0;
        if (!mounted)
            GTEST_SKIP() << "cannot mount a read-only file system here";
        expected = QStringLiteral("только для чтения");
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
        expected = QStringLiteral("нет права записи");
    }
    {
        TWarnings warnings;
        TDdeServer server;
        server.setServiceName(folder + u'/' + UniqueName());
        EXPECT_EQ(StartAndWait(server), TResult::Failed);
        EXPECT_FALSE(server.isListening());
        EXPECT_TRUE(server.errorString().startsWith(u"Тарнувель не принимает запросы на открытие файлов: "))
            << qPrintable(server.errorString());
        EXPECT_TRUE(server.errorString().contains(expected)) << qPrintable(server.errorString());
        EXPECT_TRUE(server.errorString().contains(folder)) << qPrintable(server.errorString());
        EXPECT_TRUE(warnings.Text().contains(server.errorString())) << qPrintable(warnings.Text());
    }
    if (mounted)
        ::umount(QFile::encodeName(folder).constData());
    else
        ::chmod(QFile::encodeName(folder).constData(), 0700);
}

// Idle connections, all but one of those read at once, hold nobody up: a
// real request is answered while every one of them is still connected.
TEST(DdeCapacity, IdleConnectionsHoldNoRequestUp)
{
    TDdeServer server;
    // Only the end of the test closes them.
    ASSERT_EQ(StartWithTimes(server, 4 * HangBoundMs, 4 * HangBoundMs), TResult::Listening);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < TDdeServer::MaxConnections - 1; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(server.socketPath());
    }
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    EXPECT_EQ(Ask(server.socketPath(), "System\t[open(real.tnv)]\n"), "ok\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, HangBoundMs));
    EXPECT_EQ(std::count_if(idle.begin(), idle.end(),
                            [](const auto& s) { return s->state() == QLocalSocket::ConnectedState; }),
              TDdeServer::MaxConnections - 1);
}

// A connection is dropped when it stays silent for its idle time, whatever
// the time left for its request; one that keeps sending is not.
TEST(DdeCapacity, AnIdleConnectionIsDroppedAfterItsIdleTime)
{
    // The pieces come a twelfth of the idle time apart, so that a loaded
    // machine's pauses do not make the trickling client look idle.
    constexpr int IdleMs = 1000;
    TDdeServer server;
    ASSERT_EQ(StartWithTimes(server, IdleMs, 4 * HangBoundMs), TResult::Listening);
    QSignalSpy spy(&server, &TDdeServer::openListRequested);

    QElapsedTimer clock;
    clock.start();
    QLocalSocket silent, stalled, trickling;
    QByteArray answer;
    QObject::connect(&trickling, &QLocalSocket::readyRead, [&] { answer += trickling.readAll(); });
    for (QLocalSocket* s : {&silent, &stalled, &trickling})
        s->connectToServer(server.socketPath());
    stalled.write("System\t[open(stalled.tnv)]");
    // Its pieces come closer together than the idle time, for longer than it.
    const QByteArray request = "System\t[open(trickling.tnv)]\n";
    for (qsizetype sent = 0; sent < request.size(); ++sent) {
        trickling.write(request.mid(sent, 1));
        QTest::qWait(IdleMs / 12);
    }
    ASSERT_GT(clock.elapsed(), 2 * IdleMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return trickling.state() == QLocalSocket::UnconnectedState; }, HangBoundMs));
    EXPECT_EQ(answer, "ok\n");
    for (QLocalSocket* s : {&silent, &stalled}) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return s->state() == QLocalSocket::UnconnectedState; }, HangBoundMs));
        EXPECT_EQ(s->readAll(), QByteArray());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, HangBoundMs));
    QTest::qWait(50);
    EXPECT_EQ(OpenedFiles(spy), QStringList{QStringLiteral("trickling.tnv")});
}

// A request that arrived while the program was busy for longer than the
// idle time is served, not dropped as idle.
TEST(DdeCapacity, ARequestThatCameWhileTheProgramWasBusyIsServed)
{
    constexpr int IdleMs = 200;
    TDdeServer server;
    ASSERT_EQ(StartWithTimes(server, IdleMs, 4 * HangBoundMs), TResult::Listening);
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QLocalSocket client;
        QByteArray answer;
        QObject::connect(&client, &QLocalSocket::readyRead, [&] { answer += client.readAll(); });
        client.connectToServer(server.socketPath());
        QTest::qWait(IdleMs / 4); // taken, its idle time running
        client.write("System\t[open(busy.tnv)]\n");
        client.flush();
        QThread::msleep(3 * IdleMs); // a long check on the UI thread
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, HangBoundMs));
        EXPECT_EQ(answer + client.readAll(), "ok\n");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 5; }, HangBoundMs));
}

// Two hundred clients connect at one moment, before the server has run at
// all: every connect gets through and every request is answered and handed on.
TEST(DdeCapacity, TwoHundredClientsAtOnceAreAllAnswered)
{
    constexpr int Clients = 200;
    TDdeServer server;
    server.setServiceName(UniqueName());
    ASSERT_EQ(StartAndWait(server), TResult::Listening);
    QSignalSpy spy(&server, &TDdeServer::openListRequested);

    std::vector<std::unique_ptr<QLocalSocket>> clients;
    QStringList expected;
    int refused = 0;
    for (int i = 0; i < Clients; ++i) {
        int error = 0;
        const int fd = RawConnect(server.socketPath(), &error);
        if (fd < 0) {
            ++refused;
            continue;
        }
        auto socket = std::make_unique<QLocalSocket>();
        ASSERT_TRUE(socket->setSocketDescriptor(fd));
        const QString file = QStringLiteral("/d/%1.tnv").arg(i, 3, 10, QChar(u'0'));
        socket->write("System\t[open(\"" + file.toUtf8() + "\")]\n");
        expected << file;
        clients.push_back(std::move(socket));
    }
    EXPECT_EQ(refused, 0);
    std::vector<QByteArray> answers(clients.size());
    const bool done = QTest::qWaitFor(
        [&] {
            bool all = true;
            for (size_t i = 0; i < clients.size(); ++i) {
                answers[i] += clients[i]->readAll();
                all = all && answers[i].endsWith('\n');
            }
            return all;
        },
        HangBoundMs);
    EXPECT_TRUE(done);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), QByteArray("ok\n")), Clients);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == Clients; }, HangBoundMs));
    QStringList opened = OpenedFiles(spy);
    opened.sort();
    EXPECT_EQ(opened, expected);
}

// More clients than may be read at once, the first ones silent: the rest
// wait their turn and are answered once the silent ones are dropped.
TEST(DdeCapacity, ClientsBeyondTheConnectionLimitWaitTheirTurn)
{
    TDdeServer server;
    server.setServiceName(UniqueName());
    ASSERT_EQ(StartAndWait(server), TResult::Listening);
    server.setRequestTimeout(300);
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < TDdeServer::MaxConnections; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(server.socketPath());
    }
    QTest::qWait(50); // the server takes them all
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    QLocalSocket late, closing;
    QByteArray answer;
    QObject::connect(&late, &QLocalSocket::readyRead, [&] { answer += late.readAll(); });
    late.connectToServer(server.socketPath());
    late.write("System\t[open(late.tnv)]\n");
    // Closing ends a request while it waits, too.
    closing.connectToServer(server.socketPath());
    closing.write("System\t[open(closing.tnv)]");
    closing.disconnectFromServer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return late.state() == QLocalSocket::UnconnectedState; }, HangBoundMs));
    EXPECT_EQ(answer, "ok\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 2; }, HangBoundMs));
    EXPECT_EQ(OpenedFiles(spy), (QStringList{QStringLiteral("late.tnv"), QStringLiteral("closing.tnv")}));
    for (auto& s : silent) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return s->state() == QLocalSocket::UnconnectedState; }, HangBoundMs));
        EXPECT_EQ(s->readAll(), QByteArray());
    }
}

// A server whose queue is full is alive: the client tries again instead of
// giving up, and says it had no answer only when its time is up.
TEST(DdeCapacity, AClientTriesAgainWhileTheQueueIsFull)
{
    // A listener of our own that takes nobody until told.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s"));
    const QByteArray file = QFile::encodeName(path);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, file.constData(), size_t(file.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    std::vector<int> fillers;
    int error = 0;
    while (fillers.size() < 50) {
        const int fd = RawConnect(path, &error);
        if (fd < 0)
            break;
        fillers.push_back(fd);
    }
    ASSERT_EQ(error, EAGAIN);

    TDdeExchange patient(path, QStringLiteral("[open(a.tnv)]"));
    TDdeExchange hurried(path, QStringLiteral("[open(b.tnv)]"));
    QTest::qWait(100);
    EXPECT_FALSE(patient.Step());
    EXPECT_FALSE(hurried.Step());
    hurried.Expire();
    EXPECT_EQ(hurried.Result(), TDdeSendResult::TimedOut);

    for (int fd : fillers)
        ::close(fd);
    std::vector<std::unique_ptr<QLocalSocket>> accepted;
    std::vector<QByteArray> received;
    const bool answered = QTest::qWaitFor(
        [&] {
            for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                accepted.push_back(std::make_unique<QLocalSocket>());
                accepted.back()->setSocketDescriptor(fd);
                received.emplace_back();
            }
            for (size_t i = 0; i < accepted.size(); ++i) {
                if (received[i].endsWith('\n'))
                    continue;
                received[i] += accepted[i]->readAll();
                if (received[i].endsWith('\n')) {
                    accepted[i]->write("ok\n");
                    accepted[i]->disconnectFromServer();
                }
            }
            return patient.Step();
        },
        HangBoundMs);
    EXPECT_TRUE(answered);
    EXPECT_EQ(patient.Result(), TDdeSendResult::Delivered);
    EXPECT_EQ(std::count(received.begin(), received.end(), QByteArray("System\t[open(a.tnv)]\n")), 1);
    ::close(listener);
}

// A socket file that refuses (its server gone, or one just starting) is tried
// again for a moment: a server that starts meanwhile gets the request.
TEST(DdeCapacity, AClientWaitsBrieflyForAServerThatIsStarting)
{
    auto staleSocket = [](const QString& path) {
        const QByteArray file = QFile::encodeName(path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        memcpy(addr.sun_path, file.constData(), size_t(file.size()));
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return bound;
    };
    TDdeServer server;
    server.setServiceName(UniqueName());
    ASSERT_TRUE(staleSocket(server.socketPath()));
    TDdeExchange early(server.serviceName(), QStringLiteral("[open(a.tnv)]"));
    EXPECT_FALSE(early.Step());
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    server.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return early.Step(); }, HangBoundMs));
    EXPECT_EQ(early.Result(), TDdeSendResult::Delivered);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, HangBoundMs));

    // Nobody comes: no server, once the moment is over.
    const QString gone = QFileInfo(server.socketPath()).absolutePath() + u'/' + UniqueName();
    ASSERT_TRUE(staleSocket(gone));
    EXPECT_EQ(SendDdeExecute(gone, QStringLiteral("[open(a.tnv)]"), HangBoundMs), TDdeSendResult::NoServer);
}

// Many requests waiting are handed on one per turn of the event loop, so the
// windows repaint and take input between them.
TEST(DdeCapacity, WaitingRequestsAreHandedOnOnePerTurn)
{
    TDdeServer server;
    server.setServiceName(UniqueName());
    ASSERT_EQ(StartAndWait(server), TResult::Listening);
    bool busy = true;
    server.setBusyProbe([&] { return busy; });
    server.setBusyPollInterval(10);
    std::vector<int> clients;
    for (const char* file : {"a", "b", "c"}) {
        int error = 0;
        clients.push_back(RawConnect(server.socketPath(), &error));
        const QByteArray frame = QByteArray("System\t[open(") + file + ")]\n";
        ASSERT_EQ(::write(clients.back(), frame.constData(), size_t(frame.size())), frame.size());
    }
    QStringList log;
    QObject::connect(&server, &TDdeServer::openListRequested, [&](const QStringList& paths) {
        log << paths.first();
        QMetaObject::invokeMethod(&server, [&, name = paths.first()] { log << QStringLiteral("turn after ") + name; },
                                  Qt::QueuedConnection);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.pendingCount() == 3; }, HangBoundMs));
    busy = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.size() == 6; }, HangBoundMs));
    EXPECT_EQ(log, (QStringList{"a", "turn after a", "b", "turn after b", "c", "turn after c"}));
    for (int fd : clients)
        ::close(fd);
}
