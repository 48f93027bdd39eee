#pragma once
#include "app/ports/Port.h"
