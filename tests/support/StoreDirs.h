/*
 * Points the XDG configuration variables at two fresh temporary folders for the object's lifetime
 * and puts the previous values back when it is destroyed. UserFile and MachineFile name the
 * settings files under each folder. WriteText and ReadText let a test seed or inspect those files.
 */
#pragma once
// Fresh per-test folders for the user's and the machine-wide settings files.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TStoreDirs {
public:
    // The old values are captured in the initialiser list, before qputenv overwrites them below.
    TStoreDirs()
        : m_oldHome(qgetenv("XDG_CONFIG_HOME")), m_oldDirs(qgetenv("XDG_CONFIG_DIRS"))
    {
        // The documents folder stays the one the test run was given.
        if (!m_oldHome.isEmpty())
            QFile::copy(QString::fromLocal8Bit(m_oldHome) + QStringLiteral("/user-dirs.dirs"),
                        Home() + QStringLiteral("/user-dirs.dirs"));
        qputenv("XDG_CONFIG_HOME", Home().toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", Machine().toLocal8Bit());
    }
    ~TStoreDirs()
    {
        // A variable that was unset before comes back set to an empty value, since qputenv is
        // given the empty saved value.
        qputenv("XDG_CONFIG_HOME", m_oldHome);
        qputenv("XDG_CONFIG_DIRS", m_oldDirs);
    }

    QString Home() const { return m_home.path(); }
    QString Machine() const { return m_machine.path(); }
    QString UserFile() const { return Home() + QStringLiteral("/Brundlex/HKEY_CURRENT_USER.tnvreg"); }
    QString MachineFile() const { return Machine() + QStringLiteral("/Brundlex/HKEY_LOCAL_MACHINE.tnvreg"); }

    static void WriteText(const QString& file, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        // A failed ASSERT_TRUE ends only WriteText, and nothing is written.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    static QByteArray ReadText(const QString& file)
    {
        QFile f(file);
        // A missing or unreadable file reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_home, m_machine;
    QByteArray m_oldHome, m_oldDirs;
};
