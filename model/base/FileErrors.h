#pragma once
// Errors of files that cannot be opened or created, or that are not what
// their reader expects. The text names the file by its full path.
#include <QString>

#include <stdexcept>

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
};

// The file could not be created, written or put in place of the old one.
class EFCreateError : public EFileStreamError {
public:
    EFCreateError(const QString& fileName, const QString& systemText);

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
};

// Absolute path with "." and ".." resolved; symbolic links are kept.
QString FullFileName(const QString& fileName);
