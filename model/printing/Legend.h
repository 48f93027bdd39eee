#pragma once
// The printed legend's entries: which symbols a schema sheet explains, and
// whether each is printed. One table lives for the whole run.
#include "model/canvas/Canvas.h"
#include "model/printing/Pasport.h"

#include <QString>

#include <array>

class TMine;

// Centre, pen width, the picture (fire engine only), brush and pen colour,
// a flag and the scale.
using TLegendPainter = void (*)(TCanvas& Canvas, TPoint Point, int PenWidth, TGraphic* Picture,
                                TColor BrushColor, TColor PenColor, int Flag, double Scale);

struct TSymbol {
    QString Name;
    bool Print = true;
    TLegendPainter DrawProc = nullptr;
};

using TLegendSymbols = std::array<TSymbol, LegendEntryCount>;

enum : int {
    leFireFighting = 8,
    leSurfaceNode = 9,
    leDiamColors = 10,
};

extern TLegendSymbols LegendSymbols;
// Fills the table, every entry printed.
void InitLegendSymbols();

TLegendFlags LegendFlags(const TLegendSymbols& Table);
void SetLegendFlags(TLegendSymbols& Table, const TLegendFlags& Flags);

// The pipe kind the 2D schema shows; the schema window answers it.
class ILegendSchema {
public:
    virtual ~ILegendSchema() = default;
    virtual int LegendPipeKind() const = 0;
};

// Ticks the entries the mine needs. Without a mine the table is left as it
// is; without a schema the fire-fighting pipe counts as shown.
void AutoDetectLegend(const TMine* Mine, const ILegendSchema* Schema, TLegendSymbols& Table);

// A schema known only by its pipe kind.
struct TLegendPipeKind : ILegendSchema {
    int Kind = 0;
    int LegendPipeKind() const override { return Kind; }
};
