// The open-file socket end to end: the bytes go through the real client and
// server over a local socket in this process, the event loop driven a step at
// a time. Honest requests must be handed on as sent; hostile peers must be
// answered or dropped in bounded time, and nothing of a request may outlive it.
#include "fuzz/FuzzEntries.h"

#include "app/dde/DdeClient.h"
#include "app/dde/DdeMacro.h"
#include "app/dde/DdeServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Longer than any exchange may take: past it the request hangs.
constexpr int HangMs = 3000;
// Honest peers are never dropped for slowness here...
constexpr int HonestTimeoutMs = 20000;
// ...one that stops in the middle of its line is, after this.
constexpr int SlowTimeoutMs = 1;

enum TPeerKind { pkExecute, pkFiles, pkRaw, pkSlow, pkOversized };

// Stalling and the largest lines cost milliseconds an input: they get an
// eighth of the inputs each.
TPeerKind PeerKind(std::uint8_t b)
{
    const TPeerKind kinds[8] = {pkExecute, pkFiles, pkRaw, pkSlow, pkOversized, pkExecute, pkFiles, pkRaw};
    return kinds[b % 8];
}

[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "open-file socket: %s\n  %s\n", what, qUtf8Printable(detail.left(400)));
    std::abort();
}

QString Show(const QList<QStringList>& lists)
{
    QStringList out;
    for (const QStringList& l : lists)
        out << u'{' + l.join(u'|') + u'}';
    return out.join(u' ');
}

int OpenDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// A peer that writes what it is given, raw, and collects the answer.
struct TPeer
{
    QLocalSocket socket;
    QByteArray answer;

    explicit TPeer(const QString& path)
    {
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] { answer += socket.readAll(); });
        socket.connectToServer(path);
    }
    bool Closed() const { return socket.state() == QLocalSocket::UnconnectedState; }
};

class TRig
{
public:
    TRig()
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_server.setServiceName(QStringLiteral("tarnuvelle-fuzz"));
        m_server.setRequestTimeout(HonestTimeoutMs);
        bool started = false;
        TDdeServer::TStartResult result = TDdeServer::TStartResult::Failed;
        QObject::connect(&m_server, &TDdeServer::startFinished, [&](TDdeServer::TStartResult r) {
            started = true;
            result = r;
        });
        m_server.start();
        if (!Pump([&] { return started; }) || result != TDdeServer::TStartResult::Listening)
            Fail("the server did not start", m_server.errorString());
        QObject::disconnect(&m_server, &TDdeServer::startFinished, nullptr, nullptr);
        QObject::connect(&m_server, &TDdeServer::openListRequested,
                         [this](const QStringList& paths) { m_handed.append(paths); });
        // Whatever the first exchange opens for good is not a leak.
        Execute(QStringLiteral("[open(warm)]"));
        Settle();
    }

    bool Run(TPeerKind kind, const QByteArray& bytes)
    {
        const int descriptors = OpenDescriptors();
        m_handed.clear();
        m_expected.clear();
        switch (kind) {
        case pkExecute: Execute(QString::fromUtf8(bytes)); break;
        case pkFiles: Files(bytes); break;
        case pkRaw: Raw(bytes); break;
        case pkSlow: Slow(bytes); break;
        default: Oversized(bytes); break;
        }
        Settle();
        if (m_handed != m_expected)
            Fail("handed on other files than were sent",
                 QStringLiteral("sent %1, handed on %2").arg(Show(m_expected), Show(m_handed)));
        if (OpenDescriptors() != descriptors)
            Fail("a descriptor outlived its request", QString::fromUtf8(bytes.toHex()));
        return !m_handed.isEmpty();
    }

