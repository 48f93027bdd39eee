#pragma once
#include "model/base/Base.h"
