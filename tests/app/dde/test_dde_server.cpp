/*
 * Tests the local-socket request server, the client exchange, the naming helpers and the tnvdde
 * tool, all in one thread. Requests are "System", a tab and a macro, ended by a newline or by the
 * client closing, and the answer is a line such as "ok\n" or "error\n". The fixture starts a
 * server under a fresh name, so each test talks to its own socket. Client helpers let the event
 * loop run while they wait, because the server only reads and answers from that same loop.
 */
#include "app/dde/DdeClient.h"
#include "app/dde/DdeMacro.h"
#include "app/dde/DdeServer.h"
#include "tests/support/HangBound.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>

namespace {

QString UniqueName()
{
    // Twelve random hex characters keep this name apart from any other server's, so a test never
    // finds a live socket it did not make.
    return QStringLiteral("tnvtest-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

using TResult = TDdeServer::TStartResult;

// The start result arrives through startFinished rather than as a return value. If no signal comes
// within 3 s, the helper reports Failed instead of hanging.
TResult StartAndWait(TDdeServer& server)
{
    QSignalSpy spy(&server, &TDdeServer::startFinished);
    server.start();
    if (!spy.wait(3000))
        return TResult::Failed;
    return spy.takeFirst().at(0).value<TResult>();
}

// An asynchronous client, so that the server in this thread can answer.
struct TClient
{
    std::unique_ptr<QLocalSocket> socket = std::make_unique<QLocalSocket>();
    QByteArray answer;

    explicit TClient(const QString& path)
    {
        // The answer is gathered as it comes, because the server closes the connection right after
        // writing it.
        QObject::connect(socket.get(), &QLocalSocket::readyRead,
                         [this] { answer += socket->readAll(); });
        socket->connectToServer(path);
    }
    bool connected() const { return socket->state() == QLocalSocket::ConnectedState; }
    void send(const QByteArray& bytes) { socket->write(bytes); socket->flush(); }
    // This spins the event loop until the server has closed the connection; it returns false if
    // the time runs out first.
    bool waitClosed(int ms)
    {
        return QTest::qWaitFor([this] { return socket->state() == QLocalSocket::UnconnectedState; }, ms);
    }
};

// Returns whatever arrived before the close, or what arrived before HangBoundMs ran out, so a
// missing answer shows up as an empty result.
QByteArray Ask(const QString& path, const QByteArray& frame)
{
    TClient c(path);
    c.send(frame);
    c.waitClosed(HangBoundMs);
    return c.answer;
}

// Takes the path list from each openListRequested emission, in the order the emissions came.
QList<QStringList> Lists(const QSignalSpy& spy)
{
    QList<QStringList> out;
    for (const auto& args : spy)
        out.append(args.at(0).toStringList());
    return out;
}

class DdeServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.setServiceName(UniqueName());
        // If the server is not listening, the test stops here and the server's reason is printed.
        ASSERT_EQ(StartAndWait(server), TResult::Listening) << qPrintable(server.errorString());
        path = server.socketPath();
    }
    TDdeServer server;
    QString path;
};

} // namespace

