#pragma once
// Printing draws the schema sheets.
#include "app/ports/Port.h"
#include "schema2d/Schema.h"
