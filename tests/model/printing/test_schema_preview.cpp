/*
 * Tests how PaintSchemaPreview paints an A4 sheet layout into a QImage. At 254 dpi, 2100 × 2970
 * printer pixels make 21 × 29.7 cm, drawn at 10 preview px per cm. Each area mode changes which
 * working colours appear, while a blank preview fills every pixel with the face colour.
 */
#include "model/printing/SchemaPreview.h"

#include "model/printing/Pasport.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/settings/Colors2D.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Counts the pixels exactly equal to Colour, with no tolerance.
int Count(const QImage& Image, const QColor& Colour)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += Image.pixelColor(x, y) == Colour;
    return n;
}

} // namespace

// One A4 sheet at 10 preview pixels a cm; two workings, one selected.
TEST(SchemaPreview, WorkingsByAreaModeAndBlankFace)
{
    TParams2D params;
    TPasport passport;
    TSchemaPrintLayout l;
    l.Params = params;
    l.Passport = &passport;
    l.ScreenPxPerCmX = l.ScreenPxPerCmY = 40;
    TPrinterMetrics m;
    m.LogPixelsX = m.LogPixelsY = 254;
    m.PhysicalWidth = 2100;
    m.PhysicalHeight = 2970;
    ASSERT_TRUE(l.ReadPrinterMetrics(m));
    l.Whole = TSchemaExtents::Sized(400, 400, 0, 0, 0, 0);
    l.Selection = TSchemaExtents::Sized(400, 400, 0, 0, 0, 0);
    l.Visible = TSchemaExtents::Sized(400, 400, 0, 0, 0, 0);
    l.SetPrintScale(1);
    const std::vector<TPreviewSegment> segments{{0, 0, 400, 0, false}, {0, 200, 400, 200, true}};
    struct Case {
        int mode;
        bool black, magenta;
    } cases[] = {{amWhole, true, true}, {amSelected, false, true}, {amVisible, false, false}};
    for (const Case& c : cases) {
        l.SetAreaMode(c.mode);
        QImage image(240, 320, QImage::Format_RGB32);
        TSchemaPreviewInput in;
        in.Layout = &l;
        in.PxPerCm = 10;
        in.Origin = {10, 10};
        in.Workings = &segments;
        PaintSchemaPreview(image, in);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(Count(image, Qt::black) > 0, c.black);
        EXPECT_EQ(Count(image, Qt::magenta) > 0, c.magenta);
        EXPECT_GT(Count(image, Qt::blue), 0);
        EXPECT_EQ(image.pixelColor(60, 200), QColor(0, 255, 255)) << "the selected sheet in the fill colour";
        // The Blank run reuses the same image, so a full count of the face colour proves that
        // every earlier pixel was overwritten.
        in.Blank = true;
        in.Face = QColor(1, 2, 3);
        PaintSchemaPreview(image, in);
        EXPECT_EQ(Count(image, QColor(1, 2, 3)), image.width() * image.height());
    }
}
