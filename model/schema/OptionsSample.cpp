/*
 * Builds a private mine of three nodes and two workings at fixed pixel positions and draws it in a
 * given colour set. The layers are background, working bands, working numbers, result captions on
 * the first working, nodes with their numbers, flow arrows, a grid and a rotated comment. Later
 * layers lie over earlier ones. Click hit-tests nodes first, then working lines, and passes the
 * result to SelectOnly, which clears every selection flag before setting the chosen ones. The next
 * Draw shows the chosen objects in the select colour.
 */
#include "model/schema/OptionsSample.h"

#include "model/base/Numbers.h"
#include "model/canvas/Canvas.h"
#include "model/canvas/Canvas2D.h"
#include "model/geometry/Utils2D.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaDraw.h"
#include "model/settings/Colors2D.h"

#include <algorithm>
#include <cmath>

namespace {

// Hit radius in pixels for Click. For a node it is a square of side 2 * Reach + 1 around the
// rounded point; for a working it is a distance from the line through its ends.
constexpr int Reach = 4;

// Rounded pixel position of a node. The node circles and the node hit test both use it, so they
// agree on where a node is.
TPoint PointOf(const TUzel& Node)
{
    return {RoundInt(Node.GetX2D()), RoundInt(Node.GetY2D())};
}

TFloatPoint FloatOf(const TUzel& Node)
{
    return {Node.GetX2D(), Node.GetY2D()};
}

void UseFont(TCanvas& Canvas, const TProfileFont& Font)
{
    SetCanvasFont(Canvas, Font.Name, Font.Color, Font.Style, Font.Size);
}

// Centres the text on Centre by its extent. The brush is cleared so the text paints no box over
// the frame, then set back to solid for the next filled shape.
void TextAt(TCanvas& Canvas, TPoint Centre, const QString& Text)
{
    const TSize size = Canvas.TextExtent(Text);
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(Centre.X - size.cx / 2, Centre.Y - size.cy / 2, Text);
    Canvas.Brush.Style = bsSolid;
}

// A rectangle 2 pixels wider and 1 taller than the text on each side.
void TextFrame(TCanvas& Canvas, TPoint Centre, TSize Text)
{
    // Example: a 20x10 text at (100,50) gives left 88 and top 44, and the rectangle runs to
    // (112,56).
    const int left = Centre.X - Text.cx / 2 - 2;
    const int top = Centre.Y - Text.cy / 2 - 1;
    Canvas.Rectangle(left, top, left + Text.cx + 4, top + Text.cy + 2);
}

// A line from an anchor to a label's centre, the label's frame and its text.
void DrawLabel(TCanvas& Canvas, const TProfile& Style, TColor Pen, TPoint Anchor, TPoint Centre,
               const QString& Text, bool HalfOfMax)
{
    // The font is set first because the extent below depends on it.
    UseFont(Canvas, Style.Font);
    const TSize size = Canvas.TextExtent(Text);
    Canvas.Pen.Color = Pen;
    // The leader is drawn before the frame, so the frame covers the leader's inner end.
    Canvas.MoveTo(Anchor.X, Anchor.Y);
    Canvas.LineTo(Centre.X, Centre.Y);
    Canvas.Brush.Color = Style.Color;
    Canvas.Brush.Style = bsSolid;
    if (Style.Figure == TProfile::FigureEllipse) {
        // Either way the radius is half the larger text side plus one. For example, 15x7 text
        // gives r 8, a circle 16 pixels across.
        const int r = HalfOfMax ? std::max(size.cx, size.cy) / 2 + 1 : std::max(size.cx / 2, size.cy / 2) + 1;
        Canvas.Ellipse(Centre.X - r, Centre.Y - r, Centre.X + r, Centre.Y + r);
    } else {
        TextFrame(Canvas, Centre, size);
    }
    TextAt(Canvas, Centre, Text);
}

// Point at fraction T of the way from B to E, rounded. T 0.5 gives the midpoint where working
// numbers hang.
TPoint Along(const TUzel& B, const TUzel& E, double T)
{
    return {RoundInt(B.GetX2D() + (E.GetX2D() - B.GetX2D()) * T),
            RoundInt(B.GetY2D() + (E.GetY2D() - B.GetY2D()) * T)};
}

// Perpendicular distance from (X,Y) to the line through A and B, computed as the cross product
// over the length. It is not limited to the segment. When the two nodes coincide it falls back to
// the distance to A.
double LineDistance(const TUzel& A, const TUzel& B, int X, int Y)
{
    const double dx = B.GetX2D() - A.GetX2D();
    const double dy = B.GetY2D() - A.GetY2D();
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return std::hypot(X - A.GetX2D(), Y - A.GetY2D());
    return std::fabs((X - A.GetX2D()) * dy - (Y - A.GetY2D()) * dx) / len;
}

} // namespace

