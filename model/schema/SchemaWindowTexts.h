#pragma once
// What the schema window writes about the mine and the objects under the
// mouse: the mine summary, the info panel's texts, the status bar's texts.
// Dot leaders are measured on the canvas the text is shown with.
#include <QString>

class TBranch;
class TCanvas;
class TDevice;
class TMine;
class TMineObject;
class TUzel;

// "Шахта: "name"", an empty line, then the working, node, seam and
// fire-pipe device counts, each line 70 pixels wide and ended by CR LF.
QString MineSummaryText(TCanvas& Canvas, const TMine& Mine);

// Title, remark, end nodes ("не определен" when missing), length, angle.
QString BranchInfoText(TCanvas& Canvas, const TBranch& Working, int Width);
// Full: the surface flag and the incident count follow the coordinates;
// the short text indents the coordinates further.
QString UzelInfoText(TCanvas& Canvas, const TUzel& Node, int Width, bool Full, bool WithTitle);
QString DeviceInfoText(TCanvas& Canvas, const TDevice& Device, int Width);
// The info panel's text of a working (with its two nodes), a node or a
// device; empty for null or another kind of object.
QString ObjectInfoText(TCanvas& Canvas, const TMineObject* Object, bool WithTitle);

// Status panel 1.
QString ZoomPanelText(double Zoom);
// Status panel 0 while hovering: the device wins over the working, the
// working over the node; DefaultText without any of them.
QString HoverText(const QString& DefaultText, const TDevice* Device, const TBranch* Working,
                  const TUzel* Node);
// Status panel 2 for a paint-box point: centimetres and whole pixels of the
// plan from the schema's origin; empty for a point off the box or no zoom.
QString CoordinateText(double ScreenX, double ScreenY, double Zoom, double ScreenOffsetX,
                       double ScreenOffsetY, double SchemaOffsetX, double SchemaOffsetY, int PixelsPerCmX,
                       int PixelsPerCmY);
