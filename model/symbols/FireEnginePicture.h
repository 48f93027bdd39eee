#pragma once
// The two pictures of a fire engine, normal ("EMF1") and selected ("EMF2"):
// metafiles of our own with a frame of 9.94 x 6.13 mm (38 x 23 pixels at
// 96 dpi). The drawing below makes them (tools/mkfireengine writes the
// resources); the schema plays the resources, loaded at start.
#include "model/canvas/Canvas.h"
#include "model/canvas/Metafile.h"

#include <QByteArray>

namespace FireEngineFrame {
// The records' units: ten to a screen pixel, so that the picture stays
// fine when the schema is zoomed in.
inline constexpr int PixelsPerInch = 960;
inline constexpr int DeviceWidth = 376;
inline constexpr int DeviceHeight = 232;
} // namespace FireEngineFrame

// The fire engine drawn into (0, 0, Width, Height) of the canvas, laid out
// on a grid of 38 x 23.
void DrawFireEngine(TCanvas& Canvas, int Width, int Height, bool Selected);

// The picture's file as the generator writes it.
QByteArray FireEngineMetafileBytes(bool Selected);

// Reads both pictures from the resources "EMF1" and "EMF2" (again after
// FreeFireMachineMetafiles); throws EMetafileError for a damaged one.
void LoadFireMachineMetafiles();
void FreeFireMachineMetafiles();
// The loaded picture, loaded first when it is not; its Width and Height
// are W1 and H1 of the schema.
const TMetafile& FireMachineMetafile(bool Selected);

// A picture of its own (it may be resized) from the loaded one.
class TFireEnginePicture : public TMetafile {
public:
    explicit TFireEnginePicture(bool Selected = false)
        : TMetafile(FireMachineMetafile(Selected)), m_selected(Selected)
    {
    }
    bool Selected() const { return m_selected; }

private:
    bool m_selected = false;
};
