/*
 * Builds compact copies of the visible workings and draws the whole mine from them with details
 * off. Update copies each working's end points, fire pipe data and flags in draw order, groups the
 * records into runs of BlockSize with a box each, and lists the nodes without workings; it
 * rebuilds only when the mine, index, visible list or their change counters differ.
 * CanDrawFromRecords lets the fast path run only when every view parameter and colour profile is
 * decided here. DrawFromRecords then draws isolated nodes, lines and fire pipes from the copies,
 * hands slow or selected workings to DrawBranch, sets drawn marks and finishes with the at-node
 * devices; each false return comes before anything is drawn, so the caller can fall back to the
 * full drawing.
 */
#include "model/schema/SchemaDrawRecords.h"

#include "model/base/Numbers.h"
#include "model/canvas/Canvas.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineChanges.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaDrawPainter.h"
#include "model/schema/SchemaIndex.h"
#include "model/settings/SchemaSettings.h"

#include <algorithm>
#include <cmath>

// ---- the copies -------------------------------------------------------------------------

void TSchemaDrawRecords::Clear()
{
    Records.clear();
    Workings.clear();
    Isolated.clear();
    Blocks.clear();
    m_mine = nullptr;
    m_index = nullptr;
    m_visible = nullptr;
    m_valid = false;
}

void TSchemaDrawRecords::Update(const TMine& Mine, const TSchemaIndex& Index,
                                const std::vector<TBranch*>& Visible)
{
    // The copies stay while the same mine, index and list object are used and neither the mine
    // change count, the index generation nor the list's size has moved.
    if (m_valid && m_mine == &Mine && m_index == &Index && m_visible == &Visible &&
        m_mineChanges == MineChangeCount() && m_indexGeneration == Index.Generation() &&
        m_visibleSize == Visible.size())
        return;
    Clear();
    m_mine = &Mine;
    m_index = &Index;
    m_visible = &Visible;
    m_mineChanges = MineChangeCount();
    m_indexGeneration = Index.Generation();
    m_visibleSize = Visible.size();
    m_valid = true;

    // Sized by the mine's branch count; a working whose index falls outside it is never flagged as
    // a repeat.
    std::vector<std::uint8_t> seen(size_t(Mine.Branches().Count()), 0);
    Records.reserve(Visible.size());
    Workings.reserve(Visible.size());
    for (TBranch* w : Visible) {
        TRecord r;
        r.Index = w->GetIndex();
        // A working listed twice is answered once by the index, at its
        // first place; drawing everything draws it each time.
        if (r.Index >= 0 && size_t(r.Index) < seen.size()) {
            if (seen[size_t(r.Index)])
                r.Flags |= rfRepeat;
            seen[size_t(r.Index)] = 1;
        }
        const TUzel* b = w->BeginNode();
        const TUzel* e = w->EndNode();
        if (b && e) {
            r.BX = b->GetX2D();
            r.BY = b->GetY2D();
            r.EX = e->GetX2D();
            r.EY = e->GetY2D();
        }
        // A missing end node or a non-finite coordinate makes the record unfiled and slow, so
        // DrawBranch draws it whenever it is drawn at all.
        if (!b || !e || !std::isfinite(r.BX) || !std::isfinite(r.BY) || !std::isfinite(r.EX) ||
            !std::isfinite(r.EY)) {
            r.Flags |= rfUnfiled | rfSlow;
        }
        const TPipeList& pipes = w->Pipes();
        if (pipes.Count() > 0) {
            // The first pipe of the list is read as the fire-fighting water pipe.
            const auto* fire = static_cast<const TWaterPipe*>(pipes[0]);
            r.Flags |= rfFire;
            if (fire->Present())
                r.Flags |= rfFirePresent;
            // A pipe that is not water, or is projected, is left to the full drawing.
            if (!fire->IsWater() || fire->Projected())
                r.Flags |= rfSlow;
            r.FireBegin = fire->Begin();
            r.FireEnd = fire->End();
            r.FireColor = fire->Color();
        }
        Records.push_back(r);
        Workings.push_back(w);
    }
    // Rounded up: 130 records give (130 + 63) / 64 = 3 blocks, the last holding 2.
    Blocks.reserve((Records.size() + BlockSize - 1) / BlockSize);
    for (size_t i = 0; i < Records.size(); i += BlockSize) {
        TBlock b;
        // Starting from infinities lets the first point set the box; a block of slow records alone
        // keeps this inverted box, but its Plain is false, so it is never skipped.
        b.Left = b.Top = HUGE_VALF;
        b.Right = b.Bottom = -HUGE_VALF;
        for (size_t k = i; k < std::min(Records.size(), i + BlockSize); ++k) {
            const TRecord& r = Records[k];
            if (r.Flags & rfSlow) {
                b.Plain = false;
                continue;
            }
            b.Left = std::min({b.Left, r.BX, r.EX});
            b.Right = std::max({b.Right, r.BX, r.EX});
            b.Top = std::min({b.Top, r.BY, r.EY});
            b.Bottom = std::max({b.Bottom, r.BY, r.EY});
        }
        Blocks.push_back(b);
    }
    // Nodes with no workings, in mine order; DrawFromRecords uses this list whole when everything
    // is drawn.
    for (TMineObject* o : Mine.Uzels()) {
        auto* u = static_cast<TUzel*>(o);
        if (u->BranchCount() != 0)
            continue;
        Isolated.push_back(u);
    }
}