// All points lie inside Width x Height (269x101). The node and working pointers are kept raw next
// to the mine they were created in.
TOptionsSample::TOptionsSample() : m_mine(std::make_unique<TMine>())
{
    const int points[3][2] = {{12, 22}, {150, 70}, {240, 22}};
    for (int i = 0; i < 3; ++i) {
        m_uzels[i] = new TUzel(m_mine.get(), i + 1);
        m_uzels[i]->SetX(points[i][0]);
        m_uzels[i]->SetY(points[i][1]);
    }
    m_branches[0] = new TBranch(m_mine.get(), 1, 1, 2);
    m_branches[1] = new TBranch(m_mine.get(), 2, 2, 3);
}

TOptionsSample::~TOptionsSample() = default;

void TOptionsSample::Draw(TCanvas& Canvas, const TColors2D& Colors) const
{
    // Resets the pen to its default and fills the whole sample with the background before any
    // element.
    Canvas.Pen = TPen{};
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Colors.Background.Color;
    Canvas.FillRect({0, 0, Width, Height});

    // Layer by layer, so that no band covers a label of the other working.
    for (const TBranch* w : m_branches)
        DrawBand(Canvas, Colors, *w);
    // Each working number hangs 5 pixels right of and 15 above the working's midpoint.
    for (const TBranch* w : m_branches) {
        const TPoint mid = Along(*w->BeginNode(), *w->EndNode(), 0.5);
        DrawLabel(Canvas, Colors.BranchNumber,
                  w->Selected() ? Colors.SelectObject.Color : Colors.BranchNumber.BorderColor, mid,
                  {mid.X + 5, mid.Y - 15}, QString::number(w->Number()), false);
    }
    // Only the first working carries the two result captions.
    DrawResults(Canvas, Colors, *m_branches[0]);
    // Nodes come after bands and labels so their circles sit on the band ends. The middle node is
    // drawn once per working it joins, the same way both times.
    for (const TBranch* w : m_branches) {
        DrawUzel(Canvas, Colors, *w->BeginNode());
        DrawUzel(Canvas, Colors, *w->EndNode());
    }
    // Arrows come after the nodes, so they lie over the bands and node circles.
    for (const TBranch* w : m_branches)
        DrawArrow(Canvas, Colors, *w);

    // One grid line runs across the middle (y 50 for Height 101) and two run down at thirds (x 89
    // and 179 for Width 269).
    Canvas.Pen = TPen{Colors.Grid.Color, 1, psSolid};
    Canvas.MoveTo(0, Height / 2);
    Canvas.LineTo(Width, Height / 2);
    for (int x : {Width / 3, Width * 2 / 3}) {
        Canvas.MoveTo(x, 0);
        Canvas.LineTo(x, Height);
    }

    // The comment text takes the select colour while the second working is selected.
    UseFont(Canvas, Colors.Comment.Font);
    if (m_branches[1]->Selected())
        Canvas.Font.Color = Colors.SelectObject.Color;
    Canvas.Brush.Style = bsClear;
    DrawRotatedText(Canvas, QStringLiteral("Бремсберг 112-ю"), 170, 65, 28);
    Canvas.Brush.Style = bsSolid;
}

void TOptionsSample::DrawBand(TCanvas& Canvas, const TColors2D& Colors, const TBranch& Working) const
{
    // The band's four corners come from ParallelOffsetPoints with 4. The filled polygon is
    // outlined in the select colour when the working is selected; its fill keeps the branch
    // colour.
    TFloatPoint band[4];
    ParallelOffsetPoints(FloatOf(*Working.BeginNode()), FloatOf(*Working.EndNode()), band[0], 4, band[1],
                         band[2], band[3]);
    Canvas.Pen = TPen{Working.Selected() ? Colors.SelectObject.Color : Colors.Branch.BorderColor, 1, psSolid};
    Canvas.Brush = TBrush{Colors.Branch.Color, bsSolid};
    FloatPolygon(Canvas, band);
}

