#include "model/canvas/PainterCanvas.h"
#include "model/printing/SheetBlocks.h"
#include "tests/support/PdfTools.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

bool DarkNear(const QImage& Image, int X, int Y)
{
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (Image.valid(X + dx, Y + dy) && qGray(Image.pixel(X + dx, Y + dy)) < 128)
                return true;
    return false;
}

} // namespace

// The passport block and the title block on an A4 PDF page at 254 dpi, 100
// pixels a cm, with no margins.
TEST(SheetBlocksPdf, TablesAndTextsReachThePaper)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(254);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        TPainterCanvas canvas(painter, 254);
        InitLegendSymbols();
        TPasport p;
        p.MineName.Lines = {QStringLiteral("Шахта Северная")};
        p.Shapka.T1[11 * 1 + 4] = QStringLiteral("Иванов");
        p.Shapka.T2[0] = QStringLiteral("Схема трубопровода");
        TLegendBlockInput in;
        in.Passport = &p;
        in.Symbols = &LegendSymbols;
        in.Diameters = {{150, 0x0000FF}};
        in.PxPerCmX = in.PxPerCmY = 100;
        in.ScreenPxPerCmX = in.ScreenPxPerCmY = 96 / 2.54;
        DrawLegendBlock(canvas, true, 0, in);
        DrawStamp(canvas, 2000, 0, TStampInput{&p.Shapka, 20, {2100, 2970}, 100, 100});
    }
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char* t : {"Шахта Северная", "СХЕМА", "Условные обозначения", "Пожарный кран", "150 мм",
                          "Должность", "Стадия", "Листов", "Иванов", "Схема трубопровода"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;

    const QString png = dir.filePath(QStringLiteral("sheet"));
    RunTool(QStringLiteral("pdftoppm"), {"-r", "254", "-png", "-singlefile", pdf, png});
    const QImage img(png + QStringLiteral(".png"));
    ASSERT_FALSE(img.isNull());
    // The stamp starts 1.5 cm in (20 - 18.5), its top at 20 cm.
    const int s = 150;
    struct Probe {
        int x, y;
    } lines[] = {
        {s + 170, 2025}, // table 1's second boundary
        {s + 655, 2075}, // table 1's right edge
        {s + 1000, 2150}, // table 2's middle line
        {s + 1350, 2350}, // table 3's vertical
        {s + 1540, 2275}, // table 4's vertical
        {s + 1845, 2300}, // the frame's right edge
        {s + 300, 2548}, // the frame's bottom
    };
    for (const Probe& p : lines)
        EXPECT_TRUE(DarkNear(img, p.x, p.y)) << p.x << "," << p.y;
    // Inside a cell there is nothing.
    EXPECT_FALSE(DarkNear(img, s + 1000, 2425));
}
