#pragma once
// The node and working grids and the editing commands in the document
// window: the grid parts its factory asks for, and the commands of the frame
// that the window hands on to its services.
#include "app/document/ChildParts.h"

#include <memory>

struct TChildServices;
class TChildForm;
class TGridDocument;

// The window's node or working grid (TUzelGrid, TBranchGrid). Both grids of
// a window share one grid document over the window, made with the first.
std::unique_ptr<IChildGrid> CreateMineGridPart(TChildForm& form, TChildGridKind kind);
// The grid document of a window once its grids are made; null before.
TGridDocument* ChildGridDocument(TChildForm& form);

// The grid factory and the editing commands (sorting, cut, copy and paste,
// find, add and delete node or working, the surface flag) into the services
// every document window gets.
void InstallGridParts(TChildServices& services);
