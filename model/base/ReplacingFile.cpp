#include "model/base/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString TemporaryInfix = QStringLiteral(".tnv-tmp-");
constexpr int RandomChars = 6;
constexpr char NameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::atomic<bool> NamedOnly{false};

bool IsNameChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

QString TemporaryName(const QString& Folder, const QString& TargetName)
{
    QString name = Folder + u'/' + u'.' + TargetName + TemporaryInfix;
    for (int i = 0; i < RandomChars; ++i)
        name += QLatin1Char(NameChars[QRandomGenerator::global()->bounded(int(sizeof NameChars - 1))]);
    return name;
}

// As QSaveFile does: a link stays a link, the file it leads to is replaced.
QString FollowLinks(const QString& Path)
{
    QFileInfo info(Path);
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : Path;
}

bool SameFile(const struct stat& A, const struct stat& B)
{
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// A new temporary of its own name, locked for as long as it is open, so that
// a clean-up of another save never takes it for a stale one. One that such a
// clean-up removed before it was locked is given up for another name.
int CreateNamedTemporary(const QString& Folder, const QString& TargetName, mode_t Mode, QString* Name)
{
    for (int tries = 0; tries < 100; ++tries) {
        const QString candidate = TemporaryName(Folder, TargetName);
        const QByteArray native = QFile::encodeName(candidate);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        ::flock(fd, LOCK_EX); // where locks are not kept, nothing is removed either
        struct stat mine{}, there{};
        if (::fstat(fd, &mine) == 0 && ::lstat(native.constData(), &there) == 0 && SameFile(mine, there)) {
            *Name = candidate;
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

} // namespace

TReplacingFile::TReplacingFile(const QString& Target) : m_target(Target) { }

TReplacingFile::~TReplacingFile()
{
    cancelWriting();
}

void TReplacingFile::UseNamedTemporariesOnly(bool On)
{
    NamedOnly = On;
}

bool TReplacingFile::IsTemporaryOf(const QString& Name, const QString& TargetName)
{
    const qsizetype fixed = 1 + TargetName.size() + TemporaryInfix.size();
    if (TargetName.isEmpty() || Name.size() != fixed + RandomChars || !Name.startsWith(u'.')
        || QStringView(Name).mid(1, TargetName.size()) != TargetName
        || QStringView(Name).mid(1 + TargetName.size(), TemporaryInfix.size()) != TemporaryInfix)
        return false;
    for (qsizetype i = fixed; i < Name.size(); ++i)
        if (!IsNameChar(Name.at(i)))
            return false;
    return true;
}

void TReplacingFile::RemoveStaleTemporaries(const QString& Target)
{
    const QFileInfo target(FollowLinks(Target));
    const QDir folder = target.absoluteDir();
    // No name filter: a target's name may hold the filter's own wildcards.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!IsTemporaryOf(name, target.fileName()))
            continue;
        const QByteArray native = QFile::encodeName(folder.filePath(name));
        struct stat found{};
        if (::lstat(native.constData(), &found) != 0 || !S_ISREG(found.st_mode) || found.st_uid != ::geteuid())
            continue;
        const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A save that still writes it holds its lock.
        struct stat held{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && SameFile(held, found))
            ::unlink(native.constData());
        ::close(fd);
    }
}

bool TReplacingFile::Fail(int Cause)
{
    // errno is what the error reasons of the callers read first.
    setErrorString(qt_error_string(Cause));
    errno = Cause;
    return false;
}

bool TReplacingFile::open(OpenMode Mode)
{
    if (m_fd >= 0 || isOpen())
        return Fail(EBUSY);
    unsetError();
    if (!(Mode & WriteOnly) || (Mode & (ReadOnly | Append)))
        return Fail(EINVAL);
    m_final = FollowLinks(m_target);
    const QByteArray final = QFile::encodeName(m_final);
    struct stat existing{};
    const bool exists = ::stat(final.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return Fail(EISDIR);
    if (exists && ::access(final.constData(), W_OK) != 0)
        return Fail(errno);

    const QFileInfo info(m_final);
    const QString folder = info.absolutePath();
    RemoveStaleTemporaries(m_final);
    // Until the old file's mode is copied, nobody else may read the new one.
    const mode_t mode = exists ? 0600 : 0666;
    int fd = -1;
    if (!NamedOnly)
        fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) {
        fd = CreateNamedTemporary(folder, info.fileName(), mode, &m_temporary);
        if (fd < 0)
            return Fail(errno);
    }
    if (exists)
        ::fchmod(fd, existing.st_mode & 07777); // a FAT stick keeps no modes
    m_fd = fd;
    if (!QFile::open(fd, Mode, QFileDevice::DontCloseHandle)) {
        const int cause = errno ? errno : EIO;
        Discard();
        return Fail(cause);
    }
    return true;
}

bool TReplacingFile::commit()
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (error() != QFileDevice::NoError) {
        const int cause = errno ? errno : EIO;
        Discard();
        errno = cause;
        return false;
    }
    if (!flush() || ::fdatasync(m_fd) != 0) {
        const int cause = errno ? errno : EIO;
        Discard();
        return Fail(cause);
    }
    const QByteArray final = QFile::encodeName(m_final);
    if (m_temporary.isEmpty()) {
        // An unnamed file cannot take an existing name's place: it gets a
        // temporary name first, and a kill right here leaves only that.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        const QString folder = QFileInfo(m_final).absolutePath();
        for (int tries = 0; tries < 100 && m_temporary.isEmpty(); ++tries) {
            const QString candidate = TemporaryName(folder, QFileInfo(m_final).fileName());
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(candidate).constData(),
                         AT_SYMLINK_FOLLOW)
                == 0)
                m_temporary = candidate;
            else if (errno != EEXIST)
                break;
        }
        if (m_temporary.isEmpty()) {
            const int cause = errno ? errno : EIO;
            Discard();
            return Fail(cause);
        }
    }
    if (::rename(QFile::encodeName(m_temporary).constData(), final.constData()) != 0) {
        const int cause = errno;
        Discard();
        return Fail(cause);
    }
    m_temporary.clear();
    QFile::close();
    ::close(m_fd);
    m_fd = -1;
    return true;
}

void TReplacingFile::cancelWriting()
{
    if (m_fd >= 0) {
        const int saved = errno;
        Discard();
        errno = saved;
    }
}

void TReplacingFile::Discard()
{
    if (isOpen())
        QFile::close();
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
