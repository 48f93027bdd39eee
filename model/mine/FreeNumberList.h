#pragma once
// Which numbers of a mine are taken, and the free ones between them: the
// single numbers and ranges the chooser lists and the automatic pick that
// new nodes, workings and devices take their numbers from.
#include <QString>

#include <vector>

class TMine;

// Which numberings count as used (a bit set).
enum TNumberKinds : int {
    nkUzels = 1,
    nkBranches = 2,
    nkWaterDevices = 4, // fire, drainage and air pipes
    nkGasDevices = 8,
    nkUzelsAndDevices = 13,
};

// With bit 1 the numbers of all nodes, bit 2 of all workings, bit 4 of the
// devices on the three water pipes (in the order of the mine's lists), bit 8
// of the devices on gas pipes, then the extra numbers. Duplicates stay.
std::vector<int> CollectUsedNumbers(const TMine& Mine, int Kinds, const std::vector<int>& Extra = {});

// One line of the chooser: a single number, a range standing for its first
// number, or the tail "N и далее ...".
struct TFreeNumEntry {
    int First = 0;
    int Last = 0;
    bool Tail = false;

    int Number() const { return First; }
    QString Text() const;
    friend bool operator==(const TFreeNumEntry&, const TFreeNumEntry&) = default;
};

// Up to three missing numbers in a row are single entries, four or more one
// range. Nothing below 1 is ever offered: numbers below 1 among the used
// ones only count as taken. The tail follows the largest used number (1
// when none is used or all are below 1).
std::vector<TFreeNumEntry> ListFreeNumbers(std::vector<int> Used, bool WithTail);
// The number of the first entry of that list, -1 when it is empty; linear,
// without sorting.
int FirstFreeNumber(const std::vector<int>& Used, bool WithTail);
