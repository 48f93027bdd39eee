/*
 * Paints the overview map: a button-face background, the schema's extent as a grey field, the
 * visible part in white, the network of workings and text blocks, and a red frame round the
 * visible part. The network is either drawn straight onto the bitmap or, with UseCache, kept in a
 * transparent layer. That layer is rebuilt only when its key changes; the key holds the document,
 * the size, the transform, the pipe kind and a content stamp, and the settings are compared
 * alongside it. MapContentStamp folds node positions, layer and PLF indices and visibilities, and
 * text block bounds into that stamp. SetSize drops the layer.
 */
#include "model/schema/MapPaint.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/canvas/Canvas.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"

#include <bit>
#include <cmath>

namespace {

constexpr TColor MapFrameColor = clRed;

TRect RoundedRect(const TFloatRect& R)
{
    return TRect{RoundInt(R.Left), RoundInt(R.Top), RoundInt(R.Right), RoundInt(R.Bottom)};
}

struct TStamp {
    std::uint64_t H = 0xcbf29ce484222325ull;
    // Each value is mixed into H together with shifts of H's current value, so both the order of
    // the values and their content change the stamp. Floats and doubles are added by their bit
    // patterns.
    void Add(std::uint64_t V) { H ^= V + 0x9e3779b97f4a7c15ull + (H << 6) + (H >> 2); }
    void Add(float V) { Add(std::uint64_t(std::bit_cast<std::uint32_t>(V))); }
    void Add(double V) { Add(std::bit_cast<std::uint64_t>(V)); }
};

bool FirePipeLaid(const TBranch* Working)
{
    const TPipeList& pipes = Working->Pipes();
    // Only the first pipe of a working is looked at, read as a TWaterPipe.
    return pipes.Count() > 0 && static_cast<const TWaterPipe*>(pipes[0])->Present();
}

} // namespace

TMapValue MapValueOf(const TSchemaView& View)
{
    return TMapValue{MapViewInput(View), View.PipeKind, View.Settings};
}

TColor MapFieldColor()
{
    return ColorAdjust(clSilver, 25);
}

TMapTransform MapTransform(const TMapGeometry& Geometry, const TMapViewInput& View)
{
    const double s = Geometry.MapScale;
    // The network's origin sits the lead margin inside the extent, in map pixels: LeadMargin 20,
    // Zoom 2 and scale 0.5 place it 5 pixels in from the extent's corner.
    double a = View.Zoom != 0 ? View.LeadMargin * s / View.Zoom : 0;
    if (!std::isfinite(a))
        a = 0;
    return TMapTransform{Geometry.MapExtent.Left + a, Geometry.MapExtent.Top + a, s};
}

void DrawMapNetwork(TCanvas& Canvas, const TDocumentState& Doc, const TMapTransform& Transform, int PipeKind,
                    const TSchemaSettings& Settings)
{
    const TMine& mine = Doc.Mine();
    const double s = Transform.Scale;
    const auto x = [&](double X2D) { return RoundInt(Transform.OriginX + X2D * s); };
    const auto y = [&](double Y2D) { return RoundInt(Transform.OriginY + Y2D * s); };
    Canvas.Pen = TPen{clBlack, 1, psSolid};
    {
        TLineBatch batch(Canvas);
        for (TMineObject* o : mine.Branches()) {
            const auto* w = static_cast<const TBranch*>(o);
            const TUzel* b = w->BeginNode();
            const TUzel* e = w->EndNode();
            // A working that lacks either node is not drawn.
            if (!b || !e)
                continue;
            Canvas.Pen.Color = IsBranchShown(Doc, w, PipeKind, Settings.Params) ? clBlack : clSilver;
            Canvas.MoveTo(x(b->GetX2D()), y(b->GetY2D()));
            Canvas.LineTo(x(e->GetX2D()), y(e->GetY2D()));
        }
    }
    if (!Settings.Params.TextBlockVisible)
        return;
    Canvas.Pen = TPen{clSilver, 1, psSolid};
    Canvas.Brush = TBrush{clSilver, bsSolid};
    const TTextBlock2DList& blocks = mine.TextBlocks();
    for (int i = 0; i < blocks.Count(); ++i) {
        const TFloatRect r = blocks[i]->GetBounds();
        Canvas.Rectangle(x(r.Left), y(r.Top), x(r.Right), y(r.Bottom));
    }
}

