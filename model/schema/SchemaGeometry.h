#pragma once
// The document-level arithmetic of the 2D schema: which workings it shows,
// where a node's plan coordinates put it, and the uniform moves and scalings
// of all 2D points (normalisation, a new scale, resets). No window: the
// schema window, the grids and the dialogs call these.
#include <vector>

class TBranch;
class TDocumentState;
class TMine;
class TParams2D;
class TSliceTicker;
class TUzel;

// The working passes its plan position's and its seam's visibility and,
// with only-pipes on, shows only in the fire-fighting pipe view (Flag 0)
// with that pipe present.
bool IsBranchShown(const TDocumentState& Doc, const TBranch* Working, int Flag, const TParams2D& Params);
// Every incident working IsBranchShown; a node without workings is.
bool UzelPrintable(const TDocumentState& Doc, const TUzel* Node, int Flag, const TParams2D& Params);

// The document's draw list less the workings of hidden seams and hidden
// plan positions, in draw order.
void BuildVisibleBranches(const TDocumentState& Doc, std::vector<TBranch*>& Visible,
                          TSliceTicker* Slices = nullptr);
// A working just put on the draw list is shown at once when it has no seam
// or a visible one; its plan position waits for the next full build.
bool ShowsAddedBranch(const TDocumentState& Doc, const TBranch* Working);

// Every node's 2D point, both schema offsets and every text block move by
// (dX, dY); nothing for (0, 0).
void NormaliseSchema(TDocumentState& Doc, double dX, double dY, TSliceTicker* Slices = nullptr);
// Every 2D point and both offsets scaled by New / Old; nothing when Old or
// New is not a positive finite number.
void RescaleUzelPoints(TDocumentState& Doc, double Old, double New);
// Rescales the document to PixPerMetre when its points were laid out with
// another value and keeps the new one; whether it did.
bool FollowPixPerMetre(TDocumentState& Doc, double PixPerMetre);

// Every node back to its plan point (X × pixels per metre), no longer moved
// on the schema; the offsets become the central point's image.
void ResetUzelPositions(TDocumentState& Doc, double PixPerMetre);
// Working number labels (the automatic ones, or all), fire-pipe part
// captions (the flipped ones, or all), node and device labels to their
// default places (working labels on the side Params keep).
void ResetLabelOffsets(TMine& Mine, bool All, const TParams2D& Params);

// The central point moved by -Metres along X (Y): the offset follows so
// that the drawing stays where it was.
void ShiftSchemaOffsetX(TDocumentState& Doc, double Metres);
void ShiftSchemaOffsetY(TDocumentState& Doc, double Metres);

// A node not moved on the schema goes where its plan coordinates put it:
// pixels per metre × (X - central X) + offset X on the changed axes, after
// the document has followed PixPerMetre.
void PlaceUzelOnSchema(TDocumentState& Doc, TUzel* Node, bool XChanged, bool YChanged, double PixPerMetre);
