/*
 * Finds a folder only this user may write, builds the socket path of a service in it, and sends
 * one request line to the server listening there. TDdeExchange moves from Connecting to Writing,
 * then Reading, then Done. Step advances it as far as the socket allows without blocking, Wait
 * blocks in the current phase, and Expire forces an outcome. SendDdeExecute alternates Step and
 * Wait until a deadline passes. Nothing is written before the server's user id is known to match.
 * BuildDdeOpenMacro turns file paths into open commands that the parser can read back.
 */
#include "app/dde/DdeClient.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

QString DdeTopic()
{
    return QStringLiteral("System");
}

QString DdeServiceNameFor(const QString& programFilePath)
{
    // The text before the first dot is kept, so "tarnuvelle.bin" gives "tarnuvelle"; a name like
    // ".x" gives an empty string and the fallback name is used.
    const QString name = QFileInfo(programFilePath).fileName().section(u'.', 0, 0);
    return name.isEmpty() ? QStringLiteral("tarnuvelle") : name;
}

QString DdeDefaultServiceName()
{
    return DdeServiceNameFor(QCoreApplication::applicationFilePath());
}

uint DdeThisUser()
{
    return uint(::geteuid());
}

bool DdeFolderIsPrivate(const QString& dir, QString* why)
{
    auto refuse = [&](const QString& reason) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(dir, reason);
        return false;
    };
    struct stat st{};
    // lstat does not follow links, so a link to a folder reports the link's own mode and fails the
    // S_ISDIR test below.
    if (dir.isEmpty() || ::lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return refuse(QStringLiteral("no such folder"));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("not a folder"));
    if (uint(st.st_uid) != DdeThisUser())
        return refuse(QStringLiteral("owned by user %1, not by %2").arg(st.st_uid).arg(DdeThisUser()));
    // Mode bits are masked to the permission part and printed as four octal digits, e.g. 0775 for
    // a group-writable folder.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return refuse(QStringLiteral("others may write in it (mode %1)")
                          .arg(uint(st.st_mode & 07777), 4, 8, QChar(u'0')));
    return true;
}

QString DdeSocketFolder(QString* why)
{
    // The runtime folder belongs to the user alone; the shared temporary
    // folder itself would let another user's server hold the name.
    QString runtimeWhy;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An empty or relative value is treated as unset.
    if (!QDir::isAbsolutePath(runtime))
        runtimeWhy = QStringLiteral("XDG_RUNTIME_DIR is not set");
    else if (DdeFolderIsPrivate(runtime, &runtimeWhy))
        return QDir::cleanPath(runtime);
    const QString own = QDir::tempPath() + QStringLiteral("/tarnuvelle-%1").arg(DdeThisUser());
    // Made private from the start; one found there is checked like any other.
    ::mkdir(QFile::encodeName(own).constData(), S_IRWXU);
    QString ownWhy;
    if (DdeFolderIsPrivate(own, &ownWhy))
        return own;
    // Both reasons are joined, so the caller sees why each candidate failed.
    if (why)
        *why = runtimeWhy + QStringLiteral("; ") + ownWhy;
    return QString();
}

QString DdeSocketPath(const QString& serviceName, QString* why)
{
    // A bare name goes into the private folder; a name with "/" is used as given, but only if its
    // own parent folder passes the same privacy check.
    if (!serviceName.contains(u'/')) {
        const QString dir = DdeSocketFolder(why);
        return dir.isEmpty() ? QString() : dir + u'/' + serviceName;
    }
    return DdeFolderIsPrivate(QFileInfo(serviceName).absolutePath(), why) ? serviceName : QString();
}

bool DdePeerUid(qintptr socketDescriptor, uint* uid)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    // The size check ensures the whole credential structure was filled before its uid is trusted.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0
        || size != sizeof cred)
        return false;
    *uid = uint(cred.uid);
    return true;
}

namespace {

constexpr int FirstRetryDelayMs = 5;
// Retry delays double from 5 ms and stay at 50 ms: the sequence is 5, 10, 20, 40, 50, 50, and so
// on.
constexpr int LastRetryDelayMs = 50;

} // namespace

