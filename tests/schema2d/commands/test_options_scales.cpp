// The scale page of "Настройки" on the committed sample: every limit,
// changed and confirmed, reaches the screen, the picking, the export and the
// print at once, and each of them alike as a window opened afresh with those
// settings shows them.
#include "tests/schema2d/commands/OptionsCommandSupport.h"
#include "tests/schema2d/window/Schema2DFixture.h"

#include "model/printing/Pasport.h"
#include "model/printing/SchemaPrintJob.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/schema/OptionsSession.h"
#include "model/schema/SchemaHitTest.h"
#include "model/schema/SchemaImageExport.h"
#include "model/schema/SchemaPrintSource.h"
#include "model/settings/Colors2D.h"
#include "schema2d/commands/SchemaPrinting.h"
#include "schema2d/dialogs/Options2DForm.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPushButton>

#include <vector>

namespace {

// What each road shows of the schema at one moment.
struct TRoads {
    QImage Screen;
    // Every fourth pixel of the visible area: what a click there takes.
    std::vector<TSchemaHit> Picks;
    QImage Export;
    QImage Print;
};

bool SameHit(const TSchemaHit& a, const TSchemaHit& b)
{
    return a.TextBlock == b.TextBlock && a.Device == b.Device && a.Branch == b.Branch && a.Node == b.Node &&
           a.PipePart == b.PipePart && a.DeviceOfLabel == b.DeviceOfLabel && a.NodeLabel == b.NodeLabel &&
           a.BranchLabel == b.BranchLabel && a.ResultLabel == b.ResultLabel && a.PartLabel == b.PartLabel;
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// One limit of the page: the zoom it shows at and how the page is edited.
struct TLimitCase {
    const char* What;
    const char* Zoom;
    std::function<void(TOptionsForm&)> Edit;
};

class OptionsScales : public TSchema2DFixture {
protected:
    void SetUp() override
    {
        TSchema2DFixture::SetUp();
        m_savedColors = Colors2D;
        Colors2D = &colours;
        // Node numbers and working numbers: the font limits move them.
        params.Params.VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
        const QString path = dir.filePath(QStringLiteral("demo.tnv"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv"), path));
        frame->OpenFiles({path});
        QApplication::processEvents();
        services.Messages = &messages;
    }
    void TearDown() override
    {
        TSchema2DFixture::TearDown();
        Colors2D = m_savedColors;
    }

    // The window shown at the zoom, scrolled to the middle, the editor on.
    void Show(const char* zoom)
    {
        F7();
        Form().resize(1000, 760);
        QApplication::processEvents();
        Type(QString::fromLatin1(zoom));
        const TSchemaView& v = Form().View();
        Form().ScrollTo((v.HBar().Max - v.HBar().Page) / 2, (v.VBar().Max - v.VBar().Page) / 2);
        Form().ActEditor()->setChecked(true);
        QApplication::processEvents();
        Form().ShemaBox()->repaint();
    }
    // The same window again, as the next opening in the run shows it.
    void Reopen()
    {
        const int x = Form().View().ScrollX(), y = Form().View().ScrollY();
        CloseForm();
        F7();
        Form().resize(1000, 760);
        QApplication::processEvents();
        Form().ScrollTo(x, y);
        Form().ActEditor()->setChecked(true);
        QApplication::processEvents();
    }

    // Picks first, with no paint between the change and them; then the
    // screen, the export and the print, each through the window's own road.
    TRoads Take()
    {
        TRoads r;
        const TRect visible = VisibleArea();
        for (int y = 2; y < visible.Bottom; y += 4)
            for (int x = 2; x < visible.Right; x += 4) {
                TSchemaHit hit;
                Form().FindObjectAt(QPoint(x, y), false, hit);
                r.Picks.push_back(hit);
            }
        r.Screen = Form().ShemaBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);

        TImageExportChoice choice;
        choice.Kind = ikBitmap;
        choice.Whole = false;
        choice.BitsPerPixel = 24;
        const TSchemaView& v = Form().View();
        const TSize size = ExportImageSize(visible, visible, choice, v.LeadMargin(), v.TrailMargin());
        const QString file = dir.filePath(QStringLiteral("scales.bmp"));
        ExportSchemaImage(PrintSourceOf(Form().Paint(), {}), choice, size, file);
        r.Export = QImage(file).convertToFormat(QImage::Format_RGB32);

        const TSchemaPrintLayout layout = VisiblePartLayout(passport);
        TImageSheetPrinter printer(layout.Printer.PhysicalWidth, layout.Printer.PhysicalHeight);
        const TSchemaPrintSource source = SchemaPrintSource(Form());
        PrintSchema(printer, source, layout, LegendInputFor(Form().View().Document()->Mine(), layout));
        if (!printer.Pages.empty())
            r.Print = printer.Pages.front().convertToFormat(QImage::Format_RGB32);
        return r;
    }


    TColors2D colours;
    TOptionsServices services;
    TPasport passport;

private:
    TColors2D* m_savedColors = nullptr;
};

void Limit(TLimitEdit* edit, const char* percent)
{
    edit->setText(QString::fromLatin1(percent));
}

void UpperThickness(TOptionsForm& form, double factor)
{
    form.MaxLimList()->setCurrentIndex(ScaleStepIndex(factor));
}

TEST_F(OptionsScales, EveryLimitReachesEveryRoadAtOnce)
{
    const TLimitCase cases[] = {
        {"lower thickness 50 %", "50", [](TOptionsForm& f) { Limit(f.MinLimEdit(), "50"); }},
        {"upper thickness 300 %", "200", [](TOptionsForm& f) { UpperThickness(f, 3); }},
        {"lower font 50 %", "50", [](TOptionsForm& f) { Limit(f.MinFontEdit(), "50"); }},
        {"upper font 300 %", "200", [](TOptionsForm& f) { Limit(f.MaxFontEdit(), "300"); }},
    };
    const TParams2D start = params.Params;
    for (const TLimitCase& c : cases) {
        SCOPED_TRACE(c.What);
        params.Params = start;
        Show(c.Zoom);
        const TRoads before = Take();
        RunOptionsConfirmed(Form(), services, c.Edit);
        ASSERT_TRUE(messages.Asked.isEmpty());
        const TRoads now = Take();
        EXPECT_GT(DifferentPixels(before.Screen, now.Screen), 100) << "the screen stays";
        Reopen();
        const TRoads fresh = Take();
        EXPECT_EQ(DifferentPixels(now.Screen, fresh.Screen), 0) << "screen";
        EXPECT_EQ(DifferentPixels(now.Export, fresh.Export), 0) << "export";
        EXPECT_EQ(DifferentPixels(now.Print, fresh.Print), 0) << "print";
        ASSERT_EQ(now.Picks.size(), fresh.Picks.size());
        int moved = 0;
        for (size_t i = 0; i < now.Picks.size(); ++i)
            moved += !SameHit(now.Picks[i], fresh.Picks[i]);
        EXPECT_EQ(moved, 0) << "pick points";
        CloseForm();
    }
}

} // namespace
