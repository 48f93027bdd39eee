#pragma once
// One pump model of the pump database: its name, the axis ranges of its
// graph and the base points of its characteristic, kept in a ".pmp" text
// file (Windows-1251, CR LF, decimal point ".").
#include "model/catalogues/BasePointList.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The errors of pump files; the text is what the user sees.
class EPumpError : public std::runtime_error {
public:
    explicit EPumpError(const QString& message);
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

inline QString PumpFileExtension()
{
    return QStringLiteral(".pmp");
}

// The database folder in force (the settings' DBPath; the user's own made at
// its first use); empty without settings.
QString PumpDatabaseFolder();
// Folder and file name joined with exactly one separator; the folder may or
// may not end with one. An empty folder leaves the name as it is.
QString JoinPumpPath(const QString& Folder, const QString& FileName);

class TPumpStore {
public:
    // Points written per block; a file may hold blocks of any size.
    static constexpr int PointsPerBlock = 99;
    // The largest file read: tens of thousands of points, where a
    // characteristic has a few dozen; a larger file is refused unread.
    static constexpr qint64 MaxFileSize = qint64(1) << 20;

    explicit TPumpStore(const QString& Name = QString());

    QString Name;
    double MinQ = 0;
    double MaxQ = 500;
    double MinH = 0;
    double MaxH = 1000;
    TBasePointList Points;

    // The file this store was read from or last written to; empty for a
    // store that has been neither.
    const QString& FileName() const { return m_fileName; }
    // Where the store is written and deleted: FileName, or for a new store
    // the database folder joined with Name + ".pmp".
    QString FilePath() const;

    // Throws EPumpError "Ошибка при записи файла <full name>"; the old file
    // is then left as it was.
    void SaveToFile();
    void SaveToFile(const QString& FileName);
    // Sets the name, the ranges and adds every block's points, one spline
    // computation per block. Throws EPumpError "Отсутствует файл <name>" or
    // "Ошибка при чтении файла <name>" (also for a file that does not begin
    // with "[Pump]"); a failed read changes nothing.
    void LoadFromFile(const QString& FileName);

    // Moves the file, when there is one, to NewName + ".pmp" in the same
    // folder and takes the new name. False when the move fails; nothing
    // changes then.
    bool Rename(const QString& NewName);
    // Removes the file when it exists; false when it is still there.
    bool DeleteFile() const;

    // The bytes SaveToFile writes.
    QByteArray FileBytes() const;
    // Reads the bytes of a file; throws EReadError when they are not one.
    void LoadFromBytes(const QByteArray& Bytes);

private:
    QString m_fileName;
};
