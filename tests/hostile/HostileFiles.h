#pragma once
// Files made to cost a reader time and memory before it refuses them: the
// generator writes them at full size for a look by hand, the tests at a
// small one. The large ones are sparse (a resize past the written head), so
// that gigabytes cost no disk.
#include <QString>

#include <vector>

struct THostileSizes {
    int SettingsDepth = 0;     // levels of the one key of the settings file
    qint64 ModelBody = 0;      // stated body of the zero-node model file
    qint64 WorkingBody = 0;    // stated body of the zero-working model file
    qint64 SparseFile = 0;     // length of the ".cl", ".pmp" and ".mdf" files
    qint64 PasportFile = 0;    // length of the passport
    qint64 OldModelRest = 0;   // what follows the signature of the old-format model

    // As the hostile files were found: 16,000 levels, a GiB of zero node
    // records claiming 2^31-1, 136 MB of zero workings (a file of 131 KB),
    // 3 GiB files, a 100 MB passport, a GiB after an old mine.
    static THostileSizes Full();
    // The same kinds a few MiB at most, still beyond every bound.
    static THostileSizes Small();
};

struct THostileFile {
    QString Kind; // as `tnvtool read` names it
    QString Path;
};

// Writes every hostile file into Folder (which must exist); throws
// std::runtime_error when a file cannot be written.
std::vector<THostileFile> WriteHostileFiles(const QString& Folder, const THostileSizes& Sizes);