std::uint64_t MapContentStamp(const TDocumentState& Doc, int PipeKind, const TParams2D& Params)
{
    const TMine& mine = Doc.Mine();
    // Only then does a fire pipe decide a working's colour.
    const bool pipesMatter = Params.OnlyDuct && PipeKind == 0;
    TStamp st;
    // Counts are mixed in before each list, so lists of different lengths cannot give the same
    // sequence. A working without nodes still adds a 0 to keep its place.
    st.Add(std::uint64_t(mine.Branches().Count()));
    for (TMineObject* o : mine.Branches()) {
        const auto* w = static_cast<const TBranch*>(o);
        const TUzel* b = w->BeginNode();
        const TUzel* e = w->EndNode();
        if (!b || !e) {
            st.Add(std::uint64_t(0));
            continue;
        }
        st.Add(b->GetX2D());
        st.Add(b->GetY2D());
        st.Add(e->GetX2D());
        st.Add(e->GetY2D());
        // Layer index in the high 32 bits and PLF index in the low 32 bits make one value.
        st.Add(std::uint64_t(std::uint32_t(w->LayerIndex())) << 32 | std::uint32_t(w->PLFIndex()));
        if (pipesMatter)
            st.Add(std::uint64_t(FirePipeLaid(w)));
    }
    st.Add(std::uint64_t(mine.Layers().Count()));
    for (int i = 0; i < mine.Layers().Count(); ++i)
        st.Add(std::uint64_t(mine.Layers()[i]->Visible()));
    st.Add(std::uint64_t(mine.PLFPositions().Count()));
    for (int i = 0; i < mine.PLFPositions().Count(); ++i)
        st.Add(std::uint64_t(mine.PLFPositions()[i]->Visible()));
    if (Params.TextBlockVisible) {
        const TTextBlock2DList& blocks = mine.TextBlocks();
        st.Add(std::uint64_t(blocks.Count()));
        for (int i = 0; i < blocks.Count(); ++i) {
            const TFloatRect r = blocks[i]->GetBounds();
            st.Add(r.Left);
            st.Add(r.Top);
            st.Add(r.Right);
            st.Add(r.Bottom);
        }
    }
    return st.H;
}

// ---- the picture ---------------------------------------------------------------------------

// The transparent network layer, laid over the field as a picture.
class TMapPicture::TLayer : public TGraphic {
public:
    // The image is at least 1 x 1, while Paint copies a source rectangle of the graphic's own
    // Width x Height.
    TLayer(int Width, int Height)
        : TGraphic(Width, Height),
          Image(std::max(1, Width), std::max(1, Height), QImage::Format_ARGB32_Premultiplied)
    {
    }
    QString Name() const override { return QStringLiteral("MapLayer"); }
    void Paint(QPainter& Painter, const QRect& Target) const override
    {
        Painter.drawImage(Target, Image, QRect(0, 0, Width(), Height()));
    }
    QImage Image;
};

TMapPicture::TMapPicture() = default;
TMapPicture::~TMapPicture() = default;

void TMapPicture::SetSize(int Width, int Height)
{
    m_bitmap.SetSize(Width, Height);
    // The cached layer is dropped with the old size, and the next cached paint builds a new one.
    m_layer.reset();
    m_layerValid = false;
}

void TMapPicture::PaintMap(const TDocumentState* Doc, const TMapGeometry& Geometry, const TMapViewInput& View,
                           int PipeKind, const TSchemaSettings& Settings)
{
    if (m_bitmap.Empty())
        return;
    TCanvas& c = m_bitmap.Canvas();
    // The order matters: the field and the white visible part go down first, the network over
    // them, and the frame last so that it stays on top.
    c.Brush = TBrush{clBtnFace, bsSolid};
    c.FillRect(TRect{0, 0, Width(), Height()});
    c.Pen = TPen{clBlack, 1, psSolid};
    c.Brush = TBrush{MapFieldColor(), bsSolid};
    c.Rectangle(RoundedRect(Geometry.MapExtent));
    c.Brush = TBrush{clWhite, bsSolid};
    c.FillRect(RoundedRect(Geometry.MapViewport));

    if (Doc) {
        const TMapTransform t = MapTransform(Geometry, View);
        if (!UseCache) {
            DrawMapNetwork(c, *Doc, t, PipeKind, Settings);
        } else {
            TLayerKey key{Doc,
                          Width(),
                          Height(),
                          t.OriginX,
                          t.OriginY,
                          t.Scale,
                          PipeKind,
                          MapContentStamp(*Doc, PipeKind, Settings.Params)};
            // The layer is rebuilt when there is none, when it was invalidated, or when either the
            // key or the settings differ from those it was drawn with. m_layerBuilds counts these
            // rebuilds.
            if (!m_layer || !m_layerValid || !(key == m_layerKey) || !(Settings == m_layerSettings)) {
                m_layer = std::make_unique<TLayer>(Width(), Height());
                // The layer starts fully transparent, so the field and the white visible part
                // painted beneath show through wherever no network was drawn.
                m_layer->Image.fill(Qt::transparent);
                {
                    TImageCanvas layer(m_layer->Image);
                    DrawMapNetwork(layer, *Doc, t, PipeKind, Settings);
                }
                m_layerKey = key;
                m_layerSettings = Settings;
                m_layerValid = true;
                ++m_layerBuilds;
            }
            c.Draw(0, 0, *m_layer);
        }
    }

    c.Pen = TPen{MapFrameColor, 1, psSolid};
    c.Brush = TBrush{clWhite, bsClear};
    // The clear brush leaves only the red outline, so the network inside the frame stays visible.
    c.Rectangle(RoundedRect(Geometry.MapViewport));
}
