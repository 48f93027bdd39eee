#pragma once
// The blocks a printed schema sheet carries beside the schema: the passport
// block (heading, legend, signatures) down the left strip and the title
// block. Coordinates are device pixels from the sheet's origin.
#include "model/canvas/Canvas.h"
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"

#include <vector>

struct TLegendDiameter {
    int Diameter = 0;
    TColor Color = clBlack;
};

struct TLegendBlockInput {
    const TPasport* Passport = nullptr;
    const TLegendSymbols* Symbols = nullptr;
    // The document's diameter colours, in their order.
    std::vector<TLegendDiameter> Diameters;
    // The fire-engine picture; nothing is drawn for it when missing.
    TGraphic* Picture = nullptr;
    // Printer pixels per cm, and the screen's.
    double PxPerCmX = 1, PxPerCmY = 1;
    double ScreenPxPerCmX = 1, ScreenPxPerCmY = 1;
    // Height of the white strip below the start, from the last measure.
    double LegendHeightCm = 0;
    // The sheet's printable band on the canvas, printer pixels from its top:
    // lines and legend rows wholly outside it are not drawn, since whitened
    // in the margins their texts would still be in the file (SheetTop -1:
    // all are). One crossing the band's edge is drawn in part on each sheet.
    int SheetTop = -1;
    int SheetHeight = 0;
};

// Writes Text with its top-left at (X, Y), then moves Y down by Step when it
// is not -1, else by the text's height times Factor when Factor > -1, else
// by the text's height.
void DrawTextLine(TCanvas& Canvas, int& Y, const QString& Text, double Factor, int Step, int X);

// The passport block; returns its height in printer pixels. On the screen
// (OnPrinter false) text heights are scaled to printer pixels, so the result
// measures the printed block.
int DrawLegendBlock(TCanvas& Canvas, bool OnPrinter, int YOffset, const TLegendBlockInput& Input);
// The block's height in cm, measured on a screen canvas.
double MeasureLegend(TCanvas& ScreenCanvas, const TLegendBlockInput& Input);
// The block's height in cm, measured with the fonts of a printer of that
// resolution, as the sheets draw it.
double MeasureLegendForPrinter(const TLegendBlockInput& Input, int PrinterDpi);

struct TStampInput {
    const TShapka* Shapka = nullptr;
    // The printed content's width; the block ends at its right edge.
    double ContentWidthCm = 0;
    // The whole sheet in device pixels.
    TSize Sheet;
    double PxPerCmX = 1, PxPerCmY = 1;
    // The sheet's printable area: a cell wholly outside it gets no text,
    // which would be whitened with the margins but stay in the file. Empty:
    // every cell gets its text.
    TRect Printable{};
};

inline constexpr double StampWidthCm = 18.5;
// The width the passport block's lines take, from 1.5 cm into the 12 cm
// strip to 0.5 cm before its right edge.
inline constexpr double LegendStripTextCm = 10;
inline constexpr double StampHeightCm = 5.5;

// The title block with its top at Top, moved across by XOffset. Nothing is
// drawn when it lies wholly outside the sheet; one crossing the sheet's edge
// is drawn in part.
void DrawStamp(TCanvas& Canvas, int Top, int XOffset, const TStampInput& Input);
