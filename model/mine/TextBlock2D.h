#pragma once
// Free text blocks of the 2D schema: the data and the record; measuring,
// drawing, hit tests, handles and rotation in TextBlock2DGeometry.cpp.
#include "model/base/Types.h"
#include "model/geometry/FloatGeom.h"
#include "model/settings/Colors2D.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class TMine;
class TCanvas;
class TByteReader;
class TByteWriter;
class TTextBlock2DList;

// Where blocks land on a surface: screen = (schema point) × Zoom + Origin.
// Every drawing and hit test brings its own (the screen's, a print's, an
// export's), so none of them moves the others' blocks.
struct TTextBlockPlacing {
    TFloatPoint Origin;
    double Zoom = 0;
    friend bool operator==(const TTextBlockPlacing&, const TTextBlockPlacing&) = default;
};

struct TTextBlockLine {
    double X = 0; // origin offset from the block's centre
    double Y = 0;
    QString Text;
    friend bool operator==(const TTextBlockLine&, const TTextBlockLine&) = default;
};

class TTextBlock2D {
public:
    // Throws EMineError when List is null. Does not join List (the caller
    // adds it). Colours, flags and font from the current text-block profile.
    // Made on a canvas (a shown schema's) it starts selected and, with a
    // text, measured on it.
    TTextBlock2D(TTextBlock2DList* List, const TPoint& Point, const QString& Text, TCanvas* Canvas = nullptr);
    ~TTextBlock2D();
    TTextBlock2D(const TTextBlock2D&) = delete;
    TTextBlock2D& operator=(const TTextBlock2D&) = delete;

    TTextBlock2DList* List() const { return m_list; }

    int X() const { return m_x; }
    int Y() const { return m_y; }
    void SetPosition(int X, int Y) { m_x = X; m_y = Y; }
    TPoint DragOffset() const { return m_dragOffset; }
    void SetDragOffset(const TPoint& Value) { m_dragOffset = Value; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    const QString& Text() const { return m_text; }
    // Splits into Lines and, given a canvas, measures on it; an equal text
    // does nothing.
    void SetText(const QString& Value, TCanvas* Canvas = nullptr);
    const std::vector<TTextBlockLine>& Lines() const { return m_lines; }

    TColor BackColor() const { return m_backColor; }
    void SetBackColor(TColor Value) { m_backColor = Value; }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool Value) { m_transparent = Value; }
    TColor FrameColor() const { return m_frameColor; }
    void SetFrameColor(TColor Value) { m_frameColor = Value; }
    bool NoFrame() const { return m_noFrame; }
    void SetNoFrame(bool Value) { m_noFrame = Value; }
    int MarginX() const { return m_marginX; }
    int MarginY() const { return m_marginY; }

    const TFloatPoint& Centre() const { return m_centre; }
    const std::array<TFloatPoint, 4>& TextCorners() const { return m_textCorners; }
    const std::array<TFloatPoint, 4>& FrameCorners() const { return m_frameCorners; }

    bool Selected() const { return m_selected; }
    void SetSelected(bool Value) { m_selected = Value; }
    // Degrees counter-clockwise on the screen. SetAngle reduces to [0, 360);
    // a block read from a file keeps what was stored.
    double Angle() const { return m_angle; }
    void SetAngle(double Value);
    int DragMode() const { return m_dragMode; }
    void SetDragMode(int Value) { m_dragMode = Value; }
    std::uint8_t HandleSize() const { return m_handleSize; }

    const TProfileFont& Font() const { return m_font; }
    TProfileFont& Font() { return m_font; }
    // A non-empty name becomes the font's; measures on Canvas in any case.
    void SetFontName(const QString& Name, TCanvas* Canvas = nullptr);
    // Colours, flags and font from the current profile again, angle 0;
    // measured on Canvas when given.
    void ResetStyle(TCanvas* Canvas = nullptr);
    // Everything but the selection, the drag state and the list.
    void Assign(const TTextBlock2D& Source);
    // X and Y move by the rounded distances, the centre by the exact ones.
    void MoveBy(double DX, double DY);

    // Re-measures on Canvas (whose font it sets).
    void Measure(TCanvas& Canvas);
    // The font measuring sets on Canvas, without measuring.
    void SetMeasuringFont(TCanvas& Canvas) const;
    // Text and frame corners around the centre, turned by the angle, and
    // the line origins; angles go through the whole-degree tables.
    void ComputeCorners();

