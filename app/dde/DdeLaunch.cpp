#include "app/dde/DdeLaunch.h"

#include "app/dde/DdeMacro.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include <signal.h>

namespace {

constexpr int PollMs = 100;

// A process that ended but was not reaped yet (its parent, where a detached
// start leaves it, may be slow to reap or never do) counts as ended.
bool Alive(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line[close + 2] != 'Z';
}

TDdeLaunchResult Answered(TDdeSendResult r)
{
    return r == TDdeSendResult::Delivered ? TDdeLaunchResult::Delivered : TDdeLaunchResult::Refused;
}

} // namespace

TDdeLaunchResult LaunchDdeRequest(const TDdeLaunch& launch)
{
    if (launch.Request.isEmpty())
        return QProcess::startDetached(launch.Program, {}) ? TDdeLaunchResult::Started
                                                           : TDdeLaunchResult::StartFailed;

    const QString socket = DdeSocketPath(launch.ServiceName);
    if (socket.isEmpty()) {
        // No folder of the user's own for the socket, so no program listens:
        // this one gets the files on its command line instead.
        const QStringList files = DdeOpenPaths(ParseDdeMacro(launch.Request));
        return QProcess::startDetached(launch.Program, files) ? TDdeLaunchResult::Started
                                                              : TDdeLaunchResult::StartFailed;
    }

    // One launch at a time tries and starts: a second waits here and then
    // finds the program the first one started.
    QLockFile lock(socket + QStringLiteral(".start"));
    lock.setStaleLockTime(0); // stale only when its holder is gone
    const bool locked = lock.tryLock(launch.WaitMs);

    const TDdeSendResult first = SendDdeExecute(launch.ServiceName, launch.Request);
    if (first != TDdeSendResult::NoServer || !locked)
        return first == TDdeSendResult::NoServer ? TDdeLaunchResult::NotListening : Answered(first);

    qint64 pid = 0;
    if (!QProcess::startDetached(launch.Program, {QStringLiteral("-dde")}, QString(), &pid))
        return TDdeLaunchResult::StartFailed;
    const QDeadlineTimer deadline(launch.WaitMs);
    for (;;) {
        const TDdeSendResult r = SendDdeExecute(launch.ServiceName, launch.Request);
        if (r != TDdeSendResult::NoServer)
            return Answered(r);
        if (!Alive(pid) || deadline.hasExpired())
            return TDdeLaunchResult::NotListening;
        QThread::msleep(PollMs);
    }
}
