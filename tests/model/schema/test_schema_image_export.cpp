/*
 * Checks schema image export: scale text parsing, the size and estimate strings, choosing a kind
 * from a file name, and the image size for the visible or whole area. Two fixtures build a small
 * mine and a scattered one. Bitmap, JPEG and metafile exports are compared pixel for pixel or byte
 * for byte against the same picture painted at once with PaintToCanvas. Banded painting through
 * PaintExportBands is checked for row order, seams and failures on either side. Every export,
 * whether it succeeds or fails, must leave the view's zoom, scroll, viewport and screen picture as
 * they were, and a failed one must leave any old file untouched.
 */
#include "model/schema/SchemaImageExport.h"

#include "model/base/Numbers.h"
#include "model/canvas/BitmapFile.h"

#include "model/canvas/Metafile.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaView.h"
#include "model/symbols/FireEnginePicture.h"
#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/model/support/ModelFileSupport.h"
#include "tests/support/SampleMine.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

TEST(SchemaImageExport, ScaleTextsAndKinds)
{
    // Each text with the scale it should parse to; -1 marks a rejected text. Spaces and the
    // percent sign are optional, "12.6" is expected as 0.13, and zero, empty, non-numeric and
    // "0.4" texts are all rejected.
    const struct {
        const char* Text;
        double Scale;
    } scales[] = {{"100%", 1}, {" 50 % ", 0.5}, {"150", 1.5}, {"12.6", 0.13}, {"0", -1},  {"0%", -1},
                  {"", -1},    {"%", -1},       {"abc", -1},  {"0.4", -1},    {"600%", 6}};
    for (const auto& c : scales)
        EXPECT_DOUBLE_EQ(ParseExportScale(QString::fromUtf8(c.Text)), c.Scale) << c.Text;

    // The size text appears only when the flag is true; otherwise it is a dash.
    EXPECT_EQ(ExportSizeText(1234, true), QStringLiteral("1234 пикс"));
    EXPECT_EQ(ExportSizeText(1234, false), QStringLiteral("-"));
    // The expected estimates match width × height × bits / 8 bytes: 1000·1000·8/8 = 1 000 000 /
    // 1024 = 976.6 Kb; 1024·1024·8/8 = 1 048 576 bytes is still written as 1024.0 Kb;
    // 2000·1000·24/8 = 6 000 000 / 1 048 576 = 5.7 Mb.
    EXPECT_EQ(ExportEstimateText(1000, 1000, 8), QStringLiteral("976.6 Kb"));
    EXPECT_EQ(ExportEstimateText(1024, 1024, 8), QStringLiteral("1024.0 Kb"));
    EXPECT_EQ(ExportEstimateText(2000, 1000, 24), QStringLiteral("5.7 Mb"));
    {
        // The default locale is saved and put back, so the Russian decimal comma checked here does
        // not reach later tests.
        const QLocale keep;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        EXPECT_EQ(ExportEstimateText(1000, 1000, 8), QStringLiteral("976,6 Kb"));
        QLocale::setDefault(keep);
    }

    // Only .bmp, .jpg and .emf are known, in any letter case; .jpeg, .png and a bare "bmp" are
    // refused, and for those the kind is not checked.
    const struct {
        const char* Name;
        bool Known;
        TImageKind Kind;
    } kinds[] = {{"a.bmp", true, ikBitmap},   {"a.BMP", true, ikBitmap},   {"b.Jpg", true, ikJpeg},
                 {"c.emf", true, ikMetafile}, {"d.jpeg", false, ikBitmap}, {"e.png", false, ikBitmap},
                 {"bmp", false, ikBitmap}};
    for (const auto& c : kinds) {
        // Given a value first, so the variable is defined even when the call reports an unknown
        // name.
        TImageKind kind = ikBitmap;
        EXPECT_EQ(ImageKindOfFile(QString::fromUtf8(c.Name), kind), c.Known) << c.Name;
        if (c.Known)
            EXPECT_EQ(kind, c.Kind) << c.Name;
    }
}