TEST(DdeNames, ServiceNameAndSocketPath)
{
    // The service name is the program file's name up to its first dot, so "Tarnuvelle.run.bin"
    // gives "Tarnuvelle". A dot in a folder name such as "x.y" does not count.
    EXPECT_EQ(DdeServiceNameFor(QStringLiteral("/opt/x/bin/tarnuvelle")), u"tarnuvelle");
    EXPECT_EQ(DdeServiceNameFor(QStringLiteral("/opt/x.y/bin/Tarnuvelle.run.bin")), u"Tarnuvelle");
    // A bare name is placed under XDG_RUNTIME_DIR. An absolute path inside a private folder is
    // used as it stands.
    EXPECT_EQ(DdeSocketPath(QStringLiteral("abc")), qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/abc"));
    QTemporaryDir own;
    EXPECT_EQ(DdeSocketPath(own.filePath(QStringLiteral("s"))), own.filePath(QStringLiteral("s")));
    // The shared temporary folder is everybody's: no socket of ours there.
    QString why;
    EXPECT_EQ(DdeSocketPath(QStringLiteral("/tmp/s"), &why), QString());
    EXPECT_TRUE(why.startsWith(u"/tmp: ")) << qPrintable(why);
}

// Brackets, quotes, backslash-quote, a trailing backslash and spaces all come back from the parser
// unchanged. A path with a newline, and one ending in ")\", cannot be carried, so both are
// reported as skipped instead.
TEST(DdeNames, OpenMacroSurvivesTheParser)
{
    const QStringList paths = {
        QStringLiteral("/m/Шахта (1)].tnv"), QStringLiteral("/m/a\"b.tnv"),
        QStringLiteral("/m/a\\\"b.tnv"), QStringLiteral("/m/end\\"), QStringLiteral("/m/x y.tnv")};
    QStringList skipped;
    const QString macro = BuildDdeOpenMacro(paths + QStringList{QStringLiteral("/m/two\nlines"),
                                                                QStringLiteral("/m/a)\\")},
                                            &skipped);
    EXPECT_EQ(DdeOpenPaths(ParseDdeMacro(macro)), paths) << qPrintable(macro);
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("/m/two\nlines"), QStringLiteral("/m/a)\\")}));
    // A relative path is made absolute against the current directory before it is put into the
    // macro.
    EXPECT_EQ(DdeOpenPaths(ParseDdeMacro(BuildDdeOpenMacro({QStringLiteral("rel.tnv")}))),
              QStringList{QDir::current().absoluteFilePath(QStringLiteral("rel.tnv"))});
}

TEST(DdeExchange, AnswersDrivenByTheEventLoop)
{
    // A peer of our own answers each way a server may; the client runs in
    // this thread, moved on by the event loop instead of waiting.
    struct TCase
    {
        QByteArray answer;
        bool close;
        TDdeSendResult expected;
    };
    // An answer counts only if it is a whole line. "ok" without a newline, or a close with no
    // answer, gives Refused. Bytes after "ok\n" do not matter, even while the peer keeps the
    // connection open. Silence on an open connection never ends, so only Expire turns it into
    // TimedOut.
    const TCase cases[] = {
        {"ok\n", true, TDdeSendResult::Delivered},    {"busy\n", true, TDdeSendResult::Busy},
        {"error\n", true, TDdeSendResult::Refused},   {"ok", true, TDdeSendResult::Refused},
        {"", true, TDdeSendResult::Refused},          {"ok\nmore", false, TDdeSendResult::Delivered},
        {"", false, TDdeSendResult::TimedOut},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(UniqueName());
    QLocalServer peer;
    ASSERT_TRUE(peer.listen(path));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.answer.constData());
        TDdeExchange exchange(path, QStringLiteral("[open(\"/d/a.tnv\")]\n[open(never)]"));
        QByteArray received;
        std::unique_ptr<QLocalSocket> accepted;
        // The peer and the exchange advance in the same polled lambda, so neither side blocks the
        // other.
        const bool answered = QTest::qWaitFor([&] {
            if (!accepted && peer.hasPendingConnections())
                accepted.reset(peer.nextPendingConnection());
            if (accepted && !received.endsWith('\n')) {
                received += accepted->readAll();
                if (received.endsWith('\n')) {
                    accepted->write(c.answer);
                    if (c.close)
                        accepted->disconnectFromServer();
                }
            }
            return exchange.Step();
        }, c.expected == TDdeSendResult::TimedOut ? 200 : HangBoundMs);
        // Only the macro's first line is sent, with "System\t" in front and a newline after;
        // "[open(never)]" never reaches the peer.
        EXPECT_EQ(received, "System\t[open(\"/d/a.tnv\")]\n");
        if (!answered)
            exchange.Expire();
        EXPECT_EQ(answered, c.expected != TDdeSendResult::TimedOut);
        EXPECT_EQ(exchange.Result(), c.expected);
    }
    // With no socket file at the path, Step ends on its own and gives NoServer.
    TDdeExchange nobody(path + QStringLiteral("-none"), QStringLiteral("[open(a)]"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return nobody.Step(); }, HangBoundMs));
    EXPECT_EQ(nobody.Result(), TDdeSendResult::NoServer);
}

