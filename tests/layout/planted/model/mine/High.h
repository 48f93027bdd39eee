#pragma once
#include "model/base/Low.h"
