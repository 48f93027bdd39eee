#include "app/dde/DdeClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

QString DdeTopic()
{
    return QStringLiteral("System");
}

QString DdeServiceNameFor(const QString& programFilePath)
{
    const QString name = QFileInfo(programFilePath).fileName().section(u'.', 0, 0);
    return name.isEmpty() ? QStringLiteral("tarnuvelle") : name;
}

QString DdeDefaultServiceName()
{
    return DdeServiceNameFor(QCoreApplication::applicationFilePath());
}

QString DdeSocketPath(const QString& serviceName)
{
    if (serviceName.contains(u'/'))
        return serviceName;
    // The runtime folder belongs to the user alone; /tmp would let another
    // user's instance hold the same name.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + u'/' + serviceName;
}

namespace {

TDdeSendResult ConnectFailure(QLocalSocket::LocalSocketError e)
{
    if (e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError)
        return TDdeSendResult::NoServer;
    return e == QLocalSocket::SocketTimeoutError ? TDdeSendResult::TimedOut : TDdeSendResult::Refused;
}

} // namespace

TDdeExchange::TDdeExchange(const QString& serviceName, const QString& request)
    : m_socket(std::make_unique<QLocalSocket>())
{
    QString line = request;
    const qsizetype eol = line.indexOf(u'\n');
    if (eol >= 0)
        line.truncate(eol);
    m_frame = DdeTopic().toUtf8() + '\t' + line.toUtf8() + '\n';
    m_socket->connectToServer(DdeSocketPath(serviceName));
}

TDdeExchange::~TDdeExchange() = default;

bool TDdeExchange::Step()
{
    for (;;) {
        switch (m_phase) {
        case TPhase::Connecting:
            if (m_socket->state() == QLocalSocket::UnconnectedState) {
                m_result = ConnectFailure(m_socket->error());
                m_phase = TPhase::Done;
                return true;
            }
            if (m_socket->state() != QLocalSocket::ConnectedState)
                return false;
            m_socket->write(m_frame);
            m_phase = TPhase::Writing;
            break;
        case TPhase::Writing:
            if (m_socket->bytesToWrite() > 0 && m_socket->state() == QLocalSocket::ConnectedState)
                return false;
            m_phase = TPhase::Reading;
            break;
        case TPhase::Reading:
            // readAll makes a block of its chunk size even when nothing came.
            if (m_socket->bytesAvailable() > 0)
                m_answer += m_socket->readAll();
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
        if (!m_socket->waitForConnected(ms) && m_socket->state() != QLocalSocket::UnconnectedState) {
            m_result = ConnectFailure(m_socket->error());
            m_phase = TPhase::Done;
        }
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
    if (m_phase == TPhase::Connecting) {
        m_result = ConnectFailure(m_socket->error());
        m_phase = TPhase::Done;
    } else if (m_phase != TPhase::Done) {
        Conclude();
    }
}

void TDdeExchange::Conclude()
{
    m_answer += m_socket->readAll();
    m_phase = TPhase::Done;
    const qsizetype end = m_answer.indexOf('\n');
    if (end < 0) {
        m_result = m_socket->state() == QLocalSocket::ConnectedState ? TDdeSendResult::TimedOut
                                                                     : TDdeSendResult::Refused;
        return;
    }
    const QByteArray word = m_answer.left(end);
    m_result = word == "ok"     ? TDdeSendResult::Delivered
               : word == "busy" ? TDdeSendResult::Busy
                                : TDdeSendResult::Refused;
}

TDdeSendResult SendDdeExecute(const QString& serviceName, const QString& request, int timeoutMs)
{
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
        const QString path = QFileInfo(given).absoluteFilePath();
        const bool lineBreak = path.contains(u'\n') || path.contains(u'\r');
        if (!lineBreak && !path.endsWith(u'\\')) {
            QString quoted = path;
            quoted.replace(u'"', QStringLiteral("\\\""));
            macro += QStringLiteral("[open(\"") + quoted + QStringLiteral("\")]");
        } else if (!lineBreak && !path.contains(u')') && !path.contains(u']')) {
            // A closing quote right after a backslash would not close; an
            // absolute path never starts with a blank or a quote, so bare works.
            macro += QStringLiteral("[open(") + path + QStringLiteral(")]");
        } else if (skipped) {
            skipped->append(given);
        }
    }
    return macro;
}
