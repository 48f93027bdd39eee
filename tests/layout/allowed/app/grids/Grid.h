#pragma once
#include "app/dialogs/Dialog.h"
#include "app/ports/Port.h"
