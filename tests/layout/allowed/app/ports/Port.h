#pragma once
#include "app/common/Common.h"
#include "model/base/Base.h"
