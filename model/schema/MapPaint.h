#pragma once
// The picture of the overview map: the button face, the schema's extent as
// a light grey field, the visible part in white, the workings and text
// blocks, and the red frame of the visible part. The workings and text
// blocks are drawn once into a transparent layer that is laid over the
// field on every update until something it shows changes.
#include "model/canvas/PainterCanvas.h"
#include "model/schema/MapGeometry.h"
#include "model/schema/SchemaPipe.h"
#include "model/settings/SchemaSettings.h"

#include <cstdint>
#include <memory>

class TCanvas;
class TDocumentState;

// What the map draws the schema window's picture with: the viewport as the
// map reads it, the pipe shown and the display settings. The map holds a
// copy of its own, given whenever the window's changes.
struct TMapValue {
    TMapViewInput View;
    TSchemaPipe PipeKind = TSchemaPipe::Fire;
    TSchemaSettings Settings;
};
TMapValue MapValueOf(const TSchemaView& View);

// Silver lightened by 25 per component.
TColor MapFieldColor();

// Where the map puts a node's 2D point: extent corner + lead margin at the
// map scale + the point at the map scale.
struct TMapTransform {
    double OriginX = 0;
    double OriginY = 0;
    double Scale = 0;
};
TMapTransform MapTransform(const TMapGeometry& Geometry, const TMapViewInput& View);

// Every working with both end nodes as a line, black or, when the schema
// would not show it (hidden seam or plan position, only-pipes), silver;
// then the text blocks when they are shown.
void DrawMapNetwork(TCanvas& Canvas, const TDocumentState& Doc, const TMapTransform& Transform, int PipeKind,
                    const TSchemaSettings& Settings);

class TMapPicture {
public:
    TMapPicture();
    ~TMapPicture();
    TMapPicture(const TMapPicture&) = delete;
    TMapPicture& operator=(const TMapPicture&) = delete;

    // The picture is cleared; the layer is drawn anew at the next paint.
    void SetSize(int Width, int Height);
    int Width() const { return m_bitmap.Width(); }
    int Height() const { return m_bitmap.Height(); }
    const QImage& Image() const { return m_bitmap.Image(); }

    // Off: the workings are drawn straight onto the picture every time.
    bool UseCache = true;
    // Doc may be null (no document: the field and the frame only).
    void PaintMap(const TDocumentState* Doc, const TMapGeometry& Geometry, const TMapViewInput& View,
                  int PipeKind, const TSchemaSettings& Settings);
    // How often the layer was drawn.
    int LayerBuilds() const { return m_layerBuilds; }

private:
    class TLayer;
    struct TLayerKey {
        const TDocumentState* Doc = nullptr;
        int Width = 0, Height = 0;
        double OriginX = 0, OriginY = 0, Scale = 0;
        int PipeKind = 0;
        std::uint64_t Content = 0;
        friend bool operator==(const TLayerKey&, const TLayerKey&) = default;
    };

    TBitmap m_bitmap;
    std::unique_ptr<TLayer> m_layer;
    TLayerKey m_layerKey;
    // The settings the layer was drawn with, all of them: a switch added
    // later cannot be left out of the key.
    TSchemaSettings m_layerSettings;
    bool m_layerValid = false;
    int m_layerBuilds = 0;
};

// A fingerprint of everything of the document that the network layer
// shows: the workings' end points and groups, the groups' visibility, the
// fire pipes while only they are shown, the text blocks while shown.
std::uint64_t MapContentStamp(const TDocumentState& Doc, int PipeKind, const TParams2D& Params);
