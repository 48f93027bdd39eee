// Renders every device symbol, the surface node, the fire-engine pictures
// at a few scales and a few turned text blocks into a PNG, to look at them.
//   glyphsheet OUT.png [MAGNIFY [SCALE...]]
#include "model/base/FileErrors.h"
#include "model/base/WholeFile.h"
#include "model/canvas/Canvas.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/symbols/DeviceGlyphs.h"
#include "model/symbols/FireEnginePicture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One row of device symbols: its label, its painter, and the flag handed to that painter, so the
// pump and the reducer each get a row for flag 1 and a row for flag 0.
struct TRow {
    const char* Name;
    TSymbolPainter Painter;
    int Flag;
};

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the caller chose a platform, so the sheet draws without a display; this has
    // to be set before the application is made.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: glyphsheet OUT.png [MAGNIFY [SCALE...]]\n");
        return 2;
    }
    // The default is 3. Text that is not a number reads as 0 and is raised to 1.
    const int magnify = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    const TRow rows[] = {
        {"hydrant", DrawHydrantSymbol, 0},      {"water curtain", DrawWaterCurtainSymbol, 0},
        {"fire unit", DrawFireUnitSymbol, 0},   {"tech needs", DrawTechNeedsSymbol, 0},
        {"gate", DrawGateSymbol, 0},            {"reducer flag 1", DrawReducerSymbol, 1},
        {"reducer flag 0", DrawReducerSymbol, 0}, {"pump flag 1", DrawPumpSymbol, 1},
        {"pump flag 0", DrawPumpSymbol, 0},     {"jet-break tank", DrawJetBreakTankSymbol, 0},
        {"vacuum pump", DrawVacuumPumpSymbol, 0}, {"well cluster", DrawSlitSymbol, 0},
        {"connection", DrawConnectionSymbol, 0}, {"numbered node", DrawNumberDevSymbol, 0},
    };
    std::vector<double> scales;
    // Scales come from the fourth argument on, and text that is not a number reads as 0. Only when
    // none are given does the default set of four apply.
    for (int i = 3; i < argc; ++i)
        scales.push_back(std::atof(argv[i]));
    if (scales.empty())
        scales = {0.5, 1, 2, 3};
    const int nScales = int(scales.size());
    const int labelW = 110, cellW = 60, rowH = 50;
    // Five rows past the symbols: one for the surface node, one for the fire engine, and the rest
    // for the turned text blocks.
    const int rowCount = int(std::size(rows)) + 5;
    // Two cells for each scale, and at least six for the fire-engine row. With the default four
    // scales this gives 110 + 60 × 8 = 590 wide and 50 × (14 + 5) + 20 = 970 high.
    QImage img(labelW + cellW * std::max(6, 2 * nScales), rowH * rowCount + 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        TImageCanvas c(img);
        c.Font.Color = clBlack;
        c.Brush.Style = bsClear;
        for (int si = 0; si < nScales; ++si) {
            c.TextOut(labelW + si * 2 * cellW + 4, 2, QStringLiteral("s=%1 off/on").arg(scales[si]));
        }
        int y = 20;
        for (const TRow& row : rows) {
            c.Brush.Style = bsClear;
            c.TextOut(4, y + rowH / 2 - 7, QString::fromLatin1(row.Name));
            for (int si = 0; si < nScales; ++si)
                for (int state = 0; state < 2; ++state) {
                    // Cell (scale × 2 + state). For example, scale index 1 with state on is cell
                    // 3, centred at 110 + 180 + 30 = 320.
                    const int cx = labelW + (si * 2 + state) * cellW + cellW / 2;
                    row.Painter(c, cx, y + rowH / 2, 1, state ? GlyphStateColor : GlyphNormalColor,
                                clBlack, row.Flag, scales[si]);
                }
            y += rowH;
        }
        c.Brush.Style = bsClear;
        c.TextOut(4, y + rowH / 2 - 7, QStringLiteral("surface node"));
        for (int si = 0; si < nScales; ++si)
            DrawSurfaceNodeSymbol(c, TPoint{labelW + si * 2 * cellW + cellW / 2, y + rowH / 2},
                                  scales[si]);
        y += rowH;
        c.Brush.Style = bsClear;
        c.TextOut(4, y + rowH / 2 - 7, QStringLiteral("fire engine"));
        // The two pictures are drawn as they are in cells 0 and 1, then through DrawPictureSymbol
        // at 1× in cell 2 and 2× in cell 4.
        TFireEnginePicture normal(false), selected(true);
        c.Draw(labelW + 10, y + 12, normal);
        c.Draw(labelW + cellW + 10, y + 12, selected);
        for (int si = 0; si < 2; ++si) {
            TFireEnginePicture p(si == 1);
            DrawPictureSymbol(c, TPoint{labelW + (2 + si * 2) * cellW + cellW / 2, y + rowH / 2}, p,
                              si == 0 ? 1.0 : 2.0);
        }
        y += rowH;
        // Text blocks at 0, 30 and 90 degrees, selected, with their handles.
        TMine mine;
        TTextBlock2DList blocks(&mine, true);
        const double angles[] = {0, 30, 90};
        for (int i = 0; i < 3; ++i) {
            auto* b = new TTextBlock2D(&blocks, TPoint{labelW + 20 + i * 130, y + 40},
                                       QStringLiteral("Насосная\r\nстанция №2"), &c);
            blocks.Add(b);
            b->Font().Name = QStringLiteral("Arial");
            b->Font().Color = clBlack;
            b->SetBackColor(0xE0FFFF);
            b->SetFrameColor(clBlue);
            b->SetTransparent(false);
            b->SetNoFrame(false);
            // Measured once the font, colours and frame are set, and before the turn.
            b->Measure(c);
            b->SetAngle(angles[i]);
        }
        blocks.DrawAll(c, TTextBlockPlacing{{}, 1}, false, false, true, TRect{});
    }
    // Nearest-pixel scaling, so each pixel becomes a sharp magnify × magnify square.
    const QImage out = img.scaled(img.width() * magnify, img.height() * magnify,
                                  Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The PNG is encoded in memory first, so a failed encoding ends with 1 before the output file
    // is written.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "PNG")) {
        std::fprintf(stderr, "glyphsheet: cannot encode the picture\n");
        return 1;
    }
    try {
        SaveWholeFile(QString::fromLocal8Bit(argv[1]), png);
    } catch (const EFileStreamError& e) {
        std::fprintf(stderr, "glyphsheet: %s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
