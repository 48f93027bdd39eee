/*
 * Draws a fire engine from shapes laid out on a 38 by 23 grid, each coordinate scaled to the
 * requested size and rounded. It can record that drawing as metafile bytes, and it keeps two ready
 * pictures, normal and selected, read from the resources. FireMachineMetafile loads both on first
 * use. FreeFireMachineMetafiles drops them, so the next request reads them again. A missing
 * resource throws EMetafileError.
 */
#include "model/symbols/FireEnginePicture.h"

#include "model/base/Numbers.h"

#include <QFile>

#include <memory>

void DrawFireEngine(TCanvas& C, int Width, int Height, bool Selected)
{
    // A 76×46 target gives sx = sy = 2.
    const double sx = Width / 38.0, sy = Height / 23.0;
    auto X = [&](double x) { return RoundInt(x * sx); };
    auto Y = [&](double y) { return RoundInt(y * sy); };
    auto line = [&](double x1, double y1, double x2, double y2) {
        C.MoveTo(X(x1), Y(y1));
        C.LineTo(X(x2), Y(y2));
    };
    auto circle = [&](double cx, double cy, double r) {
        C.Ellipse(X(cx - r), Y(cy - r), X(cx + r), Y(cy + r));
    };

    // The selected engine takes the schema's colour of selected devices.
    const TColor body = Selected ? clLime : TColor(0x0000DC);
    const TColor glass = 0xFFE6C8;

    // Ladder on the roof.
    C.Pen = TPen{0x606060, 1, psSolid};
    C.Brush.Style = bsClear;
    line(3, 3, 23, 3);
    line(3, 5, 23, 5);
    // There are seven rungs, at x = 4, 7, …, 22.
    for (int x = 4; x <= 22; x += 3)
        line(x, 3, x, 5);

    // Body and cab.
    C.Pen = TPen{clBlack, 1, psSolid};
    C.Brush = TBrush{body, bsSolid};
    C.Rectangle(X(1), Y(6), X(24), Y(18));
    const TPoint cab[] = {{X(24), Y(8)}, {X(31), Y(8)}, {X(36), Y(13)}, {X(36), Y(18)}, {X(24), Y(18)}};
    C.Polygon(cab);
    C.Brush.Color = glass;
    const TPoint window[] = {{X(26), Y(10)}, {X(30), Y(10)}, {X(33), Y(13)}, {X(26), Y(13)}};
    C.Polygon(window);
    // Equipment doors and the hose reel.
    line(8, 7, 8, 17);
    line(16, 7, 16, 17);
    C.Brush.Color = clWhite;
    circle(12, 11.5, 2.5);
    // Beacon.
    C.Brush.Color = 0xFF5000;
    C.Rectangle(X(27), Y(6), X(29), Y(8));
    // Wheels.
    C.Brush.Color = 0x282828;
    // The wheels are drawn last, so they overlap the body's bottom edge: the body ends at 18, and
    // the wheels span 16 to 22.
    circle(8, 19, 3);
    circle(29, 19, 3);
    C.Brush.Color = 0xBEBEBE;
    circle(8, 19, 1);
    circle(29, 19, 1);
}

QByteArray FireEngineMetafileBytes(bool Selected)
{
    using namespace FireEngineFrame;
    TMetafileCanvas canvas(DeviceWidth, DeviceHeight, PixelsPerInch);
    canvas.Writer().SetFrame(TRect{0, 0, 993, 612}); // 9.94 x 6.13 mm
    DrawFireEngine(canvas, DeviceWidth, DeviceHeight, Selected);
    return canvas.Finish();
}

namespace {

// Index 0 holds the normal picture and index 1 the selected one.
std::unique_ptr<TMetafile> Pictures[2];

TMetafile ReadPicture(bool selected)
{
    const QString name = selected ? QStringLiteral("EMF2") : QStringLiteral("EMF1");
    QFile f(QStringLiteral(":/pictures/%1.emf").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        throw EMetafileError("the fire-engine picture is missing from the resources");
    TMetafile picture(f.readAll());
    picture.SetName(name);
    return picture;
}

} // namespace

void LoadFireMachineMetafiles()
{
    // Only missing pictures are read; if the second read throws, the first stays loaded.
    for (int i = 0; i < 2; ++i)
        if (!Pictures[i])
            Pictures[i] = std::make_unique<TMetafile>(ReadPicture(i == 1));
}

void FreeFireMachineMetafiles()
{
    for (auto& p : Pictures)
        p.reset();
}

const TMetafile& FireMachineMetafile(bool Selected)
{
    // Asking for either picture loads both when the one asked for is absent.
    if (!Pictures[Selected ? 1 : 0])
        LoadFireMachineMetafiles();
    return *Pictures[Selected ? 1 : 0];
}
