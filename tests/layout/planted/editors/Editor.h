#pragma once
// Planted fault: an editor reaches past the port into the document window.
#include "app/document/Document.h"
#include "app/ports/Port.h"
