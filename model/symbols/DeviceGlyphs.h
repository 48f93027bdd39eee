#pragma once
// The small symbols of the device kinds in front of list and grid rows and
// in the printed legend. Every size is a multiple of the scale s. The kind
// painters share one signature: centre (X, Y), pen width, brush and pen
// colour, a direction flag and the scale; the painters of fixed colours
// ignore the colours given. Each sets the brush style to solid while it
// draws and leaves it clear.
#include "model/canvas/Canvas.h"
#include "model/mine/DeviceKind.h"

class TDevice;

// Fill of a switched-off pump or reducer, a closed gate, a crane with its
// consumption on; the fill otherwise.
inline constexpr TColor GlyphStateColor = 0xFF5000;
inline constexpr TColor GlyphNormalColor = 0x0000FF;

using TSymbolPainter = void (*)(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                                TColor PenColor, int Flag, double Scale);

// Cranes by consumption method 0 to 3.
void DrawHydrantSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                       TColor PenColor, int Flag, double Scale);
void DrawWaterCurtainSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                            TColor PenColor, int Flag, double Scale);
void DrawFireUnitSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                        TColor PenColor, int Flag, double Scale);
void DrawTechNeedsSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                         TColor PenColor, int Flag, double Scale);
void DrawGateSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                    TColor PenColor, int Flag, double Scale);
// Flag set: the bar on the right and the triangle pointing at it.
void DrawReducerSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                       TColor PenColor, int Flag, double Scale);
// Flag set: the arrow points left. The brush colour is not used.
void DrawPumpSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                    TColor PenColor, int Flag, double Scale);
// Black outline at half the pen width, the lower half filled blue.
void DrawJetBreakTankSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                            TColor PenColor, int Flag, double Scale);
void DrawVacuumPumpSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                          TColor PenColor, int Flag, double Scale);
// Degassing-well cluster: three rays up from a foot below the centre.
void DrawSlitSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                    TColor PenColor, int Flag, double Scale);
void DrawConnectionSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                          TColor PenColor, int Flag, double Scale);
void DrawNumberDevSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                         TColor PenColor, int Flag, double Scale);

// The legend's surface node: a white circle with its upper-left half black.
void DrawSurfaceNodeSymbol(TCanvas& Canvas, TPoint Point, double Scale);
// The picture made Round(20 s) wide, its proportions kept (the graphic keeps
// the new size), and drawn centred at Point. A picture without width, or
// one that would shrink to nothing, draws nothing and keeps its size.
void DrawPictureSymbol(TCanvas& Canvas, TPoint Point, TGraphic& Graphic, double Scale);

// The symbol of a device kind for the crane's consumption method and the
// state flag (a pump or reducer switched off, a gate closed, a crane with
// consumption on). Fire engines and cranes of other methods draw nothing.
void DrawDeviceGlyph(TDeviceKind Kind, int CraneMethod, bool State, TCanvas& Canvas, TPoint Point,
                     double Scale, TColor PenColor, int PenWidth);
// The same by a stored kind code (KindOfDeviceCode); unknown codes draw
// nothing.
void DrawDeviceGlyph(int Code, int CraneMethod, bool State, TCanvas& Canvas, TPoint Point,
                     double Scale, TColor PenColor, int PenWidth);

// The same for a device: its kind, crane method and state flag.
void DrawDeviceGlyph(const TDevice& Device, TCanvas& Canvas, TPoint Point, double Scale,
                     TColor PenColor, int PenWidth);

// The same over a coloured pipe: ringed first in the colour that contrasts
// with the pen, so that a symbol filled in the pipe's own colour keeps its
// shape.
void DrawDeviceGlyphOnPipe(const TDevice& Device, TCanvas& Canvas, TPoint Point, double Scale,
                           TColor PenColor, int PenWidth);
