#pragma once
// A folder that refuses writes as a real one does: missing, without write
// permission, on a read-only file system or on a full one. The write runs in
// a child process, which alone sees the fault: the superuser loses its
// rights there, and the file systems are mounted in a namespace of its own.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Full: not a byte left; PartFull: 16 KiB left, so that a larger write is
// cut short part way.
enum class TFolderFault { Missing, NoPermission, ReadOnlyFileSystem, Full, PartFull };

struct TFaultResult {
    QString Text; // what the body returned
    QString Skipped; // why the fault could not be made here (then Text is empty)
};

namespace FaultyFolderDetail {

inline bool WriteText(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text, std::strlen(text)) == ssize_t(std::strlen(text));
    ::close(fd);
    return ok;
}

// A mount namespace of the child's own (and a user namespace first when it
// is not the superuser), so that nothing it mounts is seen outside.
inline QString OwnMounts()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        WriteText("/proc/self/setgroups", "deny");
        if (!WriteText("/proc/self/uid_map", QByteArray("0 " + QByteArray::number(uid) + " 1").constData()) ||
            !WriteText("/proc/self/gid_map", QByteArray("0 " + QByteArray::number(gid) + " 1").constData()))
            return QStringLiteral("no user namespace");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mount private: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// Sets the fault up on Folder; empty when it is in place, else why not.
inline QString MakeFault(TFolderFault fault, const QByteArray& folder)
{
    switch (fault) {
    case TFolderFault::Missing:
        return QDir(QString::fromLocal8Bit(folder)).removeRecursively() ? QString() : QStringLiteral("rmdir");
    case TFolderFault::NoPermission:
        if (::chmod(folder.constData(), 0555) != 0)
            return QStringLiteral("chmod");
        // Rights do not stop the superuser: the write runs as nobody.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return QStringLiteral("setuid");
        return {};
    case TFolderFault::ReadOnlyFileSystem: {
        if (QString why = OwnMounts(); !why.isEmpty())
            return why;
        if (::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return QStringLiteral("mount read-only: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    case TFolderFault::Full:
    case TFolderFault::PartFull: {
        if (QString why = OwnMounts(); !why.isEmpty())
            return why;
        if (::mount("tnvfull", folder.constData(), "tmpfs", 0, "size=256k") != 0)
            return QStringLiteral("mount tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Filled to the last block, then given back what is to be left.
        const QByteArray filler = folder + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT, 0600);
        const QByteArray block(4096, 'x');
        off_t size = 0;
        for (ssize_t n; fd >= 0 && (n = ::write(fd, block.constData(), block.size())) > 0;)
            size += n;
        if (fd < 0)
            return QStringLiteral("filler");
        const bool left = fault == TFolderFault::Full || ::ftruncate(fd, size - 16384) == 0;
        ::close(fd);
        return left ? QString() : QStringLiteral("ftruncate");
    }
    }
    return QStringLiteral("unknown fault");
}

} // namespace FaultyFolderDetail

// Runs Body in a child process in which Folder has the fault; the child's
// answer comes back through a pipe. A child that does not answer within a
// minute is killed (the answer is then empty).
inline TFaultResult WithFaultyFolder(TFolderFault fault, const QString& folder,
                                     const std::function<QString()>& body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {{}, QStringLiteral("pipe")};
    const QByteArray path = QFile::encodeName(folder);
    const pid_t pid = ::fork();
    if (pid < 0)
        return {{}, QStringLiteral("fork")};
    if (pid == 0) {
        ::close(pipeFds[0]);
        const QString why = FaultyFolderDetail::MakeFault(fault, path);
        const QByteArray answer = why.isEmpty() ? "+" + body().toUtf8() : "-" + why.toUtf8();
        ssize_t done = 0;
        while (done < answer.size()) {
            const ssize_t n = ::write(pipeFds[1], answer.constData() + done, size_t(answer.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray answer;
    char buffer[4096];
    pollfd p{pipeFds[0], POLLIN, 0};
    while (::poll(&p, 1, 60000) > 0) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    ::close(pipeFds[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (answer.startsWith('-'))
        return {{}, QString::fromUtf8(answer.mid(1))};
    return {QString::fromUtf8(answer.mid(1)), {}};
}
