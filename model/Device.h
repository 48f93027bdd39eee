#pragma once
// STAND-IN, to be replaced by the devices and device lists: only the lists
// the mine holds by pipe kind. The replacement keeps these names.
#include "MineLists.h"

class TDevice;

class TCustomDeviceList : public TMineObjectList {
public:
    using TMineObjectList::TMineObjectList;
};

class TInfoDeviceList : public TCustomDeviceList {
public:
    explicit TInfoDeviceList(TMine* Mine) : TCustomDeviceList(Mine, false) {}
};
