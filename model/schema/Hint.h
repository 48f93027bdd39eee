#pragma once
// The translucent hint the schema draws straight onto its back buffer while
// a device is dragged: the area under it is lightened and the text written
// over it. It stays inside its bounds.
#include "model/base/FontStyle.h"
#include "model/base/Types.h"
#include "model/canvas/Canvas.h"

#include <QString>

#include <stdexcept>

// A hint made without a canvas to draw on.
class EHintError : public std::runtime_error {
public:
    explicit EHintError(const QString& Message);
};

class THint {
public:
    // Throws EHintError ("Canvas = nil!") when Canvas is null. Alpha is the
    // share of white added to what lies under the hint.
    THint(TCanvas* Canvas, double Alpha, TPoint Offset, TColor FontColor, TFontStyles FontStyle, int FontSize,
          const QString& FontName);
    THint(const THint&) = delete;
    THint& operator=(const THint&) = delete;

    void Show() { m_visible = true; }
    void Hide() { m_visible = false; }
    bool Visible() const { return m_visible; }

    // Each setter lays the hint out again.
    void SetPosition(TPoint Point);
    void SetText(const QString& Text);
    void SetBounds(const TRect& Bounds);
    // A back buffer that was resized has a new canvas; null is refused as in
    // the constructor.
    void SetCanvas(TCanvas* Canvas);

    TPoint Position() const { return m_position; }
    TPoint Offset() const { return m_offset; }
    const QString& Text() const { return m_text; }
    const TRect& Bounds() const { return m_bounds; }
    // The text's extent grown by 2 on every side, where it is painted.
    const TRect& Rect() const { return m_rect; }
    TCanvas* Canvas() const { return m_canvas; }
    const TFont& Font() const { return m_font; }
    double Alpha() const { return m_alpha; }

    // Only while visible: lightens Rect and writes the text over it.
    void Paint();

private:
    void Layout();

    TCanvas* m_canvas = nullptr;
    double m_alpha = 0;
    TPoint m_offset;
    TPoint m_position;
    TRect m_bounds;
    TRect m_rect;
    QString m_text;
    TFont m_font;
    bool m_visible = false;
};