// ---- the drawing from them --------------------------------------------------------------

bool RecordsDrawParam(TParams2DField Field, const TParams2D& P)
{
    using F = TParams2DField;
    switch (Field) {
    // Read by the copies.
    case F::ColorPaint:
        // Standard (0) or pressure (2) colouring; any other mode goes to the full drawing.
        return P.ColorPaint == 0 || P.ColorPaint == 2;
    case F::VisibleObjects:
        return !(P.VisibleObjects & TParams2D::VisibleBranchInfo);
    case F::BranchArrowVisible:
        return !P.BranchArrowVisible;
    case F::QArrow:
        return !P.QArrow;
    case F::OnlyDuct:
        // Read by the copies below: workings without a laid fire pipe lose their mark.
        return true;
    // Drawn alike by both, or not drawn at all.
    case F::Units:
    case F::Line:
    case F::HintVisible:
    case F::MinLimScale:
    case F::MaxLimScale:
    case F::MinFontScale:
    case F::MaxFontScale:
    case F::GridVisible:
    case F::ThickBranch:
    case F::InfoPanelVisible:
    case F::PipeIndex:
    case F::DevVisible:
    case F::BranchInfo:
    case F::DevInfo:
    case F::TextBlockVisible:
    case F::NumBranchesBottom:
    case F::MaxLabelScale:
    case F::MinLabelScale:
        return true;
    // Count is no real field; it falls through to false.
    case F::Count:
        break;
    }
    // Not decided here: the full drawing draws it right.
    return false;
}

bool RecordsDrawProfile(TColors2DProfile Profile)
{
    using P = TColors2DProfile;
    // Branch and Uzel fall through to the shared true.
    switch (Profile) {
    // Read by the copies.
    case P::Branch:
    case P::Uzel:
    // Drawn alike by both, or not drawn with details off.
    case P::Background:
    case P::Grid:
    case P::SelectObject:
    case P::UzelNumber:
    case P::BranchNumber:
    case P::Result:
    case P::Comment:
    case P::ArrowWater:
    case P::TextBlock:
        return true;
    case P::Count:
        break;
    }
    return false;
}

// One parameter or profile not decided in the switches sends every paint to the full drawing.
bool CanDrawFromRecords(const TSchemaSettings& Settings)
{
    for (int f = 0; f < int(TParams2DField::Count); ++f)
        if (!RecordsDrawParam(TParams2DField(f), Settings.Params))
            return false;
    for (int p = 0; p < int(TColors2DProfile::Count); ++p)
        if (!RecordsDrawProfile(TColors2DProfile(p)))
            return false;
    return true;
}

namespace {

// TruncInt without the call for the values a screen has; the rest to it.
inline int Trunc(double V)
{
    // Values inside the int range are cast directly, truncating toward zero (-2.7 gives -2);
    // larger ones such as 1e10 go through TruncInt.
    return V > -2147483648.0 && V < 2147483648.0 ? int(V) : TruncInt(V);
}

// FloatMoveTo and FloatLineTo of one segment.
inline void Segment(TCanvas& Canvas, double X1, double Y1, double X2, double Y2)
{
    Canvas.MoveTo(Trunc(X1), Trunc(Y1));
    Canvas.LineTo(Trunc(X2), Trunc(Y2));
}

} // namespace