TEST(SchemaImageExport, ImageSizeByArea)
{
    // The 40 and 50 passed below are taken in the same positions as the view's lead and trail
    // margins elsewhere.
    const TRect visible{0, 0, 400, 300}, whole{0, 0, 1000, 600};
    // Worked: the whole schema at scale 1 is 1000 + 40 + 50 by 600 + 40 + 50. At 0.5 only the
    // schema halves, to 500 by 300, and the 90 of margins are added unscaled. The visible 400 by
    // 300 at scale 2 is 800 by 600 with no margins. The metafile with Whole false still gets the
    // whole size.
    const struct {
        TImageKind Kind;
        bool Whole;
        double Scale;
        TSize Size;
    } cases[] = {
        {ikBitmap, true, 1, {1000 + 90, 600 + 90}},
        {ikBitmap, true, 0.5, {500 + 90, 300 + 90}}, // the margins stay
        {ikBitmap, false, 2, {800, 600}},
        {ikJpeg, false, 0.25, {100, 75}},
        {ikMetafile, false, 1, {1090, 690}}, // always the whole schema
    };
    for (const auto& c : cases) {
        TImageExportChoice choice;
        choice.Kind = c.Kind;
        choice.Whole = c.Whole;
        choice.Scale = c.Scale;
        EXPECT_EQ(ExportImageSize(visible, whole, choice, 40, 50), c.Size)
            << int(c.Kind) << c.Whole << c.Scale;
    }
}

// Three nodes joined by two branches in a 400 by 300 window at zoom 1.25, previous zoom 0.8,
// scrolled to 30, 20. An export that changed the view without putting it back fails
// ExpectViewKept.
struct SchemaExportRun : ::testing::Test {
    TDocumentState doc;
    TSchemaView view;
    TSchemaPaint paint;
    TSettingsParams params{view.Settings};
    TColors2D& colours = view.Settings.Colors;
    QTemporaryDir dir;

    SchemaExportRun()
    {
        // A grey background, distinct from the white that Direct and the expected empty images
        // start from.
        colours.Background.Color = 0xE0E0E0;
        paint.View = &view;
        AddUzelAt(doc, 1, 0, 0);
        AddUzelAt(doc, 2, 600, 0);
        AddUzelAt(doc, 3, 600, 300);
        AddBranch(doc, 1, 1, 2);
        AddBranch(doc, 2, 2, 3);
        view.ClientWidth = 400;
        view.ClientHeight = 300;
        view.SetDocument(&doc);
        // Two zoom steps, so that PrevZoom is 0.8 and Zoom is 1.25; ExpectViewKept checks both
        // values.
        view.SetZoom(0.8);
        view.SetZoom(1.25);
        // Extents and scroll bars are brought up to date before the scroll position is set.
        view.RecalcExtents();
        view.UpdateScrollBars();
        view.SetScrollX(30);
        view.SetScrollY(20);
        paint.SetBufferSizes(400, 300, 400, 20, 20, 300);
    }
    QString File(const char* Name) const { return dir.filePath(QString::fromUtf8(Name)); }
    // The window's screen picture, painted anew.
    QImage Screen()
    {
        // The whole window is marked dirty so Repaint redraws every pixel. The copy separates the
        // result from the back buffer, which later paints overwrite.
        paint.DirtyRect = FloatRect(0, 0, 400, 300);
        paint.Repaint();
        return paint.BackBuffer.Image().copy();
    }
    void ExpectViewKept()
    {
        EXPECT_DOUBLE_EQ(view.Zoom(), 1.25);
        EXPECT_DOUBLE_EQ(view.PrevZoom(), 0.8);
        EXPECT_EQ(view.ScrollX(), 30);
        EXPECT_EQ(view.ScrollY(), 20);
    }
    // What the export entry paints at a zoom and scroll origin.
    QImage Direct(double Zoom, int SX, int SY, TSize Size)
    {
        // This moves the view itself, so callers must restore the zoom and scroll before checking
        // the view again.
        view.SetZoom(Zoom);
        view.SetScrollX(SX);
        view.SetScrollY(SY);
        QImage image(Size.cx, Size.cy, QImage::Format_RGB32);
        // Starts from white, the paper the exported images are compared against.
        image.fill(Qt::white);
        {
            // The canvas sits in its own block and End is called before the image is returned, so
            // all painting is in the image.
            TImageCanvas canvas(image);
            paint.PaintToCanvas(canvas, TFloatRect{0, 0, double(Size.cx), double(Size.cy)});
            canvas.End();
        }
        return image;
    }
};

