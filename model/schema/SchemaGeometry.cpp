/*
 * Decides which branches and nodes of the 2D schema are shown, from the visibility of their layer
 * and PLF position and the OnlyDuct setting, and keeps each node's schema coordinates in pixels.
 * Node X2D/Y2D values, the document's schema offset and its PixPerMetre factor move together:
 * shifts apply to nodes, offset and text blocks alike, and rescaling divides by the old factor and
 * multiplies by the new one. The old factor must be read before the new one is stored, which
 * FollowPixPerMetre does in that order. Long loops call an optional slice ticker once per object.
 */
#include "model/schema/SchemaGeometry.h"

#include "model/base/SliceTicker.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/CaptionPlacement.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/settings/Colors2D.h"

#include <cmath>

namespace {

bool FirePipePresent(const TBranch* Working)
{
    const TPipeList& pipes = Working->Pipes();
    // The fire pipe is taken as pipe 0.
    return pipes.Count() > 0 && static_cast<const TWaterPipe*>(pipes[0])->Present();
}

bool LayerShown(const TMine& Mine, int Index)
{
    // An index outside the list, such as -1, counts as shown; the same holds for PLF positions
    // below.
    return Index < 0 || Index >= Mine.Layers().Count() || Mine.Layers()[Index]->Visible();
}

bool PLFShown(const TMine& Mine, int Index)
{
    return Index < 0 || Index >= Mine.PLFPositions().Count() || Mine.PLFPositions()[Index]->Visible();
}

bool Usable(double V)
{
    // Rejects NaN, infinities, zero and negatives, so no scale factor can zero or invert
    // coordinates.
    return std::isfinite(V) && V > 0;
}

} // namespace

bool IsBranchShown(const TDocumentState& Doc, const TBranch* Working, int Flag, const TParams2D& Params)
{
    const TMine& mine = Doc.Mine();
    if (!PLFShown(mine, Working->PLFIndex()) || !LayerShown(mine, Working->LayerIndex()))
        return false;
    // OnlyDuct hides branches without a present fire pipe, and all branches when Flag is non-zero.
    if (Params.OnlyDuct && (!FirePipePresent(Working) || Flag != 0))
        return false;
    return true;
}

bool UzelPrintable(const TDocumentState& Doc, const TUzel* Node, int Flag, const TParams2D& Params)
{
    // A node is printable only if every incident branch is shown; a node without branches is
    // printable.
    for (TMineObject* o : Node->Branches())
        if (!IsBranchShown(Doc, static_cast<const TBranch*>(o), Flag, Params))
            return false;
    return true;
}

void BuildVisibleBranches(const TDocumentState& Doc, std::vector<TBranch*>& Visible, TSliceTicker* Slices)
{
    const TMine& mine = Doc.Mine();
    Visible.clear();
    Visible.reserve(size_t(Doc.SchemaBranches().Count()));
    for (TMineObject* o : Doc.SchemaBranches()) {
        auto* w = static_cast<TBranch*>(o);
        // Only layer and PLF visibility are checked here, not OnlyDuct; the ticker counts every
        // branch, kept or not.
        if (LayerShown(mine, w->LayerIndex()) && PLFShown(mine, w->PLFIndex()))
            Visible.push_back(w);
        if (Slices)
            Slices->Item();
    }
}

bool ShowsAddedBranch(const TDocumentState& Doc, const TBranch* Working)
{
    // Only the layer is checked for an added branch.
    return LayerShown(Doc.Mine(), Working->LayerIndex());
}

void NormaliseSchema(TDocumentState& Doc, double dX, double dY, TSliceTicker* Slices)
{
    if (dX == 0 && dY == 0)
        return;
    TMine& mine = Doc.Mine();
    // Nodes, offset and text blocks all move by the same amount, so their relative positions stay;
    // coordinates are narrowed to float.
    for (TMineObject* o : mine.Uzels()) {
        auto* u = static_cast<TUzel*>(o);
        u->SetX2D(float(u->GetX2D() + dX));
        u->SetY2D(float(u->GetY2D() + dY));
        if (Slices)
            Slices->Item();
    }
    Doc.SetSchemaOffset(TSchemaAxis::X, float(Doc.SchemaOffsetX() + dX));
    Doc.SetSchemaOffset(TSchemaAxis::Y, float(Doc.SchemaOffsetY() + dY));
    TTextBlock2DList& blocks = mine.TextBlocks();
    for (int i = 0; i < blocks.Count(); ++i)
        blocks[i]->MoveBy(dX, dY);
}