// Details off, fire-fighting pipe kind, no selection-only print, no working or air arrows and,
// with results, no flow arrows or part results; otherwise false.
bool TSchemaPainter::DrawFromRecords()
{
    // What a working looks like with details off, in standard or pressure
    // colouring, on the fire-fighting pipe, without labels or arrows.
    if (!Ctx.UseDrawRecords || !Ctx.Index || !Ctx.Marks || Ctx.DetailsShown || OnlySelected ||
        Ctx.PipeKind != 0 || !CanDrawFromRecords(Ctx.Settings) || Ctx.ActBranchNapr || Ctx.ActAirNapr ||
        (Ctx.HasResults && (Ctx.ActQArrow || Ctx.PartResultsShown)))
        return false;
    TMine& mine = Ctx.Doc->Mine();
    const TSelectionList& selection = mine.Selection();
    // A dragged selection moves ends: left to the full drawing.
    if (selection.Count() > 0 && (Ctx.DragDX != 0 || Ctx.DragDY != 0))
        return false;
    TSchemaDrawMarks& marks = *Ctx.Marks;
    TSchemaDrawRecords& rec = marks.Records;
    rec.Update(mine, *Ctx.Index, *Ctx.VisibleBranches);
    const double z = Ctx.Zoom, ox = Ctx.OffsetX, oy = Ctx.OffsetY;

    // The nodes without workings: those the index answers for the clip,
    // or all of them when everything is drawn.
    std::vector<TUzel*> isolated;
    // A band of an export: the workings the index answers for it, by index.
    std::vector<std::uint8_t> inBand;
    // Three cases: an export band asks the index for its workings and nodes; DrawAll takes every
    // isolated node; a screen paint asks the index for nodes alone, skipped when none exist.
    if (Ctx.DrawAll && Ctx.CullToRect) {
        std::vector<TBranch*> band;
        Ctx.Index->Query(CullQuery(), band, isolated);
        inBand.assign(size_t(mine.Branches().Count()), 0);
        for (const TBranch* w : band) {
            const int i = w->GetIndex();
            if (i >= 0 && size_t(i) < inBand.size())
                inBand[size_t(i)] = 1;
        }
    } else if (Ctx.DrawAll) {
        isolated = rec.Isolated;
    } else if (!rec.Isolated.empty()) {
        TSchemaQuery q;
        q.Screen = Clip;
        q.Zoom = z;
        q.Offset = {ox, oy};
        q.LabelScale = Ctx.LabelScale;
        // Padding for the node symbol and its labels: at S = 1 it is 15 pixels.
        q.Pad = 3 + 12 * S;
        q.Workings = false;
        std::vector<TBranch*> none;
        Ctx.Index->Query(q, none, isolated);
    }
    for (TUzel* u : isolated) {
        // A node from the index may have gained workings since; only those still without any are
        // drawn here.
        if (u->BranchCount() != 0)
            continue;
        marks.Countdown(u) = 1000;
        DrawUzel(UzelScreenPoint(u), C.Uzel.Color, nullptr, u);
        marks.IsolatedUzels.push_back(u);
    }
    // Outside the clip only labels can make a working visible; those need
    // the working itself.
    const bool labels =
        (P.VisibleObjects & TParams2D::VisibleUzelNumbers) || Ctx.UzelResultsShown || Ctx.ResultBits;
    const double cl = Clip.Left, ct = Clip.Top, cr = Clip.Right, cb = Clip.Bottom, s3 = 3 * S;
    // True when a node drawn up to 3·S around Pt touches the clip.
    auto nodeMeets = [&](const TFloatPoint& Pt) {
        return Pt.X + s3 >= cl && Pt.X - s3 <= cr && Pt.Y + s3 >= ct && Pt.Y - s3 <= cb;
    };

    std::vector<std::uint8_t> selected;
    if (selection.Count() > 0) {
        // Indexed by the working's list index; left empty when there are no records.
        selected.assign(rec.Records.size() ? size_t(mine.Branches().Count()) : 0, 0);
        for (TMineObject* o : selection)
            if (auto* w = dynamic_cast<TBranch*>(o)) {
                const int i = w->GetIndex();
                if (i >= 0 && size_t(i) < selected.size())
                    selected[size_t(i)] = 1;
            }
    }

    const bool mono = Ctx.ShemaMonochrome;
    const bool pressure = P.ColorPaint == 2;
    const TColor border = mono ? clBlack : C.Branch.BorderColor;
    const TColor white = mono ? clBlack : clWhite;
    const bool all = Ctx.DrawAll;
    const int thin = Ctx.ThinPen, medium = Ctx.MediumPen;
    const size_t n = rec.Records.size();
    // A run of records whose box lies beyond what the test of each below lets
    // through (a node's reach included) is passed over whole; its marks stay
    // unset, which reads as not drawn.
    const bool runs = !all && !labels && selected.empty() && z > 0 && std::isfinite(z) &&
                      rec.Blocks.size() * TSchemaDrawRecords::BlockSize >= n;
    // At S = 2, s3 is 6 and reach 7 pixels beyond each clip edge.
    const double reach = std::max(3.0, s3) + 1;
    constexpr size_t block = TSchemaDrawRecords::BlockSize;
    for (size_t i = 0; i < n; ++i) {
        if (runs && i % block == 0) {
            const TSchemaDrawRecords::TBlock& b = rec.Blocks[i / block];
            // A positive zoom keeps the box's order on screen, so a box wholly beyond one edge
            // holds no visible line; only Plain blocks qualify, since slow records are left out of
            // the box.
            if (b.Plain && (b.Right * z + ox < cl - reach || b.Bottom * z + oy < ct - reach ||
                            b.Left * z + ox > cr + reach || b.Top * z + oy > cb + reach)) {
                // With the loop's ++i this lands on the first record of the next block.
                i += block - 1;
                continue;
            }
        }
        const TSchemaDrawRecords::TRecord& r = rec.Records[i];
        // Repeats and unfiled workings appear only when everything is drawn, matching what the
        // index answers on screen.
        if (r.Flags & (TSchemaDrawRecords::rfRepeat | TSchemaDrawRecords::rfUnfiled)) {
            if (!all)
                continue;
        }
        // Unfiled ones the index never answers: drawn in every band.
        if (!inBand.empty() && !(r.Flags & TSchemaDrawRecords::rfUnfiled) &&
            !(size_t(r.Index) < inBand.size() && inBand[size_t(r.Index)]))
            continue;
        // Slow and selected workings are drawn in full, which sets their own marks.
        if ((r.Flags & TSchemaDrawRecords::rfSlow) ||
            (!selected.empty() && size_t(r.Index) < selected.size() && selected[size_t(r.Index)])) {
            DrawBranch(rec.Workings[i]);
            continue;
        }
        const TFloatPoint B{r.BX * z + ox, r.BY * z + oy}, E{r.EX * z + ox, r.EY * z + oy};
        // Both ends beyond the same clip edge by more than 3 pixels: the line misses the clip, but
        // a node or label may still reach it.
        if (!all && ((B.X < cl - 3 && E.X < cl - 3) || (B.Y < ct - 3 && E.Y < ct - 3) ||
                     (B.X > cr + 3 && E.X > cr + 3) || (B.Y > cb + 3 && E.Y > cb + 3))) {
            const bool visible =
                labels ? BranchVisible(B, E, rec.Workings[i], {(B.X + E.X) / 2, (B.Y + E.Y) / 2})
                       : nodeMeets(B) || nodeMeets(E);
            // Each working comes once here: an unset mark reads as not drawn.
            if (!visible)
                continue;
        }
        const bool fire = r.Flags & TSchemaDrawRecords::rfFirePresent;
        // The mark is set before drawing so that hit testing sees the working.
        marks.SetBranchMarkAt(r.Index, 1);
        Canvas.Pen.Width = thin;
        Canvas.Pen.Style = psSolid;
        if (pressure) {
            Canvas.Pen.Color = white;
            Segment(Canvas, B.X, B.Y, E.X, E.Y);
        } else {
            Canvas.Pen.Color = border;
            // The stretch the fire pipe leaves uncovered, then the pipe.
            if (!fire) {
                Segment(Canvas, B.X, B.Y, E.X, E.Y);
            } else if (!(r.FireBegin == 0 && r.FireEnd == 1)) {
                // FireBegin 0.25, FireEnd 1 draws the border from B to the quarter point;
                // FireBegin 0, FireEnd 0.6 draws it from the 0.6 point to E.
                const double t = r.FireBegin > 0 ? r.FireBegin : r.FireEnd;
                const TFloatPoint m{B.X + (E.X - B.X) * t, B.Y + (E.Y - B.Y) * t};
                if (r.FireBegin > 0) {
                    Segment(Canvas, B.X, B.Y, m.X, m.Y);
                } else {
                    Segment(Canvas, m.X, m.Y, E.X, E.Y);
                }
            }
        }
        // With OnlyDuct a working without a laid pipe has its mark taken back to 0.
        if (P.OnlyDuct && !fire) {
            marks.SetBranchMarkAt(r.Index, 0);
            continue;
        }
        // The pipe from FireBegin to FireEnd in the medium pen, over the border line; the pen and
        // brush are reset for the next record.
        if (!pressure && fire) {
            const TFloatPoint a{B.X + (E.X - B.X) * r.FireBegin, B.Y + (E.Y - B.Y) * r.FireBegin};
            const TFloatPoint b{B.X + (E.X - B.X) * r.FireEnd, B.Y + (E.Y - B.Y) * r.FireEnd};
            Canvas.Pen.Color = mono ? clBlack : r.FireColor;
            Canvas.Pen.Width = medium;
            Segment(Canvas, a.X, a.Y, b.X, b.Y);
            Canvas.Pen.Style = psSolid;
            Canvas.Brush.Style = bsSolid;
            Canvas.Pen.Width = thin;
        }
    }
    // Devices standing on nodes come after every working so they lie on top.
    DrawAtNodeDevices();
    return true;
}