void TOptionsSample::DrawResults(TCanvas& Canvas, const TColors2D& Colors, const TBranch& Working) const
{
    const TUzel& b = *Working.BeginNode();
    const TUzel& e = *Working.EndNode();
    // A quarter of the way rather than 40 %: there the first caption would
    // cover the working's number.
    const std::pair<double, const char*> results[] = {{0.25, "1.23"}, {0.9, "5.76"}};
    // Each caption centre lies 20 right of and 5 above its point on the working, with a leader
    // from that point. Example: t 0.9 on the first working, from (12,22) to (150,70), gives the
    // point (136,65) and the centre (156,60).
    for (const auto& [t, text] : results) {
        const TPoint at = Along(b, e, t);
        const TPoint centre{at.X + 20, at.Y - 5};
        // The font is set on every round because TextExtent below measures with it.
        UseFont(Canvas, Colors.Result.Font);
        const QString s = QString::fromLatin1(text);
        Canvas.Pen =
            TPen{Working.Selected() ? Colors.SelectObject.Color : Colors.Result.BorderColor, 1, psSolid};
        Canvas.MoveTo(at.X, at.Y);
        Canvas.LineTo(centre.X, centre.Y);
        Canvas.Brush = TBrush{Colors.Result.Color, bsSolid};
        TextFrame(Canvas, centre, Canvas.TextExtent(s));
        TextAt(Canvas, centre, s);
    }
}

void TOptionsSample::DrawArrow(TCanvas& Canvas, const TColors2D& Colors, const TBranch& Working) const
{
    // 20 pixels along the working about 45 % of it, a head 6 long and 8 wide.
    const TFloatPoint p1 = FloatOf(*Working.BeginNode()), p2 = FloatOf(*Working.EndNode());
    const double len = std::hypot(p2.X - p1.X, p2.Y - p1.Y);
    // A working whose nodes coincide has no direction, so it gets no arrow.
    if (len == 0)
        return;
    // Unit vector along the working and its normal. With them the arrow is laid out in local
    // coordinates around a centre at 45 % of the working.
    const double ux = (p2.X - p1.X) / len, uy = (p2.Y - p1.Y) / len;
    const double nx = -uy, ny = ux;
    const TFloatPoint c{p1.X + (p2.X - p1.X) * 0.45, p1.Y + (p2.Y - p1.Y) * 0.45};
    auto at = [&](double along, double side) -> TFloatPoint {
        return {c.X + ux * along + nx * side, c.Y + uy * along + ny * side};
    };
    // The shaft runs from -10 to 4 at half-width 1, the barbs stand at 4 with half-width 4, and
    // the tip is at 10.
    const TFloatPoint arrow[7] = {at(-10, -1), at(4, -1), at(4, -4), at(10, 0),
                                  at(4, 4),    at(4, 1),  at(-10, 1)};
    Canvas.Pen = TPen{Colors.ArrowWater.BorderColor, 1, psSolid};
    Canvas.Brush = TBrush{Colors.ArrowWater.Color, bsSolid};
    FloatPolygon(Canvas, arrow);
}

void TOptionsSample::DrawUzel(TCanvas& Canvas, const TColors2D& Colors, const TUzel& Node) const
{
    const TPoint p = PointOf(Node);
    const TColor select = Colors.SelectObject.Color;
    Canvas.Pen = TPen{Node.Selected() ? select : Colors.Uzel.BorderColor, 1, psSolid};
    Canvas.Brush = TBrush{Colors.Uzel.Color, bsSolid};
    // A bounding box from p-4 to p+5, around the rounded node point.
    Canvas.Ellipse(p.X - 4, p.Y - 4, p.X + 5, p.Y + 5);
    // The node number hangs 15 right of and 15 below the node. HalfOfMax chooses how the ellipse
    // radius is taken.
    DrawLabel(Canvas, Colors.UzelNumber, Node.Selected() ? select : Colors.UzelNumber.BorderColor, p,
              {p.X + 15, p.Y + 15}, QString::number(Node.Number()), true);
}

void TOptionsSample::SelectOnly(std::initializer_list<TMineObject*> Objects)
{
    // Every sample node and working is cleared first, so only the listed objects end up selected.
    // An empty list clears everything.
    for (TUzel* u : m_uzels)
        u->SetSelected(false);
    for (TBranch* w : m_branches)
        w->SetSelected(false);
    for (TMineObject* o : Objects)
        o->SetSelected(true);
}

void TOptionsSample::Click(int X, int Y)
{
    // Nodes are tested before workings. A click on a node shared by a working selects the node
    // alone.
    for (TUzel* u : m_uzels) {
        const TPoint p = PointOf(*u);
        if (std::abs(X - p.X) <= Reach && std::abs(Y - p.Y) <= Reach) {
            SelectOnly({u});
            return;
        }
    }
    for (TBranch* w : m_branches) {
        if (LineDistance(*w->BeginNode(), *w->EndNode(), X, Y) <= Reach) {
            // A hit on a working also selects its two end nodes.
            SelectOnly({w, w->BeginNode(), w->EndNode()});
            return;
        }
    }
    // A miss clears the whole selection.
    SelectOnly({});
}
