#pragma once
// Planted fault: the common controls reach sideways into the frame.
#include "app/frame/Frame.h"
