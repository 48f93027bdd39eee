#pragma once
// Errors of files that cannot be opened or created, or that are not what
// their reader expects. The text names the file by its full path.
#include <QString>

#include <cerrno>
#include <stdexcept>

class QFileDevice;

// The system's reason for a failed file operation: the common causes in
// Russian, any other as the system words it.
QString SystemErrorText(int Errno);
// The cause of a failure that File reported, as an errno: SavedErrno (taken
// right after the failing call) when the device agrees with it or names no
// cause of its own, else the cause whose system text the device gives; 0
// when nothing is known.
int FileErrorCause(const QFileDevice& File, int SavedErrno);
// What keeps a file from being created or opened for writing at Path, found
// by looking at its folder and at the file itself (a missing or read-only
// folder, a folder in place of the file...); Fallback when nothing is.
int CreateFailureCause(const QString& Path, int Fallback);
// The reason text of a failure of File: SystemErrorText of its cause, or
// the device's own text when the cause is not known.
QString FileErrorReason(const QFileDevice& File, int SavedErrno);
// The same for a file that could not be created or opened at Path.
QString CreateFailureReason(const QString& Path, const QFileDevice& File, int SavedErrno);

class EFileStreamError : public std::runtime_error {
public:
    // `text` holds up to two %s: the full path, then the system's error text;
    // %% is a percent sign. Neither argument is scanned for placeholders.
    EFileStreamError(const QString& text, const QString& fileName,
                     const QString& systemText = QString());

    const QString& Message() const { return m_message; }
    const QString& FileName() const { return m_fileName; }

private:
    EFileStreamError(const QString& message, const QString& fullName, int);

    QString m_message;
    QString m_fileName;
};

// The file could not be opened for reading.
class EFOpenError : public EFileStreamError {
public:
    EFOpenError(const QString& fileName, const QString& systemText);
    // The reason from the device that failed to open; errno as the call
    // left it.
    EFOpenError(const QString& fileName, const QFileDevice& file, int savedErrno = errno);
};

// The file could not be created, written or put in place of the old one.
class EFCreateError : public EFileStreamError {
public:
    EFCreateError(const QString& fileName, const QString& systemText);
    EFCreateError(const QString& fileName, const QFileDevice& file, int savedErrno = errno);

protected:
    EFCreateError(const QString& text, const QString& fileName, const QString& systemText, int);
};

// The file ended early or held what its reader cannot take: the stream's
// read error of a file, naming it.
class EFReadError : public EFileStreamError {
public:
    explicit EFReadError(const QString& fileName);
};

// The file was created but could not be written in full or put in place of
// the old one.
class EFWriteError : public EFCreateError {
public:
    EFWriteError(const QString& fileName, const QString& systemText);
    EFWriteError(const QString& fileName, const QFileDevice& file, int savedErrno = errno);
};

// Absolute path with "." and ".." resolved; symbolic links are kept.
QString FullFileName(const QString& fileName);
