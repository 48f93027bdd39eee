#pragma once
// New numbers for the devices on the fire-fighting pipes, in the order of
// their workings and of their positions along them. Device numbers share
// one numbering with the nodes.
#include <vector>

class TDevice;
class TMine;

enum class TRenumberMode {
    FillFree, // "Заполнить свободные номера"
    AfterUzels // "Начать после максимального номера узла (%d)"
};

// The largest node number + 1; 1 without nodes. Devices do not count.
long long RenumberStart(const TMine& Mine);
// The fire-pipe devices by the number of their working, then by position;
// devices at one place keep the order of the mine's list.
std::vector<TDevice*> RenumberOrder(const TMine& Mine);
// Renumbers through the devices' number setter. Throws EMineError when the
// consecutive numbers would pass 2147483647.
void RenumberDevices(TMine& Mine, TRenumberMode Mode);