    // Screen point of a point given relative to the centre: placed by At
    // and, WithDrag, moved by the drag offset.
    TFloatPoint ScreenPoint(const TFloatPoint& P, const TTextBlockPlacing& At, bool WithDrag = true) const;
    // The frame corners' box grown by twice the handle size, in schema
    // units and on the screen (drag offset included).
    TFloatRect GetBounds() const;
    TFloatRect GetScreenBounds(const TTextBlockPlacing& At) const;
    // The screen bounds meet R (touching counts).
    bool IntersectsRect(const TFloatRect& R, const TTextBlockPlacing& At) const;
    // A corner handle of a selected block lies under the screen point.
    bool HitHandle(const TPoint& P, const TTextBlockPlacing& At) const;
    // The screen point lies strictly inside the frame.
    bool HitTest(const TPoint& P, const TTextBlockPlacing& At) const;
    // Turns the block by the angle the pointer swept around the block's
    // screen centre: clockwise on the screen turns it clockwise.
    void RotateByDrag(const TPoint& Current, const TPoint& Previous, const TTextBlockPlacing& At);
    // Frame, text and, on the screen, the handles of a selected block.
    // Nothing outside a ClipRect other than (0, 0, 0, 0) unless NoClip, and
    // nothing when the zoomed font would be under 4 points.
    void Draw(TCanvas& Canvas, const TTextBlockPlacing& At, bool Printing, const TRect& ClipRect, bool NoClip,
              bool Monochrome);

    void SaveToStream(TByteWriter& Stream) const;
    // Measured on Canvas when given.
    void LoadFromStream(TByteReader& Stream, TCanvas* Canvas = nullptr);

    // Lines of a text: split at each CR, dropping it and the character after
    // it; an empty text is one empty line.
    static std::vector<TTextBlockLine> SplitLines(const QString& Text);

protected:
    // Size and geometry fields for the measuring code.
    int m_x = 0;
    int m_y = 0;
    TPoint m_dragOffset;
    int m_width = 0;
    int m_height = 0;
    QString m_text;
    // The lines of the empty text until a text is set.
    std::vector<TTextBlockLine> m_lines = SplitLines(QString());
    TColor m_backColor = 0;
    bool m_transparent = false;
    TColor m_frameColor = 0;
    bool m_noFrame = false;
    int m_marginX = 5;
    int m_marginY = 5;
    TFloatPoint m_centre;
    std::array<TFloatPoint, 4> m_textCorners{};
    std::array<TFloatPoint, 4> m_frameCorners{};
    bool m_selected = false;
    double m_angle = 0;
    int m_dragMode = 0;
    std::uint8_t m_handleSize = 3;
    TProfileFont m_font;

private:
    friend class TTextBlock2DList;
    void ApplyProfile();
    TTextBlock2DList* m_list = nullptr;
};

class TTextBlock2DList {
public:
    // Throws EMineError when Mine is null.
    TTextBlock2DList(TMine* Mine, bool OwnsObjects);
    ~TTextBlock2DList();
    TTextBlock2DList(const TTextBlock2DList&) = delete;
    TTextBlock2DList& operator=(const TTextBlock2DList&) = delete;

    TMine* Mine() const { return m_mine; }
    bool OwnsObjects() const { return m_ownsObjects; }
    // Every block measured on Canvas: a shown schema's blocks on its buffer.
    void MeasureAll(TCanvas& Canvas);
    // Canvas's font as measuring every block on it leaves it (the last
    // block's), the blocks untouched: what is drawn next inherits it, as
    // when the blocks were measured on that canvas before drawing.
    void LeaveMeasuringFont(TCanvas& Canvas) const;
    // The screen's placing, kept as the shown schema sets it; every drawing
    // and hit test is given its own placing instead of reading this one.
    double Zoom() const { return m_zoom; }
    void SetZoom(double Value) { m_zoom = Value; }
    const TFloatPoint& Origin() const { return m_origin; }
    void SetOrigin(const TFloatPoint& Value) { m_origin = Value; }

    int Count() const { return int(m_items.size()); }
    TTextBlock2D* GetItem(int Index) const; // EListError outside the list
    TTextBlock2D* operator[](int Index) const { return GetItem(Index); }
    int Add(TTextBlock2D* Block);
    int IndexOf(const TTextBlock2D* Block) const;
    // Takes the block out without freeing it.
    void Extract(TTextBlock2D* Block);
    // Takes the block out; an owning list frees it.
    void Delete(int Index);
    void Clear();
    // Every block in list order on Canvas, as measured, placed by At.
    void DrawAll(TCanvas& Canvas, const TTextBlockPlacing& At, bool Printing, bool Monochrome, bool NoClip,
                 const TRect& ClipRect);
    // Every block in list order on a canvas of its own (an export's, a
    // printer's): measured on it in copies and placed by At, while the
    // blocks themselves keep their measures.
    void DrawOnto(TCanvas& Canvas, const TTextBlockPlacing& At, bool Printing, bool Monochrome, bool NoClip,
                  const TRect& ClipRect) const;

private:
    TMine* m_mine = nullptr;
    bool m_ownsObjects = false;
    double m_zoom = 0;
    TFloatPoint m_origin;
    std::vector<TTextBlock2D*> m_items;
};