private:
    // Runs the event loop until done, one batch of events at a time; false
    // when it took longer than HangMs.
    static bool Pump(const std::function<bool()>& done, int ms = HangMs)
    {
        QTimer guard;
        guard.setSingleShot(true);
        guard.start(ms);
        while (!done()) {
            if (!guard.isActive())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    int LiveConnections() const { return int(m_server.findChildren<QLocalSocket*>().size()); }

    // Every connection closed and deleted, every request handed on.
    void Settle()
    {
        if (!Pump([this] { return LiveConnections() == 0 && m_server.pendingCount() == 0; }))
            Fail("a connection or request outlived its exchange",
                 QStringLiteral("%1 connections, %2 requests").arg(LiveConnections()).arg(m_server.pendingCount()));
    }

    static bool Fits(const QByteArray& line) { return line.size() <= DdeMaxRequestBytes; }

    void Expect(const QStringList& paths)
    {
        if (!paths.isEmpty())
            m_expected.append(paths);
    }

    // The client's exchange, driven by the event loop.
    void Send(const QString& request, TDdeSendResult expected)
    {
        TDdeExchange exchange(m_server.serviceName(), request);
        if (!Pump([&] { return exchange.Step(); }))
            Fail("the client got no answer", request);
        if (exchange.Result() != expected)
            Fail(expected == TDdeSendResult::Delivered ? "a request that fits was not taken"
                                                       : "an oversized request was taken",
                 request);
    }

    void Execute(const QString& request)
    {
        const QString line = request.left(request.indexOf(u'\n'));
        const bool fits = Fits(DdeTopic().toUtf8() + '\t' + line.toUtf8());
        Send(request, fits ? TDdeSendResult::Delivered : TDdeSendResult::Refused);
        if (fits)
            Expect(DdeOpenPaths(ParseDdeMacro(line)));
    }

    // A list of files, as the client tool sends them: the same files, made
    // absolute, must come out.
    void Files(const QByteArray& bytes)
    {
        const QStringList given = QString::fromUtf8(bytes).split(QChar(0), Qt::SkipEmptyParts);
        QStringList skipped;
        const QString macro = BuildDdeOpenMacro(given, &skipped);
        QStringList absolute;
        for (const QString& p : given)
            if (!skipped.contains(p))
                absolute << QFileInfo(p).absoluteFilePath();
        const bool fits = Fits(DdeTopic().toUtf8() + '\t' + macro.toUtf8());
        Send(macro, fits ? TDdeSendResult::Delivered : TDdeSendResult::Refused);
        if (fits)
            Expect(absolute);
    }

    // Connects a peer and waits until the server has taken the connection.
    std::unique_ptr<TPeer> Accepted()
    {
        const int before = LiveConnections();
        auto peer = std::make_unique<TPeer>(m_server.socketPath());
        if (!Pump([&] { return LiveConnections() > before; }))
            Fail("the server took no connection", QString());
        return peer;
    }

    // What the server must make of one line: its answer, and what it hands on.
    QByteArray Judge(const QByteArray& line)
    {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0 || QString::fromUtf8(line.left(tab)).compare(DdeTopic(), Qt::CaseInsensitive) != 0)
            return "error\n";
        Expect(DdeOpenPaths(ParseDdeMacro(QString::fromUtf8(line.mid(tab + 1)))));
        return "ok\n";
    }

    // Any bytes, then either the server's answer to the first line or, with
    // no line break, the peer's close ends the request.
    void Raw(QByteArray bytes)
    {
        bytes.truncate(DdeMaxRequestBytes / 2);
        std::unique_ptr<TPeer> peer = Accepted();
        peer->socket.write(bytes);
        const qsizetype eol = bytes.indexOf('\n');
        if (eol < 0)
            peer->socket.disconnectFromServer();
        if (!Pump([&] { return peer->Closed(); }))
            Fail("the server neither answered nor closed", QString::fromUtf8(bytes.toHex()));
        peer->answer += peer->socket.readAll();
        const QByteArray expected = eol < 0 ? QByteArray() : Judge(bytes.left(eol));
        if (eol < 0 && !bytes.isEmpty())
            Judge(bytes);
        if (peer->answer != expected)
            Fail("a wrong answer", QStringLiteral("%1 for %2").arg(QString::fromUtf8(peer->answer.toHex()),
                                                                   QString::fromUtf8(bytes.toHex())));
    }

    // A peer that stops in the middle of its line is dropped unanswered,
    // and the server serves others meanwhile.
    void Slow(QByteArray bytes)
    {
        bytes.truncate(DdeMaxRequestBytes / 2);
        const qsizetype eol = bytes.indexOf('\n');
        if (eol >= 0)
            bytes.truncate(eol);
        m_server.setRequestTimeout(SlowTimeoutMs);
        std::unique_ptr<TPeer> peer = Accepted();
        m_server.setRequestTimeout(HonestTimeoutMs);
        peer->socket.write(bytes);
        Execute(QString::fromUtf8(bytes));
        if (!Pump([&] { return peer->Closed(); }))
            Fail("a stalled peer was not dropped", QString::fromUtf8(bytes.toHex()));
        peer->answer += peer->socket.readAll();
        if (!peer->answer.isEmpty())
            Fail("a stalled peer was answered", QString::fromUtf8(peer->answer.toHex()));
    }

    // The bytes padded with blanks to a line of about the largest size
    // taken. Blanks, not the bytes repeated: thousands of commands would
    // only make each input slower.
    void Oversized(QByteArray bytes)
    {
        bytes.replace('\n', QByteArray());
        const qsizetype room = DdeMaxRequestBytes - DdeTopic().toUtf8().size() - 1;
        const qsizetype size = room - 1 + bytes.size() % 3;
        Execute(QString::fromUtf8(bytes.left(size).leftJustified(size, ' ')));
    }

    QTemporaryDir m_runtime;
    TDdeServer m_server;
    QList<QStringList> m_handed;
    QList<QStringList> m_expected;
};

} // namespace

bool FuzzDdeSocket(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return false;
    static TRig rig;
    return rig.Run(PeerKind(data[0]),
                   QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
}
