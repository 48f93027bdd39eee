#pragma once
// The reducer database: one ".rdc" file per reducer model in the database
// folder. Reading the folder, checking an edited table, turning an inlet or a
// locking pressure into the chosen row, naming and writing the files.
#include "model/mine/ReducerChar.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Grid coordinates of the characteristic table: rows 0 and 1 and column 0
// are fixed, row 2 holds the flows from column 3 on, row i + 3 the inlet
// pressure (column 1), the locking pressure (column 2) and the outlet
// pressures (columns j + 3) of pressure row i.
constexpr int ReducerFlowRow = 2;
constexpr int ReducerFirstRow = 3;
constexpr int ReducerPinColumn = 1;
constexpr int ReducerPlockColumn = 2;
constexpr int ReducerFirstColumn = 3;

// The first thing wrong with a table, and the grid cell that shows it.
struct TReducerTableFault {
    QString Message;
    int Row = 0;
    int Col = 0;
    friend bool operator==(const TReducerTableFault&, const TReducerTableFault&) = default;
};

// Flows, then the inlet and locking pressures, then the outlet pressures;
// nothing when the table may be kept. An empty table fails at its first
// check without indexing anything.
std::optional<TReducerTableFault> FindReducerTableFault(const TReducerCharacter& Character);

// What the pressure selector shows: the locking pressure and its inlet
// pressure (-1 when none), the interpolated outlet row and where it lies.
struct TReducerSelection {
    double LockPressure = -1;
    double InletPressure = -1;
    std::vector<double> OutletRow;
    bool Exact = true;
    int RowIndex = -1;

    bool HasRow() const { return !OutletRow.empty(); }
};

// A locking pressure typed: the row interpolated for it; outside the table
// both pressures are -1.
TReducerSelection SelectByLockPressure(const TReducerCharacter& Character, double LockPressure);
// An inlet pressure typed: its locking pressure interpolated between the
// rows whose inlet pressures bracket it, then the row for that.
TReducerSelection SelectByInletPressure(const TReducerCharacter& Character, double InletPressure);

// The locking pressure lies within the first and last row's (an empty table
// holds none).
bool LockPressureInTable(const TReducerCharacter& Character, double LockPressure);

// Folder and name with exactly one separator between them.
QString JoinFolderFile(const QString& Folder, const QString& Name);
// The model name less the characters a file name may not hold here.
QString ReducerFileStem(const QString& Model);
// A path for a model that has no file yet. Taken are files that exist and
// the paths in Given (the ones handed out earlier in the same save).
QString NewReducerFileName(const QString& Folder, const QString& Model, const QSet<QString>& Given,
                           const std::function<bool(const QString&)>& Exists = {});

// One entry of the database and the file it lives in (empty: not saved yet).
struct TReducerEntry {
    TReducerCharacter Character;
    QString FileName;
};

// Every ".rdc" file of the folder, visited in name order; the result is
// sorted by model (without regard to case, ties in file order). A file with
// another signature is skipped silently; any other failure is handed to
// Report with its text and that file skipped.
std::vector<TReducerEntry> LoadReducerDatabase(const QString& Folder,
                                               const std::function<void(const QString&)>& Report);

// Where an entry goes in a list sorted by model.
int ReducerInsertIndex(const std::vector<TReducerEntry>& Entries, const QString& Model);
// The index of the entry with that model, ignoring case; -1 when none.
int FindReducerModel(const std::vector<TReducerEntry>& Entries, const QString& Model);

// Deletes the removed files (the list is emptied), names the new entries and
// writes every entry. A write that fails throws; entries written before stay
// written and every name handed out is kept.
void SaveReducerDatabase(const QString& Folder, std::vector<TReducerEntry>& Entries,
                         QStringList& DeletedFiles);
