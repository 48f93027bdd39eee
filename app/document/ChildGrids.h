#pragma once
// The node and working grids of the document window, and the grid document
// through which they, the editing commands and the equipment panel see it.
#include "app/document/ChildParts.h"

class TChildForm;
class TGridDocument;

// The grid document of a window once its grids are made; null before.
TGridDocument* ChildGridDocument(TChildForm& form);

