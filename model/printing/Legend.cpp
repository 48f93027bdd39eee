/*
 * Holds the printed legend's table of symbols and keeps each entry's Print flag in step with the
 * mine. InitLegendSymbols fills eleven entries in a fixed order that AutoDetectLegend's indices
 * rely on: crane methods 0 to 3, then gate, reducer, pump, tank, fire engine at 8, surface node at
 * 9 and pipe diameter colours at 10. The small painters adapt each symbol's drawing routine to the
 * common TLegendPainter signature. LegendFlags and SetLegendFlags copy the Print flags to and from
 * a TLegendFlags by index.
 */
#include "model/printing/Legend.h"

#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/symbols/DeviceGlyphs.h"

TLegendSymbols LegendSymbols;

namespace {

// The kind painters take the centre as two numbers and no picture.
template<TSymbolPainter Painter>
void KindPainter(TCanvas& Canvas, TPoint Point, int PenWidth, TGraphic*, TColor BrushColor, TColor PenColor,
                 int Flag, double Scale)
{
    Painter(Canvas, Point.X, Point.Y, PenWidth, BrushColor, PenColor, Flag, Scale);
}

void SurfacePainter(TCanvas& Canvas, TPoint Point, int, TGraphic*, TColor, TColor, int, double Scale)
{
    DrawSurfaceNodeSymbol(Canvas, Point, Scale);
}

void PicturePainter(TCanvas& Canvas, TPoint Point, int, TGraphic* Picture, TColor, TColor, int, double Scale)
{
    // Without a picture this entry draws nothing.
    if (Picture)
        DrawPictureSymbol(Canvas, Point, *Picture, Scale);
}

} // namespace

void InitLegendSymbols()
{
    // The diameter colours entry has no painter, so DrawProc must be checked for null before it is
    // called.
    LegendSymbols = {{
        {QStringLiteral("Пожарный кран"), true, KindPainter<DrawHydrantSymbol>},
        {QStringLiteral("Водяная завеса"), true, KindPainter<DrawWaterCurtainSymbol>},
        {QStringLiteral("УАП"), true, KindPainter<DrawFireUnitSymbol>},
        {QStringLiteral("Технологические нужды"), true, KindPainter<DrawTechNeedsSymbol>},
        {QStringLiteral("Задвижка"), true, KindPainter<DrawGateSymbol>},
        {QStringLiteral("Гидроредуктор"), true, KindPainter<DrawReducerSymbol>},
        {QStringLiteral("Насос"), true, KindPainter<DrawPumpSymbol>},
        {QStringLiteral("Бак разрыва струи"), true, KindPainter<DrawJetBreakTankSymbol>},
        {QStringLiteral("Пожарная машина"), true, PicturePainter},
        {QStringLiteral("Поверхностный узел"), true, SurfacePainter},
        {QStringLiteral("Цвета диаметров труб"), true, nullptr},
    }};
}

TLegendFlags LegendFlags(const TLegendSymbols& Table)
{
    TLegendFlags flags{};
    for (size_t i = 0; i < Table.size(); ++i)
        flags[i] = Table[i].Print;
    return flags;
}

void SetLegendFlags(TLegendSymbols& Table, const TLegendFlags& Flags)
{
    for (size_t i = 0; i < Table.size(); ++i)
        Table[i].Print = Flags[i];
}

void AutoDetectLegend(const TMine* Mine, const ILegendSchema* Schema, TLegendSymbols& Table)
{
    if (!Mine)
        return;
    // Entries 0 to 8 are cleared first. If the schema shows a pipe kind other than 0 they stay
    // cleared, because only the kind-0 device list is scanned.
    for (int i = 0; i <= leFireFighting; ++i)
        Table[size_t(i)].Print = false;
    if (!Schema || Schema->LegendPipeKind() == 0) {
        const TInfoDeviceList& devices = Mine->DeviceLists(0);
        for (int i = 0; i < devices.Count(); ++i) {
            const TDevice* device = devices[i];
            int entry = -1;
            switch (device->GetKind()) {
            case dkCrane: {
                const int method = static_cast<const TCrane*>(device)->Method();
                // Crane methods 0 to 3 select the first four entries. A larger method ticks
                // nothing, and so does a negative one, which the entry >= 0 check skips.
                if (method <= 3)
                    entry = method;
                break;
            }
            case dkGate:
                entry = 4;
                break;
            case dkReducer:
                entry = 5;
                break;
            case dkPump:
                entry = 6;
                break;
            case dkJetBreakTank:
                entry = 7;
                break;
            case dkFireMachine:
                entry = leFireFighting;
                break;
            case dkVacuumPump:
            case dkSlit:
            case dkConnection:
            case dkNumberDev:
                break;
            }
            if (entry >= 0)
                Table[size_t(entry)].Print = true;
        }
    }
    // Surface nodes and diameter colours are set whatever pipe kind the schema shows.
    Table[leSurfaceNode].Print = Mine->SurfaceUzels().Count() > 0;
    Table[leDiamColors].Print = true;
}
