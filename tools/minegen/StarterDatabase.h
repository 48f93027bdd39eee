#pragma once
// The pump and reducer database the program is installed with: one pump file
// per pump model and one reducer file per reducer model of a mine, made from
// the characteristics its devices carry, so that the sample mine and the
// database it is shipped with tell the same figures.
#include "model/catalogues/PumpStore.h"
#include "model/mine/ReducerChar.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TMine;

struct TStarterDatabase {
    std::vector<std::unique_ptr<TPumpStore>> Pumps; // by first appearance in the mine
    std::vector<TReducerCharacter> Reducers; // likewise, each named by its model
};

// The first device of each pump and reducer model in working and pipe order
// gives that model's entry. A pump's curve is its own H = A - B q², taken at
// its two operating flows and beside them; a reducer's table is its own.
TStarterDatabase StarterDatabaseOf(const TMine& Mine);

// Writes every entry into Folder (made when missing) under the names the pump
// and reducer dialogs give new entries in an empty folder, replacing files of
// those names; returns the files written. Throws the writers' errors.
QStringList WriteStarterDatabase(const TStarterDatabase& Database, const QString& Folder);