TEST_F(DdeServerTest, DeliversOpenListsInOrder)
{
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                        | QFile::WriteOther | QFile::ExeOther;
    // The socket file must give no permission to the group or to others.
    EXPECT_FALSE(QFileInfo(path).permissions() & others); // this user only
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    // All "open" paths from one request come in one list, in their order, and "[print(x)]" is left
    // out. Text after the first newline is ignored. The topic matches in any case, while a missing
    // or different topic gets "error\n".
    EXPECT_EQ(Ask(path, "System\t[open(\"/d/A.tnv\")][print(x)][open(b.tnv)]\n[open(never)]"), "ok\n");
    EXPECT_EQ(Ask(path, "system\t[OPEN(C.tnv)]\n"), "ok\n");
    EXPECT_EQ(Ask(path, "System\t[print(a)]\n"), "ok\n");          // taken, nothing to open
    EXPECT_EQ(Ask(path, "Other\t[open(x)]\n"), "error\n");
    EXPECT_EQ(Ask(path, "[open(x)]\n"), "error\n");
    {
        TClient c(path); // closing ends the request as well as "\n" does
        c.send("System\t[open(d.tnv)]");
        c.socket->disconnectFromServer();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() >= 3; }, HangBoundMs));
    // The extra wait would catch a late fourth emission.
    QTest::qWait(50);
    EXPECT_EQ(Lists(spy), (QList<QStringList>{{QStringLiteral("/d/A.tnv"), QStringLiteral("b.tnv")},
                                              {QStringLiteral("C.tnv")},
                                              {QStringLiteral("d.tnv")}}));
}