TEST_F(SchemaExportRun, FilesShowTheChosenPartAndTheViewIsKept)
{
    // Each case gives the zoom and scroll origin the export should paint at. Case two, the visible
    // part at scale 2, uses the view's 1.25 × 2 = 2.5 and its scroll 30, 20 × 2 = 60, 40 in an 800
    // by 600 image. The whole-schema cases use the scale itself from origin 0, 0.
    const struct {
        bool Whole;
        double Scale;
        TSize Size;
        double DirectZoom;
        int SX, SY;
    } cases[] = {{true, 1, {700, 400}, 1, 0, 0},
                 {false, 2, {800, 600}, 2.5, 60, 40},
                 // Large enough for an image on huge pages.
                 {true, 3, {2200, 2000}, 3, 0, 0}};
    for (const auto& c : cases) {
        TImageExportChoice choice;
        choice.Whole = c.Whole;
        choice.Scale = c.Scale;
        // At 24 bits the bitmap holds the RGB32 pixels exactly, so it can be compared with Direct
        // as equal images.
        choice.BitsPerPixel = 24;
        ExportSchemaImage(paint, choice, c.Size, File("out.bmp"));
        ExpectViewKept();
        QImageReader reader(File("out.bmp"));
        const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
        const QImage direct = Direct(c.DirectZoom, c.SX, c.SY, c.Size);
        // Direct runs after the export and the view check, because it changes the view.
        EXPECT_TRUE(written == direct) << c.Whole;
        // Not just the background: the workings are in the picture.
        QSet<QRgb> colours;
        // Every third pixel in each direction is sampled; more than two colours means something
        // besides the paper and background was drawn.
        for (int y = 0; y < direct.height(); y += 3)
            for (int x = 0; x < direct.width(); x += 3)
                colours.insert(direct.pixel(x, y));
        EXPECT_GT(colours.size(), 2) << c.Whole;
        // Restores the fixture's view, PrevZoom included, after Direct changed it and before the
        // JPEG export of the same case.
        view.SetZoom(0.8);
        view.SetZoom(1.25);
        view.SetScrollX(30);
        view.SetScrollY(20);

        choice.Kind = ikJpeg;
        ExportSchemaImage(paint, choice, c.Size, File("out.jpg"));
        ExpectViewKept();
        // JPEG is lossy, so only its stored dimensions are compared.
        EXPECT_EQ(QImageReader(File("out.jpg")).size(), QSize(c.Size.cx, c.Size.cy));
    }
}

// Each band painted is told in order, for bitmaps and JPEG alike, and the
// picture is the one painted whole.
TEST_F(SchemaExportRun, EveryBandPaintedIsTold)
{
    for (const TImageKind kind : {ikBitmap, ikJpeg}) {
        TImageExportChoice choice;
        choice.Kind = kind;
        choice.BitsPerPixel = 24;
        std::vector<std::pair<int, int>> told;
        // Records every progress call in the order it arrives.
        choice.BandPainted = [&](int done, int total) { told.emplace_back(done, total); };
        const QString file = File(kind == ikJpeg ? "bands.jpg" : "bands.bmp");
        ExportSchemaImage(paint, choice, {700, 400}, file, 96);
        ExpectViewKept();
        // 400 rows in bands of 96.
        EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}})) << kind;
        EXPECT_EQ(QImageReader(file).size(), QSize(700, 400));
    }
}

