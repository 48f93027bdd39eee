/*
 * Implements the reducer database's checks, selections and file handling on top of
 * TReducerCharacter. FindReducerTableFault walks an edited table in a fixed order and returns the
 * first bad cell as grid coordinates. The two Select functions turn a typed inlet pressure into a
 * locking pressure and let the characteristic interpolate the outlet row for it.
 * LoadReducerDatabase and SaveReducerDatabase work on a vector of entries, each pairing a
 * characteristic with its file path: loading fills the vector and sorts it by model, and saving
 * deletes removed files, gives unsaved entries a fresh path through NewReducerFileName and writes
 * them all.
 */
#include "model/catalogues/ReducerDatabase.h"

#include "model/base/FileErrors.h"
#include "model/base/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

namespace {

const QString kFlowText = QStringLiteral("Неверно указана величина расхода");
const QString kPinText = QStringLiteral("Неверно указана величина давления на входе");
const QString kPlockText = QStringLiteral("Неверно указана величина запорного давления");
const QString kPoutText = QStringLiteral("Неверно указана величина давления на выходе");

TReducerTableFault Fault(const QString& text, int row, int col)
{
    return {text, row, col};
}

// The one model ordering used by the load's sort, the insert position and the search, so the three
// agree.
int CompareModels(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

} // namespace

std::optional<TReducerTableFault> FindReducerTableFault(const TReducerCharacter& C)
{
    const int np = C.NP(), nq = C.NQ();
    // Written as "not greater" so that a NaN is refused as well.
    if (nq == 0 || !(C.Q(0) > 0))
        return Fault(kFlowText, ReducerFlowRow, ReducerFirstColumn);
    // Flows must rise strictly, so flows 10, 10 fail at column ReducerFirstColumn + 1.
    for (int j = 1; j < nq; ++j)
        if (!(C.Q(j) > C.Q(j - 1)))
            return Fault(kFlowText, ReducerFlowRow, ReducerFirstColumn + j);
    if (np == 0 || !(C.Pin(0) > 0))
        return Fault(kPinText, ReducerFirstRow, ReducerPinColumn);
    // Only the first row's locking pressure is checked here, after its inlet, so a bad inlet is
    // reported first.
    if (!(C.Plock(0) > 0))
        return Fault(kPlockText, ReducerFirstRow, ReducerPlockColumn);
    for (int i = 1; i < np; ++i) {
        // Within each row the inlet is checked before the locking pressure.
        if (!(C.Pin(i) > C.Pin(i - 1)))
            return Fault(kPinText, ReducerFirstRow + i, ReducerPinColumn);
        if (!(C.Plock(i) > C.Plock(i - 1)))
            return Fault(kPlockText, ReducerFirstRow + i, ReducerPlockColumn);
    }
    // The first row's outlets may be zero; from the second row on, the first column must be
    // positive.
    for (int j = 0; j < nq; ++j)
        if (!(C.Pout(0, j) >= 0))
            return Fault(kPoutText, ReducerFirstRow, ReducerFirstColumn + j);
    for (int i = 1; i < np; ++i)
        if (!(C.Pout(i, 0) > 0))
            return Fault(kPoutText, ReducerFirstRow + i, ReducerFirstColumn);
    // Along a row outlets may not rise, and down a column they may not fall; equal values pass.
    // Cell (0,0) was already checked above.
    for (int i = 0; i < np; ++i)
        for (int j = 0; j < nq; ++j) {
            if (i == 0 && j == 0)
                continue;
            const double v = C.Pout(i, j);
            const bool belowAbove = i > 0 && v < C.Pout(i - 1, j);
            const bool aboveLeft = j > 0 && v > C.Pout(i, j - 1);
            // Comparisons with NaN are false, so a NaN would pass both tests and is caught on its
            // own.
            if (belowAbove || aboveLeft || std::isnan(v))
                return Fault(kPoutText, ReducerFirstRow + i, ReducerFirstColumn + j);
        }
    return std::nullopt;
}

TReducerSelection SelectByLockPressure(const TReducerCharacter& Character, double LockPressure)
{
    TReducerSelection s;
    double inlet = -1;
    // Interpolate fills the outlet row, Exact and RowIndex in s directly; without a row both
    // pressures stay -1.
    Character.Interpolate(LockPressure, inlet, s.OutletRow, s.Exact, s.RowIndex);
    if (s.HasRow()) {
        s.LockPressure = LockPressure;
        s.InletPressure = inlet;
    }
    return s;
}

TReducerSelection SelectByInletPressure(const TReducerCharacter& C, double P)
{
    const int np = C.NP();
    // NaN and inlets outside the range of the first and last rows give an empty selection.
    if (np == 0 || std::isnan(P) || !InRangeF(P, C.Pin(0), C.Pin(np - 1)))
        return {};
    int j = 0;
    // Stops at the first row whose inlet is not below P, or equals it by SameValue.
    while (j < np && !(P <= C.Pin(j)) && !SameValue(P, C.Pin(j)))
        ++j;
    if (j == np)
        return {};
    double lock;
    // At the first row or at a row's own inlet, that row's locking pressure is taken as is.
    // Otherwise it is interpolated linearly between rows j-1 and j: inlets 4 and 6 with locks 3
    // and 5 give lock 4 for P = 5.
    if (j == 0 || SameValue(P, C.Pin(j)))
        lock = C.Plock(j);
    else
        lock =
            C.Plock(j - 1) + (C.Plock(j) - C.Plock(j - 1)) * (P - C.Pin(j - 1)) / (C.Pin(j) - C.Pin(j - 1));
    return SelectByLockPressure(C, lock);
}

bool LockPressureInTable(const TReducerCharacter& C, double LockPressure)
{
    return C.NP() > 0 && !std::isnan(LockPressure) && InRangeF(LockPressure, C.Plock(0), C.Plock(C.NP() - 1));
}

QString JoinFolderFile(const QString& Folder, const QString& Name)
{
    if (Folder.isEmpty())
        return Name;
    // Either separator at the end is accepted; otherwise a forward slash is added: "db" and
    // "a.rdc" give "db/a.rdc".
    if (Folder.endsWith(u'/') || Folder.endsWith(u'\\'))
        return Folder + Name;
    return Folder + u'/' + Name;
}

QString ReducerFileStem(const QString& Model)
{
    // Each such character is dropped, not replaced: "A/B, 1" becomes "AB 1".
    static const QString removed = QStringLiteral(",./:;<>\\|");
    QString stem;
    for (QChar c : Model)
        if (!removed.contains(c))
            stem += c;
    return stem;
}

QString NewReducerFileName(const QString& Folder, const QString& Model, const QSet<QString>& Given,
                           const std::function<bool(const QString&)>& Exists)
{
    auto taken = [&](const QString& path) {
        // When Exists is given, it alone answers for the disk.
        return Given.contains(path) || (Exists ? Exists(path) : QFileInfo::exists(path));
    };
    const QString stem = ReducerFileStem(Model);
    const QString ext = QStringLiteral(".rdc");
    if (stem.isEmpty()) {
        // Nothing of the name is left: a plain unique name the next scan lists.
        for (int k = 0;; ++k) {
            // Tries rdc0.rdc, rdc1.rdc and so on, and returns the first one not taken.
            const QString path = JoinFolderFile(Folder, QStringLiteral("rdc%1%2").arg(k).arg(ext));
            if (!taken(path))
                return path;
        }
    }
    const QString base = JoinFolderFile(Folder, stem);
    if (!taken(base + ext))
        return base + ext;
    // The stem with a bracketed counter from 0: when "R1.rdc" is taken, the next tried is
    // "R1[0].rdc", then "R1[1].rdc".
    for (int k = 0;; ++k) {
        const QString path = base + u'[' + QString::number(k) + u']' + ext;
        if (!taken(path))
            return path;
    }
}

int ReducerInsertIndex(const std::vector<TReducerEntry>& Entries, const QString& Model)
{
    const auto at =
        std::upper_bound(Entries.begin(), Entries.end(), Model, [](const QString& m, const TReducerEntry& e) {
            return CompareModels(m, e.Character.Model()) < 0;
        });
    return int(at - Entries.begin());
}

int FindReducerModel(const std::vector<TReducerEntry>& Entries, const QString& Model)
{
    // A linear search that returns the first match.
    for (size_t i = 0; i < Entries.size(); ++i)
        if (CompareModels(Entries[i].Character.Model(), Model) == 0)
            return int(i);
    return -1;
}

std::vector<TReducerEntry> LoadReducerDatabase(const QString& Folder,
                                               const std::function<void(const QString&)>& Report)
{
    QStringList names = QDir(Folder).entryList(
        QStringList{QStringLiteral("*.rdc")}, QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::NoSort);
    std::sort(names.begin(), names.end());
    std::vector<TReducerEntry> entries;
    for (const QString& name : names) {
        TReducerEntry entry;
        entry.FileName = JoinFolderFile(Folder, name);
        try {
            entry.Character.LoadFromFile(entry.FileName);
        } catch (const EFileStreamError& e) {
            // Only the plain signature error is silent; open errors derive from it.
            if (typeid(e) != typeid(EFileStreamError) && Report)
                Report(e.Message());
            continue;
        } catch (const std::exception& e) {
            // Any other standard exception is reported by its what() text, read as UTF-8.
            if (Report)
                Report(QString::fromUtf8(e.what()));
            continue;
        }
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TReducerEntry& a, const TReducerEntry& b) {
        return CompareModels(a.Character.Model(), b.Character.Model()) < 0;
    });
    return entries;
}

void SaveReducerDatabase(const QString& Folder, std::vector<TReducerEntry>& Entries,
                         QStringList& DeletedFiles)
{
    // The result of each removal is not looked at; the list is emptied either way.
    for (const QString& path : DeletedFiles)
        if (!path.isEmpty())
            QFile::remove(path);
    DeletedFiles.clear();
    // Starts with every path an entry already holds, so a new name never takes an existing entry's
    // path even when that file is not on disk yet.
    QSet<QString> given;
    for (const TReducerEntry& e : Entries)
        if (!e.FileName.isEmpty())
            given.insert(e.FileName);
    for (TReducerEntry& e : Entries)
        if (e.FileName.isEmpty()) {
            e.FileName = NewReducerFileName(Folder, e.Character.Model(), given);
            // Each new path joins the set at once, so two new entries with model "M" get "M.rdc"
            // and "M[0].rdc".
            given.insert(e.FileName);
        }
    // Every name is assigned before the first write starts.
    for (const TReducerEntry& e : Entries)
        e.Character.SaveToFile(e.FileName);
}