TEST_F(DdeServerTest, DropsOversizedAndSilentClients)
{
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    const QByteArray head = "System\t[open(a.tnv)]";
    // A request of exactly DdeMaxRequestBytes before its newline still fits.
    QByteArray fits = head + QByteArray(DdeMaxRequestBytes - head.size(), ' ') + '\n';
    EXPECT_EQ(Ask(path, fits), "ok\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, HangBoundMs));

    TClient big(path);
    big.send(head + QByteArray(DdeMaxRequestBytes, 'x') + "\n");
    EXPECT_TRUE(big.waitClosed(HangBoundMs));

    // Setting the short request timeout only now keeps it from applying to the requests above.
    server.setRequestTimeout(100);
    TClient silent(path), partial(path);
    partial.send("System\t[open(b.tnv)]");
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(silent.waitClosed(HangBoundMs));
    EXPECT_TRUE(partial.waitClosed(HangBoundMs));
    // The lower bound is 80 ms rather than 100 ms to allow for timer slack. The partial request's
    // open is never delivered, so the count stays at 1.
    EXPECT_GE(clock.elapsed(), 80);
    QTest::qWait(50);
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(DdeServerTest, LiveServerKeepsItsName)
{
    TDdeServer second;
    second.setServiceName(server.serviceName());
    // A second server under a live server's name steps aside and does not take the socket.
    EXPECT_EQ(StartAndWait(second), TResult::AnotherInstance);
    EXPECT_FALSE(second.isListening());

    // A server holding the socket without our lock is detected by asking it.
    QTemporaryDir dir;
    const QString otherPath = dir.filePath(UniqueName());
    QLocalServer foreign;
    ASSERT_TRUE(foreign.listen(otherPath));
    TDdeServer third;
    third.setServiceName(otherPath);
    // A listener this code did not start is found by connecting to it. It is left in place and can
    // still be reached, as the probe below shows.
    EXPECT_EQ(StartAndWait(third), TResult::AnotherInstance);
    EXPECT_TRUE(foreign.isListening());
    QLocalSocket probe;
    probe.connectToServer(otherPath);
    EXPECT_TRUE(probe.waitForConnected(HangBoundMs));

    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    EXPECT_EQ(Ask(path, "System\t[open(a.tnv)]\n"), "ok\n");
    // After both refusals, the first server still answers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, HangBoundMs));
}

TEST(DdeServer, TakesOverAStaleSocketFile)
{
    TDdeServer server;
    server.setServiceName(UniqueName());
    const QByteArray file = QFile::encodeName(server.socketPath());
    // A socket file nobody listens on, as a crash leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The strictly-less check leaves the last byte of the zeroed sun_path as a terminating zero.
    ASSERT_LT(size_t(file.size()), sizeof addr.sun_path);
    memcpy(addr.sun_path, file.constData(), size_t(file.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(server.socketPath()));

    // The leftover file must not block the start; the server still ends up listening on that path.
    EXPECT_EQ(StartAndWait(server), TResult::Listening);
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    EXPECT_EQ(Ask(server.socketPath(), "System\t[open(a.tnv)]\n"), "ok\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, HangBoundMs));
}

TEST_F(DdeServerTest, BusyProbeDefersDelivery)
{
    bool busy = true;
    server.setBusyProbe([&] { return busy; });
    server.setBusyPollInterval(20);
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    // While the probe says busy, requests are still answered "ok" but are held back. The probe is
    // polled every 20 ms, and the held requests go out in arrival order once it says not busy.
    EXPECT_EQ(Ask(path, "System\t[open(a.tnv)]\n"), "ok\n");
    EXPECT_EQ(Ask(path, "System\t[open(b.tnv)]\n"), "ok\n");
    QTest::qWait(150);
    EXPECT_EQ(spy.size(), 0);
    EXPECT_EQ(server.pendingCount(), 2);
    busy = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 2; }, HangBoundMs));
    EXPECT_EQ(Lists(spy), (QList<QStringList>{{QStringLiteral("a.tnv")}, {QStringLiteral("b.tnv")}}));
}

TEST_F(DdeServerTest, RequestsArrivingDuringDeliveryWaitTheirTurn)
{
    // The receiver shows a message box (a nested event loop) while a second
    // request comes in: it must not be handed on inside the first one.
    QStringList log;
    // The handler for "a" runs a nested event loop in which "b" arrives. The expected log shows
    // "b" is handed on only after "a" has returned.
    QObject::connect(&server, &TDdeServer::openListRequested, [&](const QStringList& paths) {
        log << QStringLiteral("begin ") + paths.join(u',');
        if (paths.first() == u"a") {
            TClient c(path);
            c.send("System\t[open(b)]\n");
            c.waitClosed(HangBoundMs);
            QTest::qWait(50);
        }
        log << QStringLiteral("end ") + paths.join(u',');
    });
    EXPECT_EQ(Ask(path, "System\t[open(a)]\n"), "ok\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.size() == 4; }, HangBoundMs));
    EXPECT_EQ(log, (QStringList{"begin a", "end a", "begin b", "end b"}));
}

TEST_F(DdeServerTest, ClientToolExitCodes)
{
    QSignalSpy spy(&server, &TDdeServer::openListRequested);
    QTemporaryDir dir;
    // Exit codes: 0 when the request is delivered, 1 when no server has the name, and 2 when an
    // argument is missing.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TNV_TNVDDE_PATH), args);
        // Waits with the event loop running, so the server can answer.
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, HangBoundMs))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    };
    const QString name = server.serviceName();
    EXPECT_EQ(run({QStringLiteral("--server"), name, QStringLiteral("[open(\"/d/a b.tnv\")]")}), 0);
    EXPECT_EQ(run({QStringLiteral("--server"), name, QStringLiteral("--open"), QStringLiteral("c.tnv")}), 0);
    EXPECT_EQ(run({QStringLiteral("--server"), UniqueName(), QStringLiteral("[open(x)]")}), 1);
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({QStringLiteral("--server")}), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 2; }, HangBoundMs));
    // With --open, the relative "c.tnv" is made absolute against the tool's working directory, not
    // the test's.
    EXPECT_EQ(Lists(spy), (QList<QStringList>{{QStringLiteral("/d/a b.tnv")},
                                              {QDir(dir.path()).absoluteFilePath(QStringLiteral("c.tnv"))}}));
}
