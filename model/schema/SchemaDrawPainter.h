#pragma once
// The painter behind DrawSchema: one per paint, holding the canvas, the
// context and the clip. Workings and pipes in SchemaDraw.cpp; nodes,
// devices and labels in SchemaDrawSymbols.cpp.
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaIndex.h"

class TColors2D;
class TDevice;
class TPipe;
class TParams2D;
class TUzel;
class TWaterPipePart;

class TSchemaPainter {
public:
    TSchemaPainter(TCanvas& Canvas, TSchemaDrawContext& Context, const TFloatRect& ClipRect,
                   bool OnlySelected);

    void DrawSchema();
    void DrawBranch(TBranch* Working);
    // The whole mine with details off from the marks' copies of the
    // workings; false when they cannot draw this paint.
    bool DrawFromRecords();

    // Workings and pipes.
    void DrawPipeLine(const TFloatPoint& B, TColor Colour, const TPipe* Pipe, const TFloatPoint& E);
    void DrawComment(const TFloatPoint& B, double L, bool Selected, const QString& Text,
                     const TFloatPoint& E);
    void DrawDirectionArrow(const TFloatPoint& First, const TFloatPoint& Second, TColor Colour,
                            bool OnSegment, double L);
    void DrawWaterArrows(int PipeIndex, const TFloatPoint& B, double L, TBranch* Working,
                         const TFloatPoint& E);

    // Nodes, devices and labels.
    TFloatPoint UzelScreenPoint(const TUzel* Node) const;
    // The index query for Ctx.CullRect.
    TSchemaQuery CullQuery() const;
    void DrawUzel(const TFloatPoint& P, TColor Fill, TBranch* Working, TUzel* Node);
    void DrawSurfaceUzel(const TFloatPoint& P, double R, const TUzel* Node);
    void DrawUzelResultLabel(const TFloatPoint& P, TUzel* Node, int PipeIndex);
    void DrawLabelLeader(TFloatPoint& Centre, TColor& Pen, TColor& Fill, bool Dragged,
                         const TFloatPoint& Anchor);
    void DrawLabel(const TFloatPoint& Offset, TDevice* Device, TUzel* ResultUzel, TUzel* NumberUzel,
                   bool Selected, int Figure, TColor Fill, bool Suppress, const QString& Text,
                   const TFloatPoint& Anchor);
    void DrawBranchLabel(double FixedWidth, TWaterPipePart* Part, TBranch* Working, const TFloatPoint& Offset,
                         bool Suppress, int Figure, TColor Pen, TColor Fill, bool Selected,
                         const QString& Text, const TFloatPoint& Anchor);
    void DrawPipeDevices(int PipeIndex, TBranch* Working, const TFloatPoint& B, const TFloatPoint& E,
                         double L);
    void DrawAtNodeDevices();
    void DrawDevice(TDevice* Device, const TFloatPoint& B, const TFloatPoint& E, double L, bool AtNodePass);
    void DrawDeviceCaption(const TFloatPoint& C, double DX, double DY, TColor Colour, const QString& Text);
    void DrawDeviceResultLabel(const TFloatPoint& B, const TDevice* Device, const TFloatPoint& E,
                               const TFloatPoint& C);
    void DrawPartResultLabels(TBranch* Working, const TFloatPoint& B, const TFloatPoint& E);
    void DrawPickBox(const TFloatPoint& C, double Left, double Top, double Right, double Bottom);
    bool BranchVisible(const TFloatPoint& B, const TFloatPoint& E, const TBranch* Working,
                       const TFloatPoint& M) const;
    bool UzelLabelsVisible(const TFloatPoint& P, const TUzel* Node) const;
    bool UzelOnShownPipe(const TUzel* Node) const;

    // The ends of a working on screen, shifted by a drag of the selection.
    void BranchEnds(const TBranch* Working, TFloatPoint& B, TFloatPoint& E) const;
    QString Fixed(double Value, int Decimals) const;
    void ProfileFont(const TColors2D& Colors, int Which);

    TCanvas& Canvas;
    TSchemaDrawContext& Ctx;
    const TParams2D& P;
    const TColors2D& C;
    TFloatRect Clip;
    bool OnlySelected = false;
    double S = 1; // object scale
    // Fill of the working being drawn (seam or plan position colour).
    TColor BranchFill = 0;
};
