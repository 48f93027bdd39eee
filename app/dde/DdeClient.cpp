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

TDdeSendResult SendDdeExecute(const QString& serviceName, const QString& request, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(DdeSocketPath(serviceName));
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        const auto e = socket.error();
        if (e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError)
            return TDdeSendResult::NoServer;
        return e == QLocalSocket::SocketTimeoutError ? TDdeSendResult::TimedOut
                                                     : TDdeSendResult::Refused;
    }

    QString line = request;
    const qsizetype eol = line.indexOf(u'\n');
    if (eol >= 0)
        line.truncate(eol);
    const QByteArray frame = DdeTopic().toUtf8() + '\t' + line.toUtf8() + '\n';
    socket.write(frame);
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            break;
    }

    QByteArray answer;
    while (!answer.contains('\n')) {
        answer += socket.readAll();
        if (answer.contains('\n') || socket.state() != QLocalSocket::ConnectedState
            || deadline.hasExpired())
            break;
        socket.waitForReadyRead(int(deadline.remainingTime()));
    }
    answer += socket.readAll();
    const qsizetype end = answer.indexOf('\n');
    if (end < 0)
        return socket.state() == QLocalSocket::ConnectedState ? TDdeSendResult::TimedOut
                                                               : TDdeSendResult::Refused;
    const QByteArray word = answer.left(end);
    if (word == "ok")
        return TDdeSendResult::Delivered;
    if (word == "busy")
        return TDdeSendResult::Busy;
    return TDdeSendResult::Refused;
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
