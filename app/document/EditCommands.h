#pragma once
// The frame window's editing commands on a document: sorting the grids,
// cutting, copying and pasting nodes and workings, finding an object,
// adding and deleting nodes and workings, and carrying changed settings
// into the grids. The document window's IFrameDocument calls end here.
class TBranch;
class TGridDocument;
class TPLFPosition;
class TUzel;

// Sort keys as the frame's sort actions carry them; the same key as last
// time reverses the order, any other sorts ascending.
void SortUzels(TGridDocument& doc, int key);
void SortBranches(TGridDocument& doc, int key);

// The selected nodes (node grid active) or workings, in the order of the
// mine's selection, or the current one when none is selected.
void CopySelection(TGridDocument& doc);
// Copies, then frees what was copied; the 2D schema updates once.
void CutSelection(TGridDocument& doc);
// Pasted workings go on the schema without seam and plan position; the
// pasted objects stay selected and the last one becomes current. A damaged
// block throws its read error once the grids show what came before it.
void PasteObjects(TGridDocument& doc);

// The find dialog, then the found object's row; a box says what was not found.
void FindObject(TGridDocument& doc);
// Rows of objects, switching the filter to all objects when needed.
bool GotoUzel(TGridDocument& doc, TUzel* node);
bool GotoBranch(TGridDocument& doc, TBranch* working, bool showPage);
// The first working of the position, coloured by plan positions.
bool GotoPLFPosition(TGridDocument& doc, TPLFPosition* position);

void AddUzel(TGridDocument& doc);
// Asks first; with workings, whether they go with the node.
void DeleteUzel(TGridDocument& doc);
// The current node's surface flag; a grid of the surface nodes follows.
void ToggleSurfaceUzel(TGridDocument& doc);
void AddBranch(TGridDocument& doc);
void DeleteBranch(TGridDocument& doc);

// An edit in progress in the active grid ends keeping its text.
void CommitGridEdit(TGridDocument& doc);
// After the settings dialog: the mine's default coefficient, the grids'
// font, row heights and columns.
void ApplyGridSettings(TGridDocument& doc);
