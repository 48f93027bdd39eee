#include "app/dde/DdeServer.h"

#include "app/dde/DdeMacro.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ProbeTimeoutMs = 2000;

QString NotServing(const QString& why)
{
    return QStringLiteral("Тарнувель не принимает запросы на открытие файлов: ") + why;
}

// Why a socket cannot be made in the folder of path, as the user would put
// it; Fallback when the folder itself shows no cause.
QString ListenFailure(const QString& path, const QString& fallback)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        switch (errno) {
        case EROFS: return QStringLiteral("папка %1 доступна только для чтения").arg(folder);
        case EACCES:
        case EPERM: return QStringLiteral("нет права записи в папку %1").arg(folder);
        default: break;
        }
    }
    return QStringLiteral("не удается создать сокет %1 (%2)").arg(path, fallback);
}

} // namespace

TDdeServer::TDdeServer(QObject* parent)
    : QObject(parent), m_serviceName(DdeDefaultServiceName())
{
    m_busyTimer.setSingleShot(true);
    m_busyTimer.setInterval(100);
    connect(&m_busyTimer, &QTimer::timeout, this, &TDdeServer::deliverPending);
}

TDdeServer::~TDdeServer()
{
    stop();
}

void TDdeServer::setServiceName(const QString& name)
{
    m_serviceName = name;
}

QString TDdeServer::socketPath() const
{
    return DdeSocketPath(m_serviceName);
}

bool TDdeServer::isListening() const
{
    return m_state == TState::Listening && m_server && m_server->isListening();
}

void TDdeServer::start()
{
    if (m_state != TState::Idle)
        return;
    m_state = TState::Probing;
    m_error.clear();
    // A socket in a folder others may write in could be another user's, or
    // be replaced by one: such a folder is never used.
    const QString path = DdeSocketPath(m_serviceName, &m_error);
    if (path.isEmpty()) {
        fail(QStringLiteral("нет папки для сокета, доступной только этому пользователю (%1)").arg(m_error));
        return;
    }

    // listen() silently replaces a live server's socket, so two instances
    // starting at once would both think they own the name: the lock decides.
    m_lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // stale only when its process is gone
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (held) {
            finishStart(TStartResult::AnotherInstance);
            return;
        }
        // No lock possible (odd folder rights): rely on the probe alone.
    }

    auto* probe = new QLocalSocket(this);
    m_probe = probe;
    connect(probe, &QLocalSocket::connected, this, &TDdeServer::onProbeConnected,
            Qt::QueuedConnection);
    connect(probe, &QLocalSocket::errorOccurred, this, &TDdeServer::onProbeError,
            Qt::QueuedConnection);
    QTimer::singleShot(ProbeTimeoutMs, probe, [this] {
        // Still connecting: the socket is alive but slow to accept.
        if (m_state == TState::Probing)
            onProbeConnected();
    });
    probe->connectToServer(path);
}

void TDdeServer::finishStart(TStartResult result)
{
    switch (result) {
    case TStartResult::Listening: m_state = TState::Listening; break;
    case TStartResult::AnotherInstance: m_state = TState::Other; break;
    case TStartResult::Failed: m_state = TState::Failed; break;
    }
    if (result == TStartResult::AnotherInstance && m_error.isEmpty())
        m_error = QStringLiteral("another instance serves %1").arg(socketPath());
    // Always after start() has returned, so callers may connect late.
    QMetaObject::invokeMethod(
        this, [this, result] { Q_EMIT startFinished(result); }, Qt::QueuedConnection);
}

void TDdeServer::fail(const QString& why)
{
    m_error = NotServing(why);
    qWarning("%s", qUtf8Printable(m_error));
    m_lock.reset();
    finishStart(TStartResult::Failed);
}

bool TDdeServer::probeIsOurs(QLocalSocket* probe) const
{
    uint uid = 0;
    if (probe && probe->state() == QLocalSocket::ConnectedState)
        return DdePeerUid(probe->socketDescriptor(), &uid) && uid == m_trustedUser;
    // Not connected yet: the socket file is its listener's, made by its bind.
    struct stat st{};
    return ::lstat(QFile::encodeName(socketPath()).constData(), &st) == 0 && S_ISSOCK(st.st_mode)
           && uint(st.st_uid) == m_trustedUser;
}

void TDdeServer::onProbeConnected()
{
    if (m_state != TState::Probing)
        return;
    const bool ours = probeIsOurs(m_probe);
    if (m_probe) {
        m_probe->abort();
        m_probe->deleteLater();
    }
    if (!ours) {
        // Our clients send nothing to it, so it could only keep them from
        // us; the folder is ours, and so is the name.
        m_error = QStringLiteral("Сокет %1 занят программой другого пользователя: он удален, запросы "
                                 "на открытие файлов принимает эта программа")
                      .arg(socketPath());
        qWarning("%s", qUtf8Printable(m_error));
        listenNow();
        return;
    }
    m_lock.reset();
    finishStart(TStartResult::AnotherInstance);
}

void TDdeServer::onProbeError()
{
    if (m_state != TState::Probing || !m_probe)
        return;
    const auto e = m_probe->error();
    m_probe->deleteLater();
    if (e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError) {
        listenNow();
    } else if (e == QLocalSocket::SocketTimeoutError) {
        onProbeConnected();
    } else {
        fail(QStringLiteral("сокет %1 недоступен (%2)").arg(socketPath(), m_probe->errorString()));
    }
}

