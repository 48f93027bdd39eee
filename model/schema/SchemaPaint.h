#pragma once
// The paint state of the 2D schema window and the three ways its picture
// reaches a surface, without the window:
// - Repaint / RepaintRect: the screen, into the back buffer, clipped;
// - PaintToCanvas: a foreign canvas for image export (every working, the
//   background, no frame lines, rubber band, zoom box or hint);
// - PrintToCanvas: a printer canvas for schema sheets (pens from the
//   printer's dpi, no background).
// Also the frame lines, the grid, the rubber band, the zoom box, both rulers
// and the hint.
//
// How the schema window hosts it:
// - It owns one TSchemaPaint beside its TSchemaView and sets View. Before
//   painting it fills Context from its gestures (Marks, DragDX/DragDY, the
//   label drags, HeldKey, ...). The entries take the mapping, scales, the
//   display settings and the view switches from the view themselves
//   (Context.FollowView) and set the pens and DrawAll.
// - After attaching or refreshing for a document: UpdateGridSteps with the
//   pixels per metre.
// - On a resize of the panel around the paint box, after the scroll bars are
//   updated: SetBufferSizes (the whole box becomes DirtyRect; the text blocks
//   are measured on the new buffer, the hint moves to its canvas), then
//   Hint().SetBounds(HintBounds()).
// - A repaint: set DirtyRect, then update() the paint box with it, so that
//   the requests of one event coalesce. The paint event calls RepaintRect
//   with its rectangle and then draws BackBuffer.Image() onto the box for
//   that rectangle: one copy per paint.
// - The rulers' paint events: PaintTopRuler (PaintLeftRuler) with the mouse
//   position in the ruler's own coordinates, then BackBuffer's twins
//   TopRulerBuffer (LeftRulerBuffer) drawn at (0, 0).
// - The hint: Hint().SetText / SetPosition / Show / Hide, then a repaint of
//   its old and new rectangles.
// - On attaching a document: its text blocks measured on the back buffer
//   (TTextBlock2DList::MeasureAll).
#include "model/base/Types.h"
#include "model/canvas/PainterCanvas.h"
#include "model/geometry/FloatGeom.h"
#include "model/schema/SchemaDrawContext.h"
#include "model/schema/SchemaView.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class TCanvas;
class TColors2D;
class THint;
class TParams2D;

class TSchemaPaint {
public:
    // A rectangle whose coordinates are all NoCoord is empty and not drawn.
    static constexpr double NoCoord = -100000;
    static TFloatRect NoRect() { return {NoCoord, NoCoord, NoCoord, NoCoord}; }

    TSchemaPaint();
    ~TSchemaPaint();
    TSchemaPaint(const TSchemaPaint&) = delete;
    TSchemaPaint& operator=(const TSchemaPaint&) = delete;

    // The view of the window (zoom, offsets, margins, scroll, extents, bars);
    // not owned. Without one, or without a document in it, nothing is drawn.
    TSchemaView* View = nullptr;
    // A paint of a print or an export without the window's view: the scene
    // it draws and the value it draws with, the window's own state unread.
    TSchemaScene* Scene = nullptr;
    std::optional<TSchemaViewValue> Value;
    // The window's view, else the scene.
    TSchemaScene* SceneOf() const { return View ? static_cast<TSchemaScene*>(View) : Scene; }
    // The value drawn with: the paint's own, else the view's.
    TSchemaViewValue ValueOf() const;
    // Its viewport (none without a view or a value).
    TSchemaViewport Viewport() const;
    // What the view's SetZoom would do to Port, with the labels the value shows.
    void ZoomViewport(TSchemaViewport& Port, double Z) const;
    // What the drawing reads besides the view; the window fills it.
    TSchemaDrawContext Context;

    // The screen's back buffer and the two ruler bitmaps (32-bit RGB).
    TBitmap BackBuffer;
    TBitmap TopRulerBuffer;
    TBitmap LeftRulerBuffer;
    // Resizes the three bitmaps, measures the text blocks on the back
    // buffer's new canvas, gives the hint that canvas and makes the whole box
    // dirty.
    void SetBufferSizes(int Width, int Height, int TopWidth, int TopHeight, int LeftWidth, int LeftHeight);

    // Paint-box pixels that the next Repaint redraws; painting keeps it.
    TFloatRect DirtyRect;
    // Device pixels; set by each entry before it draws.
    int ThinPen = 1;
    int MediumPen = 1;
    int GridPen = 1;
    // Every working drawn without the visibility tests.
    bool DrawAll = false;

    // In zoomed schema pixels (screen less the screen offsets); empty when
    // its right edge is NoCoord.
    TFloatRect RubberBand = NoRect();
    // In screen pixels; empty when its left edge is NoCoord.
    TFloatRect ZoomBox = NoRect();

    // Grid spacing in schema units at zoom 1.
    double GridStepX = 0;
    double GridStepY = 0;
    // From the settings' grid step in metres (200 without settings).
    void UpdateGridSteps(double PixPerMetre);

    // The hint drawn last on the back buffer.
    THint& Hint() { return *m_hint; }
    // The visible client rectangle, truncated: the hint's bounds.
    TRect HintBounds() const;

