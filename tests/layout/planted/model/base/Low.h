#pragma once
// Planted fault: the lowest folder reaches up into the mine.
#include "model/mine/High.h"