void RescaleUzelPoints(TDocumentState& Doc, double Old, double New)
{
    if (!Usable(Old) || !Usable(New) || Old == New)
        return;
    for (TMineObject* o : Doc.Mine().Uzels()) {
        auto* u = static_cast<TUzel*>(o);
        // x 200 with Old 2 and New 3 becomes 300.
        u->SetX2D(float(u->GetX2D() / Old * New));
        u->SetY2D(float(u->GetY2D() / Old * New));
    }
    Doc.SetSchemaOffset(TSchemaAxis::X, float(Doc.SchemaOffsetX() / Old * New));
    Doc.SetSchemaOffset(TSchemaAxis::Y, float(Doc.SchemaOffsetY() / Old * New));
}

bool FollowPixPerMetre(TDocumentState& Doc, double PixPerMetre)
{
    if (!Usable(PixPerMetre) || Doc.PixPerMetre() == PixPerMetre)
        return false;
    // Rescaling reads the old factor, so it must run before the new one is stored; returns true
    // only when the factor changed.
    RescaleUzelPoints(Doc, Doc.PixPerMetre(), PixPerMetre);
    Doc.SetPixPerMetre(PixPerMetre);
    return true;
}

void ResetUzelPositions(TDocumentState& Doc, double PixPerMetre)
{
    TMine& mine = Doc.Mine();
    for (TMineObject* o : mine.Uzels()) {
        auto* u = static_cast<TUzel*>(o);
        // Positions come from real coordinates even when the factor is unusable, but only a usable
        // factor is stored; the moved flag is cleared so PlaceUzelOnSchema updates these nodes
        // again.
        u->SetX2D(float(u->GetX() * PixPerMetre));
        u->SetY2D(float(u->GetY() * PixPerMetre));
        u->SetMovedOnSchema(false);
    }
    Doc.SetSchemaOffset(TSchemaAxis::X, float(mine.CentralX() * PixPerMetre));
    Doc.SetSchemaOffset(TSchemaAxis::Y, float(mine.CentralY() * PixPerMetre));
    if (Usable(PixPerMetre))
        Doc.SetPixPerMetre(PixPerMetre);
}

void ResetLabelOffsets(TMine& Mine, bool All, const TParams2D& Params)
{
    const bool below = Params.NumBranchesBottom;
    for (TMineObject* o : Mine.Branches()) {
        auto* w = static_cast<TBranch*>(o);
        // Branch labels reset when All is set or they are automatic.
        if (All || w->LabelAuto()) {
            w->SetLabelAngle(90);
            w->SetLabelDist(15);
            w->SetLabelAuto(true);
            PlaceCaptionOffset(below, w, nullptr, 90, 15, 0, 0);
        }
        if (!FirePipePresent(w))
            continue;
        const TPipe* fire = w->Pipes()[0];
        for (int i = 0; i < fire->PartCount(); ++i) {
            auto* part = static_cast<TWaterPipePart*>(fire->GetPart(i));
            // Without All, only parts with a non-zero CaptionFlip reset; they go on the side
            // opposite the branch numbers.
            if (!All && !part->CaptionFlip())
                continue;
            part->SetCaptionAngle(90);
            part->SetCaptionDistance(35);
            part->SetCaptionFlip(1);
            PlaceCaptionOffset(!below, nullptr, part, 90, 35, 0, 0);
        }
    }
    for (TMineObject* o : Mine.Uzels()) {
        auto* u = static_cast<TUzel*>(o);
        u->SetNumberLabelOffset({12, 12});
        u->SetResultLabelOffset({15, -15});
    }
    // Device offsets are reset in each of the four device lists.
    for (int kind = 0; kind < 4; ++kind)
        for (TMineObject* o : Mine.DeviceLists(kind))
            static_cast<TDevice*>(o)->SetLabelOffset({15, -15});
}

void ShiftSchemaOffsetX(TDocumentState& Doc, double Metres)
{
    // Moving 10 m at 2 px/m lowers the offset by 20.
    Doc.SetSchemaOffset(TSchemaAxis::X, float(Doc.SchemaOffsetX() - Metres * Doc.PixPerMetre()));
}

void ShiftSchemaOffsetY(TDocumentState& Doc, double Metres)
{
    Doc.SetSchemaOffset(TSchemaAxis::Y, float(Doc.SchemaOffsetY() - Metres * Doc.PixPerMetre()));
}

void PlaceUzelOnSchema(TDocumentState& Doc, TUzel* Node, bool XChanged, bool YChanged, double PixPerMetre)
{
    // Nodes placed by hand keep their position.
    if (!Node || Node->MovedOnSchema())
        return;
    FollowPixPerMetre(Doc, PixPerMetre);
    const double q = Doc.PixPerMetre();
    const TMine& mine = Doc.Mine();
    if (XChanged)
        Node->SetX2D(float(q * (Node->GetX() - mine.CentralX()) + Doc.SchemaOffsetX()));
    if (YChanged)
        Node->SetY2D(float(q * (Node->GetY() - mine.CentralY()) + Doc.SchemaOffsetY()));
}
