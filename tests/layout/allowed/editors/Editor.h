#pragma once
// What a library may include of the shell and the model.
#include "app/common/Common.h"
#include "app/dialogs/Dialog.h"
#include "app/grids/Grid.h"
#include "app/ports/Port.h"
#include "model/base/Base.h"