TDdeExchange::TDdeExchange(const QString& serviceName, const QString& request, uint owner)
    : m_socket(std::make_unique<QLocalSocket>()), m_owner(owner)
{
    QString line = request;
    const qsizetype eol = line.indexOf(u'\n');
    if (eol >= 0)
        line.truncate(eol);
    // Only the first line is sent, because the newline ends the frame. A request "a\nb" becomes
    // the topic, a tab, "a" and a newline.
    m_frame = DdeTopic().toUtf8() + '\t' + line.toUtf8() + '\n';
    const QString path = DdeSocketPath(serviceName);
    if (path.isEmpty()) {
        // Finishing here makes the first Step return true without any connect.
        Finish(TDdeSendResult::NoServer); // nothing of ours listens there
        return;
    }
    m_path = QFile::encodeName(path);
    // The refusal window starts now, so it covers every retry of this exchange.
    m_refusedUntil = QDeadlineTimer(DdeConnectRetryMs);
    TryConnect();
}

TDdeExchange::~TDdeExchange() = default;

void TDdeExchange::Finish(TDdeSendResult result)
{
    m_result = result;
    m_phase = TPhase::Done;
    m_wake.reset();
}

void TDdeExchange::TryConnect()
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address must keep at least one zero byte after the path; addr starts zeroed, so copying
    // exactly size bytes leaves it terminated.
    if (size_t(m_path.size()) >= sizeof addr.sun_path) {
        Finish(TDdeSendResult::NoServer);
        return;
    }
    memcpy(addr.sun_path, m_path.constData(), size_t(m_path.size()));
    // Non-blocking, so a full server queue returns EAGAIN at once instead of stalling connect.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Finish(TDdeSendResult::Refused);
        return;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const int error = errno;
        ::close(fd);
        // Queue full or interrupted: retry with no limit of its own. Refused: retry only within
        // the window. Missing file: no server at all.
        switch (error) {
        case EAGAIN: // the server's queue is full: it is alive, only busy
        case EINTR: RetryLater(false); return;
        case ECONNREFUSED: RetryLater(true); return;
        case ENOENT:
        case ENOTDIR: Finish(TDdeSendResult::NoServer); return;
        default: Finish(TDdeSendResult::Refused); return;
        }
    }
    // Not a byte to a server of another user: the request names our files.
    uint peer = 0;
    if (!DdePeerUid(fd, &peer) || peer != m_owner) {
        ::close(fd);
        Finish(TDdeSendResult::Untrusted);
        return;
    }
    // On failure the descriptor is still this code's and is closed here.
    if (!m_socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        Finish(TDdeSendResult::Refused);
        return;
    }
    m_wake.reset();
    // The frame is only buffered; Step and Wait see it drained.
    m_socket->write(m_frame);
    m_phase = TPhase::Writing;
}

void TDdeExchange::RetryLater(bool refused)
{
    // Refusals stop once the window has passed; queue-full retries continue until Expire.
    if (refused && m_refusedUntil.hasExpired()) {
        Finish(TDdeSendResult::NoServer);
        return;
    }
    // Remembered so Expire can tell a busy server (TimedOut) from one that never listened
    // (NoServer).
    m_queueFull = !refused;
    // m_delayMs starts at 0, so qBound lifts the first delay to 5.
    m_delayMs = qBound(FirstRetryDelayMs, m_delayMs * 2, LastRetryDelayMs);
    m_nextTry = QDeadlineTimer(m_delayMs);
    if (QAbstractEventDispatcher::instance()) {
        // An event loop that drives Step may sleep until something happens.
        if (!m_wake) {
            m_wake = std::make_unique<QTimer>();
            m_wake->setSingleShot(true);
        }
        m_wake->start(m_delayMs);
    }
}

