#pragma once
// A file written beside its target that takes the target's place only when
// committed, in the manner of QSaveFile, with a temporary of our own name.
//
// Where the file system allows it the temporary has no name at all until the
// commit. Where it does not (a FAT stick), it is ".<name>.tnv-tmp-XXXXXX"
// beside the target: hidden, and a name no user file has. A save that was
// killed leaves that file behind; the next save of the same target removes
// what such saves left (only that target's, and only while no save of it
// still holds one).
#include <QFile>
#include <QString>

class TReplacingFile : public QFile {
public:
    explicit TReplacingFile(const QString& Target);
    // Not committed: the temporary goes, the target stays as it was.
    ~TReplacingFile() override;

    // Only WriteOnly (with Unbuffered when wanted). On failure errno holds
    // the cause and errorString() tells it.
    bool open(OpenMode Mode) override;
    // Every byte on disk, then the target replaced. On failure the target
    // stays as it was, errno holds the cause and errorString() tells it.
    bool commit();
    void cancelWriting();

    const QString& Target() const { return m_target; }

    // Whether Name is the name of a temporary of the target TargetName (both
    // file names without a folder).
    static bool IsTemporaryOf(const QString& Name, const QString& TargetName);
    // Removes the temporaries of Target that no save holds any longer.
    static void RemoveStaleTemporaries(const QString& Target);
    // For tests: every temporary is named, as on a file system that has no
    // unnamed files.
    static void UseNamedTemporariesOnly(bool On);

private:
    bool Fail(int Cause);
    void Discard();

    QString m_target; // as given
    QString m_final; // the target with its links followed
    QString m_temporary; // the temporary's full name; empty while unnamed
    int m_fd = -1;
    bool m_open = false;
};