void TDdeServer::listenNow()
{
    const QString path = socketPath();
    QLocalServer::removeServer(path); // nobody answered: a leftover of a crash
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Many clients at once (a file manager opening a folder's files) wait in
    // the queue instead of being turned away at connect.
    server->setListenBacklogSize(ListenBacklog);
    if (!server->listen(path)) {
        const QString reason = server->errorString();
        delete server;
        fail(ListenFailure(path, reason));
        return;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, &TDdeServer::onNewConnection);
    finishStart(TStartResult::Listening);
}

void TDdeServer::stop()
{
    m_busyTimer.stop();
    if (m_probe)
        delete m_probe.data();
    m_reading.clear();
    m_waiting.clear();
    if (m_server) {
        m_server->close(); // removes the socket file
        delete m_server.data(); // and its client sockets
    }
    m_lock.reset();
    m_state = TState::Idle;
}

void TDdeServer::onNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        // Taken at once, so that no socket reads without a bound.
        socket->setReadBufferSize(DdeMaxRequestBytes + 2);
        if (m_reading.size() < MaxConnections) {
            accept(socket);
        } else if (m_waiting.size() < MaxWaitingConnections) {
            // Its client is answered a little later, when a connection being
            // read is done.
            m_waiting.enqueue(socket);
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
}

void TDdeServer::doneReading(QLocalSocket* socket)
{
    if (m_reading.remove(socket) && !m_waiting.isEmpty())
        QMetaObject::invokeMethod(this, &TDdeServer::acceptWaiting, Qt::QueuedConnection);
}

void TDdeServer::acceptWaiting()
{
    while (m_reading.size() < MaxConnections && !m_waiting.isEmpty()) {
        if (QLocalSocket* socket = m_waiting.dequeue())
            accept(socket);
    }
}

void TDdeServer::accept(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    m_reading.insert(socket, QByteArray());
    // A client that sent its request and closed while waiting.
    if (socket->state() == QLocalSocket::UnconnectedState) {
        onClientClosed(socket);
        socket->deleteLater();
        return;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onData(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onClientClosed(socket); });
    auto drop = [this, socket] {
        if (m_reading.contains(socket)) {
            doneReading(socket);
            socket->abort();
        }
    };
    // The whole request must arrive in time, not merely some byte of it;
    // and a connection that says nothing gives its place up soon.
    QTimer::singleShot(m_requestTimeoutMs, socket, drop);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(m_idleTimeoutMs);
    connect(idle, &QTimer::timeout, this, drop);
    connect(socket, &QLocalSocket::readyRead, idle, qOverload<>(&QTimer::start));
    idle->start();
    if (socket->bytesAvailable() > 0)
        onData(socket);
}

void TDdeServer::onData(QLocalSocket* socket)
{
    auto it = m_reading.find(socket);
    if (it == m_reading.end()) {
        socket->readAll(); // answered already: the rest is not read
        return;
    }
    QByteArray& buffer = it.value();
    const qsizetype seen = buffer.size();
    // What has come, up to one byte past the limit: read(n) makes a block
    // of n bytes first, whatever arrived.
    buffer += socket->read(qMin(socket->bytesAvailable(), DdeMaxRequestBytes + 1 - seen));
    const qsizetype eol = buffer.indexOf('\n', seen);
    if (eol < 0 && buffer.size() <= DdeMaxRequestBytes)
        return;
    QByteArray line = eol < 0 ? QByteArray() : buffer.left(eol);
    const bool oversized = eol < 0;
    doneReading(socket);
    if (oversized) {
        reply(socket, "error");
        return;
    }
    handleLine(socket, line);
}

void TDdeServer::onClientClosed(QLocalSocket* socket)
{
    auto it = m_reading.find(socket);
    if (it == m_reading.end())
        return;
    QByteArray buffer = it.value() + socket->readAll();
    doneReading(socket);
    if (buffer.isEmpty())
        return;
    // Closing instead of sending "\n" ends the request too.
    const qsizetype eol = buffer.indexOf('\n');
    if (eol >= 0)
        buffer.truncate(eol);
    if (buffer.size() <= DdeMaxRequestBytes)
        handleLine(socket, buffer);
}

void TDdeServer::handleLine(QLocalSocket* socket, const QByteArray& line)
{
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0 || QString::fromUtf8(line.left(tab)).compare(DdeTopic(), Qt::CaseInsensitive) != 0) {
        reply(socket, "error");
        return;
    }
    if (m_pending.size() >= MaxPendingRequests) {
        reply(socket, "busy");
        return;
    }
    const QStringList paths = DdeOpenPaths(ParseDdeMacro(QString::fromUtf8(line.mid(tab + 1))));
    reply(socket, "ok");
    if (paths.isEmpty())
        return;
    m_pending.append(paths);
    scheduleDelivery();
}

void TDdeServer::scheduleDelivery()
{
    // One call waiting at a time, so that deliveries stay one a turn.
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_deliveryScheduled = false;
            deliverPending();
        },
        Qt::QueuedConnection);
}

void TDdeServer::reply(QLocalSocket* socket, const char* word)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    socket->write(word);
    socket->write("\n");
    socket->disconnectFromServer(); // after the answer has been written
}

void TDdeServer::deliverPending()
{
    // A receiver that shows a message box runs a nested event loop; requests
    // arriving meanwhile wait for this loop instead of overtaking it.
    if (m_delivering)
        return;
    m_busyTimer.stop(); // this try takes the poll's place
    m_delivering = true;
    QPointer<TDdeServer> self(this);
    struct TReset
    {
        QPointer<TDdeServer>& s;
        ~TReset()
        {
            if (s)
                s->m_delivering = false;
        }
    } reset{self};

    if (m_pending.isEmpty())
        return;
    if (m_busyProbe && m_busyProbe()) {
        m_busyTimer.start();
        return;
    }
    // One request a turn: the windows repaint and take input between files
    // even when many requests came at once.
    const QStringList paths = m_pending.takeFirst();
    Q_EMIT openListRequested(paths);
    if (self && !m_pending.isEmpty())
        scheduleDelivery();
}