bool TDdeExchange::Step()
{
    // Phases fall through in one call: a connect that succeeds here is checked for writing and
    // reading at once.
    for (;;) {
        switch (m_phase) {
        case TPhase::Connecting:
            if (!m_nextTry.hasExpired())
                return false;
            TryConnect();
            // Still connecting means RetryLater scheduled another try.
            if (m_phase == TPhase::Connecting)
                return false;
            break;
        case TPhase::Writing:
            // Once the connection drops, what arrived is read even if bytes were left unwritten.
            if (m_socket->bytesToWrite() > 0 && m_socket->state() == QLocalSocket::ConnectedState)
                return false;
            m_phase = TPhase::Reading;
            break;
        case TPhase::Reading:
            // readAll makes a block of its chunk size even when nothing came.
            if (m_socket->bytesAvailable() > 0)
                m_answer += m_socket->readAll();
            // The answer is complete at the first newline or when the server closes.
            if (!m_answer.contains('\n') && m_socket->state() == QLocalSocket::ConnectedState)
                return false;
            Conclude();
            return true;
        case TPhase::Done:
            return true;
        }
    }
}

void TDdeExchange::Wait(int ms)
{
    switch (m_phase) {
    case TPhase::Connecting:
        // Sleeps until the next try is due, but never longer than ms and never below 0: with ms
        // 1000 and a try due in 20 ms, it sleeps 20 ms.
        QThread::msleep(ulong(qBound(qint64(0), m_nextTry.remainingTime(), qint64(qMax(ms, 0)))));
        break;
    case TPhase::Writing:
        // Written or not, the answer is read next.
        if (!m_socket->waitForBytesWritten(ms))
            m_phase = TPhase::Reading;
        break;
    case TPhase::Reading:
        m_socket->waitForReadyRead(ms);
        break;
    case TPhase::Done:
        break;
    }
}

void TDdeExchange::Expire()
{
    // The last connect error decides: a full queue means the server lives but did not answer in
    // time.
    if (m_phase == TPhase::Connecting)
        Finish(m_queueFull ? TDdeSendResult::TimedOut : TDdeSendResult::NoServer);
    else if (m_phase != TPhase::Done)
        Conclude();
}

void TDdeExchange::Conclude()
{
    // Bytes still buffered may hold the answer.
    m_answer += m_socket->readAll();
    m_phase = TPhase::Done;
    const qsizetype end = m_answer.indexOf('\n');
    if (end < 0) {
        // No newline: still connected means no answer yet; closed means the server ended without
        // one.
        m_result = m_socket->state() == QLocalSocket::ConnectedState ? TDdeSendResult::TimedOut
                                                                     : TDdeSendResult::Refused;
        return;
    }
    const QByteArray word = m_answer.left(end);
    // Any word but "ok" or "busy", including "error", counts as refused.
    m_result = word == "ok"     ? TDdeSendResult::Delivered
               : word == "busy" ? TDdeSendResult::Busy
                                : TDdeSendResult::Refused;
}

TDdeSendResult SendDdeExecute(const QString& serviceName, const QString& request, int timeoutMs)
{
    // One deadline covers connect retries, writing and reading together.
    const QDeadlineTimer deadline(timeoutMs);
    TDdeExchange exchange(serviceName, request);
    while (!exchange.Step()) {
        if (deadline.hasExpired()) {
            exchange.Expire();
            break;
        }
        exchange.Wait(int(deadline.remainingTime()));
    }
    return exchange.Result();
}

QString BuildDdeOpenMacro(const QStringList& paths, QStringList* skipped)
{
    QString macro;
    for (const QString& given : paths) {
        // Made absolute against this process's current folder.
        const QString path = QFileInfo(given).absoluteFilePath();
        const bool lineBreak = path.contains(u'\n') || path.contains(u'\r');
        // Quoted form: inner quotes become \", so /a/b"c gives [open("/a/b\"c")]. A trailing
        // backslash would make the closing quote look escaped to the parser, so such paths use the
        // bare form, e.g. [open(/tmp/x\)], which cannot hold ")" or "]".
        if (!lineBreak && !path.endsWith(u'\\')) {
            QString quoted = path;
            quoted.replace(u'"', QStringLiteral("\\\""));
            macro += QStringLiteral("[open(\"") + quoted + QStringLiteral("\")]");
        } else if (!lineBreak && !path.contains(u')') && !path.contains(u']')) {
            // A closing quote right after a backslash would not close; an
            // absolute path never starts with a blank or a quote, so bare works.
            macro += QStringLiteral("[open(") + path + QStringLiteral(")]");
        } else if (skipped) {
            // The caller gets the path as it was given, not its absolute form.
            skipped->append(given);
        }
    }
    return macro;
}