TEST_F(SchemaExportRun, MetafilePlaysBackToTheExportedPicture)
{
    // A fire engine (a picture inside the picture), one of them selected,
    // and a turned text block.
    for (int i = 0; i < 2; ++i) {
        // Both fixture branches get a present fire pipe with an engine halfway along. Only the
        // second engine is selected, so both looks are in the picture.
        auto* b = static_cast<TBranch*>(doc.Mine().Branches()[i]);
        static_cast<TWaterPipe*>(b->Pipes()[0])->SetPresent(true);
        auto* engine = new TFireMachine(b, b->Pipes()[0]);
        engine->SetPosition(0.5);
        engine->SetSelected(i == 1);
    }
    auto* block =
        new TTextBlock2D(&doc.Mine().TextBlocks(), {200, 150}, QStringLiteral("Насосная\r\nстанция"));
    block->SetAngle(30);
    doc.Mine().TextBlocks().Add(block);
    // The extents are recalculated so the view takes in the new text block.
    view.RecalcExtents();
    TImageExportChoice choice;
    choice.Kind = ikMetafile;
    choice.Whole = false; // ignored: a metafile is always the whole schema
    choice.Scale = 1;
    const TSize size{700, 400};
    ExportSchemaImage(paint, choice, size, File("out.emf"));
    ExpectViewKept();
    QFile f(File("out.emf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const TMetafile picture(bytes);
    // The header's byte and record counts must agree with the file as written and as parsed.
    EXPECT_EQ(picture.Header().Bytes, std::uint32_t(bytes.size()));
    EXPECT_EQ(picture.Header().Records, std::uint32_t(picture.Records().size()));
    // The device size stored in the metafile is the requested image size.
    EXPECT_EQ(picture.DeviceSize(), size);

    QImage played(size.cx, size.cy, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        TImageCanvas canvas(played);
        picture.Play(canvas, TRect{0, 0, size.cx, size.cy});
        canvas.End();
    }
    // Played onto white at its own size, the metafile must equal a direct paint at zoom 1 from
    // origin 0, 0.
    EXPECT_TRUE(played == Direct(1, 0, 0, size));

    // For people to look at: the played export and both fire engines large.
    const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
    // Without the variable the test ends here; the files below are only for people to look at.
    if (folder.isEmpty())
        return;
    played.save(QDir(folder).filePath(QStringLiteral("export_emf_played.png")));
    // Two engines, each stretched to 8 times 38 by 23 pixels, with 10-pixel margins and gap: 2·304
    // + 30 = 638 by 184 + 20 = 204.
    QImage engines(2 * 38 * 8 + 30, 23 * 8 + 20, QImage::Format_RGB32);
    engines.fill(Qt::white);
    {
        TImageCanvas canvas(engines);
        for (int i = 0; i < 2; ++i)
            canvas.StretchDraw(
                TRect{10 + i * (38 * 8 + 10), 10, 10 + i * (38 * 8 + 10) + 38 * 8, 10 + 23 * 8},
                FireMachineMetafile(i == 1));
        canvas.End();
    }
    engines.save(QDir(folder).filePath(QStringLiteral("fire_engines.png")));
}

// Without a document the paint draws nothing; the image is still paper,
// never the memory's old contents.
TEST(SchemaImageExport, NothingToDrawGivesAWhiteImage)
{
    QTemporaryDir dir;
    TSchemaView view;
    TSchemaPaint paint;
    paint.View = &view;
    TImageExportChoice choice;
    choice.BitsPerPixel = 24;
    // A tiny size and a large one; both must read back as all white.
    for (const TSize size : {TSize{30, 20}, TSize{2200, 2000}}) {
        const QString file = dir.filePath(QStringLiteral("empty.bmp"));
        ExportSchemaImage(paint, choice, size, file);
        QImage expected(size.cx, size.cy, QImage::Format_RGB32);
        expected.fill(Qt::white);
        EXPECT_TRUE(QImageReader(file).read().convertToFormat(QImage::Format_RGB32) == expected) << size.cx;
    }
    // Detaches the view from the paint before the locals go out of scope.
    paint.View = nullptr;
}

TEST_F(SchemaExportRun, FailuresKeepTheViewAndTheOldFile)
{
    // A three-byte file whose content must survive every failed export in this test.
    QFile old(File("old.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Bits defaults to 8, and a zero FileSizeLimit leaves the process limit alone. Oversized
    // dimensions, a JPEG side over MaxJpegSide and a zero width expect the memory message. A
    // missing folder, a directory as target, and file size limits of 100000 or 1000 bytes expect
    // the write message.
    const struct {
        TImageKind Kind;
        TSize Size;
        QString Name;
        const char* Message;
        int Bits = 8;
        rlim_t FileSizeLimit = 0; // a disk that fills part way through the rows
    } cases[] = {
        {ikBitmap, {32768, 16385}, File("old.bmp"), ExportMemoryText},
        {ikJpeg, {MaxJpegSide + 1, 10}, File("old.bmp"), ExportMemoryText},
        {ikBitmap, {0, 10}, File("old.bmp"), ExportMemoryText},
        {ikBitmap, {50, 40}, File("no/such/folder/a.bmp"), ExportWriteText},
        {ikBitmap, {50, 40}, dir.path(), ExportWriteText},
        {ikMetafile, {50, 40}, dir.path(), ExportWriteText},
        {ikMetafile, {0, 40}, File("old.bmp"), ExportMemoryText},
        {ikBitmap, {600, 400}, File("old.bmp"), ExportWriteText, 24, 100000},
        {ikBitmap, {600, 400}, File("old.bmp"), ExportWriteText, 16, 100000},
        {ikJpeg, {600, 400}, File("old.bmp"), ExportWriteText, 8, 1000},
    };
    // Whatever fails, the window's whole viewport and its screen picture
    // stay exactly as they were.
    const TSchemaViewport kept = view.Viewport();
    // Taken before any export, for comparison after each failure.
    const QImage screen = Screen();
    for (const auto& c : cases) {
        TImageExportChoice choice;
        choice.Kind = c.Kind;
        choice.BitsPerPixel = c.Bits;
        // The file size limit is saved and SIGXFSZ ignored. Going over the limit then makes the
        // write fail with an error instead of the signal ending the test process.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto handler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard limit stays, so the restore below can raise it
        // again.
        if (c.FileSizeLimit) {
            rlimit small = saved;
            small.rlim_cur = c.FileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        try {
            ExportSchemaImage(paint, choice, c.Size, c.Name);
            // Reached only if the export returned without throwing.
            ADD_FAILURE() << "no error for " << c.Size.cx;
        } catch (const EImageExportError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
        // The limit and the signal handler are restored after every case, whatever the export did.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
        ExpectViewKept();
        EXPECT_TRUE(view.Viewport() == kept);
        // Screen repaints the window, and the result must match the picture taken before the first
        // case.
        EXPECT_TRUE(Screen() == screen);
    }
    // After all cases, including those aimed at it, the old file still holds its three bytes.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

} // namespace

namespace {

// The picture painted a band at a time, put together again.
QImage PaintedInBands(TSchemaPaint& Paint, TSize Size, int BandRows, bool BottomUp)
{
    // Filled black, not white, so any row no band copied shows up against the directly painted
    // picture.
    QImage whole(Size.cx, Size.cy, QImage::Format_RGB32);
    whole.fill(Qt::black);
    // Each band must start where the last ended: top down from row 0, or bottom up from the last
    // row, where the band's bottom edge top + rows is checked.
    int expectedTop = BottomUp ? Size.cy : 0;
    PaintExportBands(Paint, Size, BandRows, BottomUp, [&](TExportBands& bands) {
        const QImage* image = nullptr;
        int top = 0, rows = 0;
        while (bands.Next(image, top, rows)) {
            EXPECT_EQ(BottomUp ? top + rows : top, expectedTop);
            expectedTop = BottomUp ? top : top + rows;
            // The band image is read at the same row numbers as the whole picture, width × 4 bytes
            // per RGB32 row.
            for (int y = top; y < top + rows; ++y)
                std::memcpy(whole.scanLine(y), image->constScanLine(y), size_t(Size.cx) * 4);
        }
    });
    // The cursor must reach the far edge after the last band, which shows no rows were skipped.
    EXPECT_EQ(expectedTop, BottomUp ? 0 : Size.cy);
    return whole;
}

// A picture that fails to paint.
class TFailingPicture : public TGraphic {
public:
    TFailingPicture() : TGraphic(10, 10) { }
    QString Name() const override { return QStringLiteral("Failing"); }
    // Throws from inside painting, so the export fails partway through the picture.
    void Paint(QPainter&, const QRect&) const override { throw std::runtime_error("picture failed"); }
};

// Workings running every way across the bands, with labels, comments,
// gates, fire engines, drainage and degassing pipes and text blocks.
struct ScatteredMine : ::testing::Test {
    TDocumentState doc;
    TSchemaView view;
    TSchemaPaint paint;
    TSettingsParams params{view.Settings};
    TColors2D& colours = view.Settings.Colors;
    QTemporaryDir dir;

    // Node n is placed at (n·7919) mod 2400, (n·104729) mod 900 + 0.37·(n mod 3), spreading the
    // nodes over 2400 by 900 with some fractional Y values. For example, n = 1 gives X 719 and Y
    // 329.37.
    ScatteredMine()
    {
        FillSampleMine(doc, 160);
        int n = 0;
        for (TMineObject* o : doc.Mine().Uzels()) {
            auto* u = static_cast<TUzel*>(o);
            ++n;
            u->SetMovedOnSchema(true);
            u->SetX2D(float((n * 7919) % 2400));
            u->SetY2D(float((n * 104729) % 900) + 0.37f * float(n % 3));
        }
        n = 0;
        for (TMineObject* o : doc.Mine().Branches()) {
            auto* w = static_cast<TBranch*>(o);
            // Every 4th working gets a gas pipe and every 5th a present second water pipe. The
            // 5th, 15th, 25th and so on get a present first pipe carrying a fire engine.
            if (++n % 4 == 0)
                new TGasPipe(w);
            if (n % 5 == 0)
                static_cast<TWaterPipe*>(w->Pipes()[1])->SetPresent(true);
            if (n % 10 == 5) {
                static_cast<TWaterPipe*>(w->Pipes()[0])->SetPresent(true);
                new TFireMachine(w, w->Pipes()[0]);
            }
        }
        for (int i = 0; i < 6; ++i) {
            // Six text blocks stepped 400 across and 170 down from 37, 13, so they fall into
            // different bands.
            auto* block = new TTextBlock2D(&doc.Mine().TextBlocks(), {400 * i + 37, 170 * i + 13},
                                           QStringLiteral("Насосная станция №%1").arg(i + 1));
            doc.Mine().TextBlocks().Add(block);
        }
        view.ClientWidth = 640;
        view.ClientHeight = 480;
        view.SetDocument(&doc);
        paint.View = &view;
        paint.SetBufferSizes(640, 480, 640, 20, 20, 480);
    }
    // Detaches the paint and the view from the document before the members are destroyed.
    ~ScatteredMine() override
    {
        paint.View = nullptr;
        view.SetDocument(nullptr);
    }
    // The whole schema's image size at Zoom, the view left at that zoom.
    TSize SizeAt(double Zoom)
    {
        view.SetZoom(Zoom);
        view.ScrollTo(0, 0);
        view.RecalcExtents();
        const TRect whole{0, 0, RoundInt(view.ShemaWidth() + view.LabelOverhangX()),
                          RoundInt(view.ShemaHeight() + view.LabelOverhangY())};
        TImageExportChoice choice;
        choice.Scale = Zoom;
        return ExportImageSize(whole, whole, choice, view.LeadMargin(), view.TrailMargin());
    }
    QImage Direct(TSize Size)
    {
        // Unlike the other fixture's Direct, the image is not filled first and the view stays
        // where SizeAt left it.
        QImage image(Size.cx, Size.cy, QImage::Format_RGB32);
        TImageCanvas canvas(image);
        paint.PaintToCanvas(canvas, TFloatRect{0, 0, double(Size.cx), double(Size.cy)});
        canvas.End();
        return image;
    }
};

} // namespace

// Every band sees the whole picture through its rows: what crosses a band's
// edge comes out as painting the image at once gives it.
TEST_F(ScatteredMine, BandsPaintThePictureOfOneImage)
{
    // Zoom, band height and direction vary together with the grid, the visible objects and the
    // pipe kind. Bands of 1 row and of 100000 rows, more than any image here, are both included.
    const struct {
        double Zoom;
        int BandRows;
        bool BottomUp;
        bool Grid;
        unsigned Visible; // ~0u: the settings' own
        int PipeKind;
    } cases[] = {
        {0.73, 7, true, true, ~0u, 0},      {0.23, 1, false, false, ~0u, 0}, {1.9, 37, true, true, ~0u, 3},
        {0.31, 5, true, true, 0, 0},        {0.11, 3, false, false, 0, 0},   {1.37, 64, true, false, ~0u, 1},
        {0.73, 100000, true, true, ~0u, 0},
    };
    // The settings' own mask is kept, so the ~0u cases can put it back after a case set it to 0.
    const unsigned ownVisible = params.Params.VisibleObjects;
    for (const auto& c : cases) {
        params.Params.VisibleObjects = c.Visible == ~0u ? ownVisible : c.Visible;
        view.PipeKind = SchemaPipeOf(c.PipeKind);
        params.Params.GridVisible = c.Grid;
        paint.UpdateGridSteps(0.37);
        const TSize size = SizeAt(c.Zoom);
        // More than 40 rows, so the short band heights split the image into several bands.
        ASSERT_GT(size.cy, 40);
        const QImage direct = Direct(size);
        const QImage banded = PaintedInBands(paint, size, c.BandRows, c.BottomUp);
        // Counts the rows that differ and remembers the first one for the failure message.
        int differing = 0, firstY = -1;
        for (int y = 0; y < size.cy; ++y)
            if (std::memcmp(banded.constScanLine(y), direct.constScanLine(y), size_t(size.cx) * 4) != 0) {
                ++differing;
                if (firstY < 0)
                    firstY = y;
            }
        EXPECT_EQ(differing, 0) << "zoom " << c.Zoom << " bands of " << c.BandRows << ", first row " << firstY
                                << " of " << size.cy;
    }
}

// The files of a banded export hold the bytes the writers give for the
// picture painted at once, at every depth and JPEG setting.
TEST_F(ScatteredMine, BandedFilesHoldTheBytesOfOneImage)
{
    params.Params.GridVisible = true;
    paint.UpdateGridSteps(0.37);
    // One picture at zoom 0.61 with the grid on, which every file below must encode to.
    const double zoom = 0.61;
    const TSize size = SizeAt(zoom);
    const QImage direct = Direct(size);
    const struct {
        TImageKind Kind;
        int Bits;
        TJpegOptions Jpeg;
        int BandRows;
    } cases[] = {
        {ikBitmap, 24, {}, 7},
        {ikBitmap, 16, {}, 64},
        {ikBitmap, 8, {}, 5},
        {ikBitmap, 4, {}, 13},
        {ikBitmap, 1, {}, 100000},
        {ikJpeg, 0, {75, false, false}, 9},
        {ikJpeg, 0, {40, true, true}, 33},
        {ikJpeg, 0, {90, true, false}, 3},
    };
    for (const auto& c : cases) {
        TImageExportChoice choice;
        choice.Kind = c.Kind;
        choice.Scale = zoom;
        choice.BitsPerPixel = c.Bits;
        choice.Jpeg = c.Jpeg;
        const QString name =
            dir.filePath(c.Kind == ikJpeg ? QStringLiteral("b.jpg") : QStringLiteral("b.bmp"));
        ExportSchemaImage(paint, choice, size, name, c.BandRows);
        // The expected bytes come from the same writers applied to the single image, so any seam
        // or per-band change in the encoded output fails.
        const QByteArray expected =
            c.Kind == ikJpeg ? JpegFileBytes(direct, c.Jpeg) : BitmapFileBytes(direct, c.Bits);
        EXPECT_TRUE(ReadWholeFile(name) == expected) << int(c.Kind) << " " << c.Bits << " " << c.BandRows;
        // A successful export leaves the zoom that SizeAt set.
        EXPECT_DOUBLE_EQ(view.Zoom(), zoom);
    }
}

// A failure on either side of the bands stops the other, comes out of the
// export as it was raised, and leaves the old file and no other.
TEST_F(ScatteredMine, BandFailuresStopBothSidesAndKeepTheOldFile)
{
    const TSize size = SizeAt(0.9);
    // The writer gives up at the fourth band: painting stops soon after.
    int taken = 0;
    try {
        // Bottom-up bands of 16 rows. The consumer throws on the fourth band, and that exception
        // must come out of PaintExportBands unchanged.
        PaintExportBands(paint, size, 16, true, [&](TExportBands& bands) {
            const QImage* image = nullptr;
            int top = 0, rows = 0;
            while (bands.Next(image, top, rows))
                if (++taken == 4)
                    throw std::runtime_error("writer failed");
        });
        ADD_FAILURE() << "no error from the writer";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "writer failed");
    }
    // No fifth band was taken: the loop ended on the throw.
    EXPECT_EQ(taken, 4);

    const QString name = dir.filePath(QStringLiteral("old.bmp"));
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // A fire engine's picture that fails while painting, for each kind:
    // the view and the screen picture stay exactly as they were.
    const TSchemaViewport kept = view.Viewport();
    const double blocksZoom = doc.Mine().TextBlocks().Zoom();
    const TFloatPoint blocksOrigin = doc.Mine().TextBlocks().Origin();
    paint.DirtyRect = FloatRect(0, 0, 640, 480);
    paint.Repaint();
    const QImage screen = paint.BackBuffer.Image().copy();
    TFailingPicture failing;
    // From here on, the fire engines in this mine paint with TFailingPicture.
    paint.Context.FireEngine = &failing;
    for (TImageKind kind : {ikBitmap, ikJpeg}) {
        TImageExportChoice choice;
        choice.Kind = kind;
        choice.Scale = 0.9;
        choice.BitsPerPixel = 24;
        try {
            ExportSchemaImage(paint, choice, size, name, 16);
            ADD_FAILURE() << "no error from the paint " << int(kind);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "picture failed");
        }
        EXPECT_DOUBLE_EQ(view.Zoom(), 0.9);
        EXPECT_TRUE(view.Viewport() == kept);
        EXPECT_EQ(doc.Mine().TextBlocks().Zoom(), blocksZoom);
        EXPECT_EQ(doc.Mine().TextBlocks().Origin(), blocksOrigin);
    }
    // The normal engine picture is put back, and a full repaint must then reproduce the screen
    // taken before.
    paint.Context.FireEngine = nullptr;
    paint.DirtyRect = FloatRect(0, 0, 640, 480);
    paint.Repaint();
    EXPECT_TRUE(paint.BackBuffer.Image() == screen);
    EXPECT_EQ(ReadWholeFile(name), "old");
    // The folder holds only the old file, so no partial or temporary file was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.bmp")});
}