    // ---- the three entries ---------------------------------------------------------
    // The screen: DirtyRect (RepaintRect: Clip) of the back buffer redrawn,
    // clipped to it: background, frame lines and schema, text blocks, grid,
    // rubber band, zoom box, hint.
    void Repaint();
    void RepaintRect(const TFloatRect& Clip);
    // The foreign entries draw through a viewport: the view's as it is, or
    // Port, a copy the caller set (zoom, scroll, limits); the view, the
    // context and the text blocks stay as they are (the blocks are measured
    // on Canvas in copies). They set the pens and DrawAll.
    // Image export: the scales are recomputed, Rect filled with the
    // background, every working drawn, then the grid and every text block
    // over it.
    void PaintToCanvas(TCanvas& Canvas, const TFloatRect& Rect);
    void PaintToCanvas(TCanvas& Canvas, const TFloatRect& Rect, const TSchemaViewport& Port);
    // The rows Top..Bottom-1 of what PaintToCanvas would paint into Rect,
    // pixel for pixel, on a canvas of the whole picture's size: only what
    // reaches those rows is drawn, and rows outside them are left in any
    // state (pieces reaching across are drawn whole).
    void PaintBandToCanvas(TCanvas& Canvas, const TFloatRect& Rect, int Top, int Bottom);
    void PaintBandToCanvas(TCanvas& Canvas, const TFloatRect& Rect, int Top, int Bottom,
                           const TSchemaViewport& Port);
    // Schema sheets: pens of 0.1 mm, 0.25 mm and 0.08 mm at PrinterDpi
    // (horizontal pixels per inch), workings outside Rect skipped; schema,
    // grid, text blocks in printing mode clipped to Rect; black and white
    // with Monochrome (else as the context says).
    void PrintToCanvas(TCanvas& Canvas, const TFloatRect& Rect, bool OnlySelected, int PrinterDpi);
    void PrintToCanvas(TCanvas& Canvas, const TFloatRect& Rect, bool OnlySelected, int PrinterDpi,
                       const TSchemaViewport& Port, bool Monochrome);

    // (0, 0, client width less the vertical bar when shown, client height
    // less the horizontal bar when shown).
    TFloatRect VisibleClientRect() const;

    // ---- what the entries add around the network ------------------------------------
    // Four lines across the window around the drawing area.
    void DrawSchemaFrame(TCanvas& Canvas);
    // Only with Context.ActGrid (as the last paint left it) and both steps
    // positive; the lines through the document's schema offsets are twice
    // as wide.
    void DrawSchemaGrid(TCanvas& Canvas, const TFloatRect& Rect, double StepX, double StepY);
    // The same grid as far as it reaches the rows Top..Bottom-1.
    void DrawSchemaGridRows(TCanvas& Canvas, const TFloatRect& Rect, double StepX, double StepY, int Top,
                            int Bottom);
    // Dotted, at the band moved by the screen offsets.
    void DrawRubberBand(TCanvas& Canvas, TColor Colour);
    // Dashed, at its screen rectangle.
    void DrawZoomBox(TCanvas& Canvas, TColor Colour);

    // ---- rulers ----------------------------------------------------------------------
    // The ruler bitmap repainted whole; nothing without a document. The mouse
    // line (with Line on) runs at MouseX of the top ruler, MouseY of the left.
    void PaintTopRuler(int MouseX);
    void PaintLeftRuler(int MouseY);
    // Ticks and numbers along Rect, zero at the grid origin; Centimetres, or
    // pixels (50 per unit).
    void DrawRuler(const TRect& Rect, TCanvas& Canvas, TColor Colour, double Zoom, bool Centimetres);
    void DrawVerticalRuler(const TRect& Rect, TCanvas& Canvas, TColor Colour, double Zoom, bool Centimetres);

    // The settings the entries draw with: the paint's value's, the view's,
    // or the context's without either.
    const TParams2D& Params() const;
    const TColors2D& Colors() const;

private:
    // Both export entries; Band is null or the rows {Top, Bottom}.
    void PaintExport(TCanvas& Canvas, const TFloatRect& Rect, const int* Band, const TSchemaViewport& Port);
    // The grid rows through Port, when Shown.
    void DrawGrid(TCanvas& Canvas, const TFloatRect& Rect, double StepX, double StepY, int Top, int Bottom,
                  const TSchemaViewport& Port, bool Shown);
    // A copy of Context following the value drawn with, through Port.
    TSchemaDrawContext ContextFor(const TSchemaViewport& Port) const;
    // The ruler in Buffer with the mouse line at Mouse (x, or y when Vertical).
    void PaintRulerBuffer(TBitmap& Buffer, bool Vertical, int Mouse);
    bool HasDocument() const;
    void PrepareContext();
    // The ruler numbers measured on the ruler bitmaps (the same few texts
    // every time); emptied when the bitmaps are made anew.
    TSize RulerTextExtent(TCanvas& Canvas, const QString& Text);

    std::unique_ptr<THint> m_hint;
    QHash<QString, TSize> m_rulerExtents;
};
