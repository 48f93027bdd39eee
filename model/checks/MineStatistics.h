#pragma once
// The counts and lengths of a mine that "Информация о шахте" lists, row by
// row, in the order the window shows them.
#include <QList>
#include <QString>

class TMine;

struct TStatisticsRow {
    QString Caption;
    QString Value;
    bool Bold = false;
    friend bool operator==(const TStatisticsRow&, const TStatisticsRow&) = default;
};

// `fileName` is the document's file name (its untitled name for a new one),
// `formatVersion` 0..17.
QList<TStatisticsRow> BuildMineStatistics(TMine& Mine, const QString& fileName,
                                          int formatVersion);
