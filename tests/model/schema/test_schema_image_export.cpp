#include "model/schema/SchemaImageExport.h"

#include "model/canvas/Metafile.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaView.h"
#include "model/symbols/FireEnginePicture.h"
#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/support/SampleMine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

TEST(SchemaImageExport, ScaleTextsAndKinds)
{
    const struct {
        const char* Text;
        double Scale;
    } scales[] = {{"100%", 1}, {" 50 % ", 0.5}, {"150", 1.5}, {"12.6", 0.13}, {"0", -1},  {"0%", -1},
                  {"", -1},    {"%", -1},       {"abc", -1},  {"0.4", -1},    {"600%", 6}};
    for (const auto& c : scales)
        EXPECT_DOUBLE_EQ(ParseExportScale(QString::fromUtf8(c.Text)), c.Scale) << c.Text;

    EXPECT_EQ(ExportSizeText(1234, true), QStringLiteral("1234 пикс"));
    EXPECT_EQ(ExportSizeText(1234, false), QStringLiteral("-"));
    EXPECT_EQ(ExportEstimateText(1000, 1000, 8), QStringLiteral("976.6 Kb"));
    EXPECT_EQ(ExportEstimateText(1024, 1024, 8), QStringLiteral("1024.0 Kb"));
    EXPECT_EQ(ExportEstimateText(2000, 1000, 24), QStringLiteral("5.7 Mb"));
    {
        const QLocale keep;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        EXPECT_EQ(ExportEstimateText(1000, 1000, 8), QStringLiteral("976,6 Kb"));
        QLocale::setDefault(keep);
    }

    const struct {
        const char* Name;
        bool Known;
        TImageKind Kind;
    } kinds[] = {{"a.bmp", true, ikBitmap},   {"a.BMP", true, ikBitmap},   {"b.Jpg", true, ikJpeg},
                 {"c.emf", true, ikMetafile}, {"d.jpeg", false, ikBitmap}, {"e.png", false, ikBitmap},
                 {"bmp", false, ikBitmap}};
    for (const auto& c : kinds) {
        TImageKind kind = ikBitmap;
        EXPECT_EQ(ImageKindOfFile(QString::fromUtf8(c.Name), kind), c.Known) << c.Name;
        if (c.Known)
            EXPECT_EQ(kind, c.Kind) << c.Name;
    }
}

TEST(SchemaImageExport, ImageSizeByArea)
{
    const TRect visible{0, 0, 400, 300}, whole{0, 0, 1000, 600};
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

struct SchemaExportRun : ::testing::Test {
    TScopedParams2D params;
    TColors2D colours;
    TDocumentState doc;
    TSchemaView view;
    TSchemaPaint paint;
    QTemporaryDir dir;

    SchemaExportRun()
    {
        colours.Background.Color = 0xE0E0E0;
        paint.View = &view;
        paint.Context.Colors = &colours;
        AddUzelAt(doc, 1, 0, 0);
        AddUzelAt(doc, 2, 600, 0);
        AddUzelAt(doc, 3, 600, 300);
        AddBranch(doc, 1, 1, 2);
        AddBranch(doc, 2, 2, 3);
        view.ClientWidth = 400;
        view.ClientHeight = 300;
        view.SetDocument(&doc);
        view.SetZoom(0.8);
        view.SetZoom(1.25);
        view.RecalcExtents();
        view.UpdateScrollBars();
        view.SetScrollX(30);
        view.SetScrollY(20);
        paint.SetBufferSizes(400, 300, 400, 20, 20, 300);
    }
    QString File(const char* Name) const { return dir.filePath(QString::fromUtf8(Name)); }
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
        view.SetZoom(Zoom);
        view.SetScrollX(SX);
        view.SetScrollY(SY);
        QImage image(Size.cx, Size.cy, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TImageCanvas canvas(image);
            paint.PaintToCanvas(canvas, TFloatRect{0, 0, double(Size.cx), double(Size.cy)});
            canvas.End();
        }
        return image;
    }
};

TEST_F(SchemaExportRun, FilesShowTheChosenPartAndTheViewIsKept)
{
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
        choice.BitsPerPixel = 24;
        ExportSchemaImage(paint, choice, c.Size, File("out.bmp"));
        ExpectViewKept();
        QImageReader reader(File("out.bmp"));
        const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
        const QImage direct = Direct(c.DirectZoom, c.SX, c.SY, c.Size);
        EXPECT_TRUE(written == direct) << c.Whole;
        // Not just the background: the workings are in the picture.
        QSet<QRgb> colours;
        for (int y = 0; y < direct.height(); y += 3)
            for (int x = 0; x < direct.width(); x += 3)
                colours.insert(direct.pixel(x, y));
        EXPECT_GT(colours.size(), 2) << c.Whole;
        view.SetZoom(0.8);
        view.SetZoom(1.25);
        view.SetScrollX(30);
        view.SetScrollY(20);

        choice.Kind = ikJpeg;
        ExportSchemaImage(paint, choice, c.Size, File("out.jpg"));
        ExpectViewKept();
        EXPECT_EQ(QImageReader(File("out.jpg")).size(), QSize(c.Size.cx, c.Size.cy));
    }
}

TEST_F(SchemaExportRun, MetafilePlaysBackToTheExportedPicture)
{
    // A fire engine (a picture inside the picture), one of them selected,
    // and a turned text block.
    for (int i = 0; i < 2; ++i) {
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
    EXPECT_EQ(picture.Header().Bytes, std::uint32_t(bytes.size()));
    EXPECT_EQ(picture.Header().Records, std::uint32_t(picture.Records().size()));
    EXPECT_EQ(picture.DeviceSize(), size);

    QImage played(size.cx, size.cy, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        TImageCanvas canvas(played);
        picture.Play(canvas, TRect{0, 0, size.cx, size.cy});
        canvas.End();
    }
    EXPECT_TRUE(played == Direct(1, 0, 0, size));

    // For people to look at: the played export and both fire engines large.
    const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    played.save(QDir(folder).filePath(QStringLiteral("export_emf_played.png")));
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
    for (const TSize size : {TSize{30, 20}, TSize{2200, 2000}}) {
        const QString file = dir.filePath(QStringLiteral("empty.bmp"));
        ExportSchemaImage(paint, choice, size, file);
        QImage expected(size.cx, size.cy, QImage::Format_RGB32);
        expected.fill(Qt::white);
        EXPECT_TRUE(QImageReader(file).read().convertToFormat(QImage::Format_RGB32) == expected) << size.cx;
    }
    paint.View = nullptr;
}

TEST_F(SchemaExportRun, FailuresKeepTheViewAndTheOldFile)
{
    QFile old(File("old.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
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
    for (const auto& c : cases) {
        TImageExportChoice choice;
        choice.Kind = c.Kind;
        choice.BitsPerPixel = c.Bits;
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto handler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.FileSizeLimit) {
            rlimit small = saved;
            small.rlim_cur = c.FileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        try {
            ExportSchemaImage(paint, choice, c.Size, c.Name);
            ADD_FAILURE() << "no error for " << c.Size.cx;
        } catch (const EImageExportError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
        ExpectViewKept();
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

} // namespace
