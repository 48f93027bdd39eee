/*
 * Tests the printing model. TPageRecording captures canvas calls through TPageCanvas and replays
 * them onto another TCanvas or a QPainter. TPreviewDocument builds pages with fixed margins and
 * the orientation each page asks for. TPdfFile changes its target only when a job is committed.
 * Several tests send identical calls to a recorder and a direct TRecordingCanvas and compare their
 * logs or answers. Others replay onto a QImage through a mapping and measure where dark pixels
 * land. Each test builds its own document or recording.
 */
#include "model/base/FileErrors.h"
#include "model/base/Numbers.h"
#include "model/printing/PdfOutput.h"
#include "model/printing/PreviewDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <cmath>

namespace {

// Returns the EPrintError text, or an empty string when Call returns normally, so an expected ""
// means no error was raised; other exception types pass on to gtest.
QString ErrorOf(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const EPrintError& e) {
        return e.Text();
    }
    return QString();
}

// Draws the same calls on any canvas.
void DrawSample(TCanvas& C)
{
    C.Pen = TPen{clRed, 2, psDash};
    C.MoveTo(3, 4);
    C.LineTo(50, 60);
    C.Brush = TBrush{clAqua, bsSolid};
    C.Rectangle(1, 2, 30, 40);
    C.Font.SetHeight(-13);
    C.TextOut(10, 10, QStringLiteral("Узел 12"));
    TRect r{0, 0, 80, 40};
    C.DrawText(QStringLiteral("Выработка\r\nвторая"), r, DT_CENTER);
    // The clip is set and then removed, so the replay must restore the unclipped state in order:
    // the ellipse is clipped, the polygon and chord that follow are not.
    C.SetClipRect(TRect{0, 0, 20, 20});
    C.Ellipse(2, 2, 18, 18);
    C.RemoveClip();
    const TPoint pts[] = {{1, 1}, {5, 9}, {9, 1}};
    C.Polygon(pts);
    C.Chord(0, 0, 10, 10, 10, 5, 0, 5);
    // The pen changes to clear just before a fill, which checks that a state change right before a
    // call is replayed ahead of it.
    C.Pen.Style = psClear;
    C.FillRect(TRect{5, 5, 9, 9});
}

} // namespace

TEST(PageRecording, ReplayDrawsWhatWasRecorded)
{
    // The recorder and the direct canvas are fed the same sample; replaying the recording must
    // give a log equal call for call, so no state change or call may be dropped or reordered.
    auto page = std::make_shared<TPageRecording>(100, 100);
    TPageCanvas recorder(page, 96, FixedTextMeasure);
    DrawSample(recorder);

    TRecordingCanvas direct;
    DrawSample(direct);
    TRecordingCanvas replayed;
    page->Replay(replayed);
    EXPECT_EQ(replayed.Log(), direct.Log());
}

TEST(PageRecording, SharedStateKeepsCommandsSmall)
{
    // 4000 passes of four calls each must come to 8000 commands, two per pass, so two of the four
    // calls do not count as commands of their own.
    auto page = std::make_shared<TPageRecording>(700, 1000);
    TPageCanvas c(page, 96, FixedTextMeasure);
    for (int i = 0; i < 4000; ++i) {
        c.Font.SetHeight(i % 2 ? -13 : -16);
        c.MoveTo(i % 700, 0);
        c.LineTo(i % 700, 900);
        c.TextOut(0, i % 1000, QStringLiteral("%1").arg(i));
    }
    // Squeeze runs before the size check so that the overhead measured is per command, held at no
    // more than 48 bytes.
    page->Squeeze();
    EXPECT_EQ(page->CommandCount(), 8000u);
    EXPECT_LE(page->OverheadBytes() / double(page->CommandCount()), 48.0);
}

// Width and height follow the orientation, while the left margin of 2.5 cm stays on the left. In
// portrait the surface is 17 + 0.2 = 17.2 cm wide, and RoundInt(17.2 * 38) = RoundInt(653.6) =
// 654. In landscape it is 25.7 + 0.2 = 25.9 cm, and RoundInt(984.2) = 984.
TEST(PreviewDocument, PageSizeFollowsOrientationButMarginsStay)
{
    TPreviewDocument doc; // A4, margins 2.5 / 1.5 / 1.5 / 1.5, 38 px/cm
    struct Case {
        TPrinterOrientation O;
        double W, H;
        int PxW, PxH;
    } cases[] = {
        // printable 17 x 26.7 and 25.7 x 18
        {poPortrait, 21, 29.7, RoundInt(17.2 * 38), RoundInt(26.9 * 38)},
        {poLandscape, 29.7, 21, RoundInt(25.9 * 38), RoundInt(18.2 * 38)},
    };
    for (const Case& c : cases) {
        TPreviewPage page(&doc, c.O, 1);
        EXPECT_DOUBLE_EQ(page.WidthCM(), c.W);
        EXPECT_DOUBLE_EQ(page.HeightCM(), c.H);
        EXPECT_EQ(page.Recording()->Width(), c.PxW);
        EXPECT_EQ(page.Recording()->Height(), c.PxH);
    }
    // A page without a parent document is rejected with an EPrintError rather than built.
    EXPECT_EQ(ErrorOf([] { TPreviewPage(nullptr, poPortrait, 1); }),
              QStringLiteral("Ошибка при создании страницы: \"Parent\"=nil"));
}

// The indexes are 1 left, 2 top, 3 right and 4 bottom. On A4 a margin is accepted while it plus
// the opposite margin fits the paper: 19.5 + 1.5 = 21 passes, but 20 + 1.5 = 21.5 fails. Likewise
// 28.2 + 1.5 = 29.7 passes and 28.3 fails; 2.5 + 18.6 = 21.1 fails. Negative values and NaN are
// refused.
TEST(PreviewDocument, MarginChecks)
{
    struct Case {
        int Index;
        double Value;
        const char* Error;
    } cases[] = {
        {1, 20, "Неверная величина левого поля"},           {1, 19.5, ""},
        {2, -0.1, "Неверная величина верхнего поля"},       {3, 18.6, "Неверная величина правого поля"},
        {4, 28.3, "Неверная величина нижнего поля"},        {4, 28.2, ""},
        {1, std::nan(""), "Неверная величина левого поля"},
    };
    for (const Case& c : cases) {
        TPreviewDocument doc;
        const double before = doc.Margins().Left();
        EXPECT_EQ(ErrorOf([&] { doc.Margins().SetMargin(c.Index, c.Value); }), QString::fromUtf8(c.Error))
            << c.Index << " " << c.Value;
        // A rejected left margin must leave the old value in place, not a half-applied one.
        if (*c.Error && c.Index == 1)
            EXPECT_EQ(doc.Margins().Left(), before);
    }
    // Once the document is prepared, any margin change throws, even one that is otherwise in
    // range.
    TPreviewDocument doc;
    doc.SetPrepared(true);
    EXPECT_EQ(ErrorOf([&] { doc.Margins().SetTop(1); }),
              QStringLiteral("Изменять величины полей можно только до вызова метода \"Prepare\""));
}

// The page events fire before and after each page with a 0-based index, while Page(i).Number() is
// 1-based.
TEST(PreviewDocument, PagesNumberedWithEventsInOrder)
{
    TPreviewDocument doc;
    QStringList log;
    doc.BeforeDrawPage = [&](TPreviewCanvas&, int i) { log << QStringLiteral("before %1").arg(i); };
    doc.AfterDrawPage = [&](TPreviewCanvas&, int i) { log << QStringLiteral("after %1").arg(i); };
    // BeginDocument hands out the canvas, and EndDocument takes it back by move; NewPage uses the
    // same canvas, so its font carries over.
    auto canvas = doc.BeginDocument(poPortrait);
    canvas->Font().SetSize(10);
    doc.NewPage(*canvas, poLandscape);
    // The font goes on with the next page.
    EXPECT_EQ(canvas->Font().Size(), 10);
    doc.EndDocument(std::move(canvas));
    EXPECT_EQ(log, QStringList({"before 0", "after 0", "before 1", "after 1"}));
    ASSERT_EQ(doc.PageCount(), 2);
    EXPECT_EQ(doc.Page(1).Number(), 2);
    EXPECT_EQ(doc.Page(1).Orientation(), poLandscape);
}

// With 1200 dpi and an offset of 50 device px, the point (38, 38) is 1 cm into the printable area.
// x becomes (2.5 + 1) / 2.54 * 1200 - 50 ≈ 1603.5, and y becomes (1.5 + 1) / 2.54 * 1200 - 50 ≈
// 1131.1.
TEST(PreviewDocument, MappingPutsCentimetresOnTheDevice)
{
    TPreviewDocument doc;
    // 1200 dpi printer with a physical offset of 50 px: a point 1 cm into the
    // printable area is 2.5 + 1 cm from the paper's edge.
    const QTransform m = doc.PageMapping(1200, 1200, 0, 0, 100, 50, 50);
    const QPointF p = m.map(QPointF(38, 38));
    EXPECT_NEAR(p.x(), 3.5 / 2.54 * 1200 - 50, 1.0);
    EXPECT_NEAR(p.y(), 2.5 / 2.54 * 1200 - 50, 1.0);
    // 29.7 / 2.54 * 96 = 1122.5, which rounds to 1123; a result past the int range is clamped to
    // INT_MAX instead of overflowing.
    EXPECT_EQ(CmToDevice(96, 29.7, 100), 1123);
    EXPECT_EQ(CmToDevice(96, 1e12, 5000), INT_MAX);
}

namespace {

// Gives an empty array when the file cannot be opened, so a file that is missing reads as empty.
QByteArray FileBytes(const QString& Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A one-page job into the file; Finish false drops it.
void PdfJob(TPdfFile& File, bool Finish)
{
    QPainter painter;
    // ASSERT_TRUE here returns only from this helper; the caller goes on.
    ASSERT_TRUE(painter.begin(&File.Writer()));
    painter.drawText(100, 100, QStringLiteral("страница"));
    // Commit receives whether the painter finished cleanly, so a job whose painter failed to end
    // can still be refused at commit.
    const bool ended = painter.end();
    if (Finish)
        File.Commit(ended);
    else
        File.Cancel();
}

} // namespace

// The target starts with the bytes "old", and a hidden temporary file stands beside it.
TEST(PdfOutput, OnlyAWholeJobReplacesTheFileAndNothingLiesBesideIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("отчёт.pdf"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // What a job of an earlier version left when it was killed.
    const QString left = dir.filePath(QStringLiteral(".отчёт.pdf.0badc0de.tmp"));
    {
        QFile f(left);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto entries = [&] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    {
        TPdfFile file(target, 300);
        // While the job runs its pages have no name: a killed job leaves
        // nothing behind.
        EXPECT_EQ(entries(), QStringList({QStringLiteral("отчёт.pdf")}));
        PdfJob(file, false);
    }
    // A cancelled job leaves the old bytes and no other file.
    EXPECT_EQ(FileBytes(target), QByteArray("old"));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("отчёт.pdf")}));
    {
        TPdfFile file(target, 300);
        PdfJob(file, true);
    }
    // A committed job replaces the file with a complete PDF, from the "%PDF-" header to the
    // "%%EOF" trailer.
    const QByteArray pdf = FileBytes(target);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("отчёт.pdf")}));
}

// The target's folder does not exist, so constructing TPdfFile throws. If it did not throw, text
// would stay empty and the startsWith check would fail.
TEST(PdfOutput, AFileThatCannotBeWrittenNamesItselfAndTheReason)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("нет/отчёт.pdf"));
    QString text;
    try {
        TPdfFile file(target, 300);
    } catch (const EPrintError& e) {
        text = e.Text();
    }
    const QString head = QStringLiteral("Ошибка при записи данных в файл ") + target + QStringLiteral("\r\n");
    EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
    // Text past the heading line must hold the system's reason for the failure.
    EXPECT_GT(text.size(), head.size()) << "the system's reason";
    EXPECT_FALSE(text.contains(QStringLiteral("Printer")));
}

namespace {

// Columns of Image that hold any ink.
int InkWidth(const QImage& Image)
{
    int first = -1, last = -1;
    for (int x = 0; x < Image.width(); ++x)
        for (int y = 0; y < Image.height(); ++y)
            if (qGray(Image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// A 10-pt text recorded for 96 dpi, replayed at Dpi and Zoom into an image
// that holds just the text (10 px of room before it).
int ReplayedTextWidth(int Dpi, int Zoom)
{
    TPreviewDocument doc;
    auto canvas = doc.BeginDocument(poPortrait);
    canvas->Font().Name = QStringLiteral("Arial");
    canvas->Font().SetSize(10);
    canvas->Brush().Style = bsClear;
    canvas->TextOut(0, 0, QStringLiteral("Насосная станция ПНС-2"));
    doc.EndDocument(std::move(canvas));
    // For example, 1200 dpi at 100 % gives a scale of 12.5, and 96 dpi at 200 % gives 2; the image
    // holds 260 × 30 px of text at that scale plus 20 px of room.
    const double scale = double(Dpi) / 96 * Zoom / 100;
    QImage image(int(260 * scale) + 20, int(30 * scale) + 20, QImage::Format_RGB32);
    // The image's resolution is set to Dpi so the painter measures the 10-pt font at the same
    // resolution as the mapping.
    image.setDotsPerMeterX(RoundInt(Dpi / 0.0254));
    image.setDotsPerMeterY(RoundInt(Dpi / 0.0254));
    image.fill(Qt::white);
    QPainter p(&image);
    // Passing 10 - left and 10 - top as offsets cancels the page margins that PageMapping adds, so
    // the printable area's corner lands at (10, 10) in the image.
    const int left = CmToDevice(Dpi, doc.Margins().Left(), Zoom);
    const int top = CmToDevice(Dpi, doc.Margins().Top(), Zoom);
    doc.Page(0).Recording()->Replay(p, doc.PageMapping(Dpi, Dpi, 10 - left, 10 - top, Zoom));
    p.end();
    return InkWidth(image);
}

} // namespace

TEST(PageRecording, TextScalesWithTheMapping)
{
    // The screen width must exceed 50 px so that the 2 % tolerance on the ratios stays meaningful.
    const double screen = ReplayedTextWidth(96, 100);
    ASSERT_GT(screen, 50);
    EXPECT_NEAR(ReplayedTextWidth(1200, 100) / screen, 12.5, 12.5 * 0.02);
    EXPECT_NEAR(ReplayedTextWidth(96, 200) / screen, 2.0, 2.0 * 0.02);
}

// The recorded clip is larger than the page and the fills spill past it, yet the replay clips to
// the 50 × 40 surface. Shifted by (5, 5), ink covers x 5..54 and y 5..44: (54, 44) is inked, but
// (55, 30), (30, 45) and (4, 4) are not.
TEST(PageRecording, NothingLandsOutsideThePageSurface)
{
    auto page = std::make_shared<TPageRecording>(50, 40);
    TPageCanvas c(page, 96, FixedTextMeasure);
    c.Brush = TBrush{clBlack, bsSolid};
    c.SetClipRect(TRect{0, 0, 500, 500});
    c.FillRect(TRect{0, 0, 200, 200});
    c.RemoveClip();
    c.FillRect(TRect{0, 0, 200, 200});
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    page->Replay(p, QTransform::fromTranslate(5, 5));
    p.end();
    struct Case {
        int X, Y;
        bool Ink;
    } cases[] = {{5, 5, true}, {54, 44, true}, {55, 30, false}, {30, 45, false}, {4, 4, false}};
    for (const Case& k : cases)
        EXPECT_EQ(qGray(image.pixel(k.X, k.Y)) < 128, k.Ink) << k.X << "," << k.Y;
}

TEST(PageRecording, DrawTextAnswersAsTheLayoutDoes)
{
    // The recorder lays texts out as it records them; it answers the same.
    struct Case {
        const char* Text;
        unsigned Flags;
        TRect R;
    } cases[] = {
        {"Узел 12", DT_SINGLELINE, {0, 0, 100, 40}},
        {"Узел 12", DT_SINGLELINE | DT_VCENTER, {0, 0, 100, 41}},
        {"Узел 12", DT_SINGLELINE | DT_VCENTER, {0, 10, 100, 12}},
        {"Узел 12", DT_SINGLELINE | DT_BOTTOM, {0, 0, 100, 40}},
        {"", DT_SINGLELINE | DT_VCENTER, {0, 0, 100, 40}},
        {"&", DT_SINGLELINE, {0, 0, 100, 40}},
        {"a&&b", DT_SINGLELINE | DT_NOPREFIX, {0, 0, 100, 40}},
        {"один два три", DT_WORDBREAK, {0, 0, 30, 40}},
        {"x\tx", DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | 0x200u, {0, 0, 100, 40}},
    };
    for (const Case& c : cases) {
        auto page = std::make_shared<TPageRecording>(200, 200);
        TPageCanvas recorder(page, 96, FixedTextMeasure);
        TRecordingCanvas direct;
        // Each side gets its own copy of the rectangle because DrawText may change it; the copies
        // are compared afterwards.
        TRect a = c.R, b = c.R;
        const QString text = QString::fromUtf8(c.Text);
        EXPECT_EQ(recorder.DrawText(text, a, c.Flags), direct.DrawText(text, b, c.Flags)) << c.Text;
        EXPECT_EQ(a, b) << c.Text;
    }
}

TEST(PageRecording, LaidOutTextsLandInTheirBoxes)
{
    // Replayed onto a painter, a text recorded laid out keeps its alignment,
    // and one wider than its box is still clipped to it.
    struct Case {
        const char* Text;
        unsigned Flags;
        TRect Box;
        int InkLeft, InkRight; // -1: anywhere inside the box
        bool Lines; // more than one line of ink
    } cases[] = {
        {"Узел 12", DT_SINGLELINE | DT_LEFT, {20, 10, 180, 40}, 20, -1, false},
        {"Узел 12", DT_SINGLELINE | DT_RIGHT, {20, 10, 180, 40}, -1, 180, false},
        {"Узел 12", DT_SINGLELINE | DT_CENTER | DT_VCENTER, {20, 10, 180, 40}, -1, -1, false},
        {"Насосная станция ПНС-2 у ствола", DT_SINGLELINE, {20, 10, 60, 40}, 20, -1, false},
        {"один два три четыре", DT_WORDBREAK, {20, 10, 90, 90}, 20, -1, true},
        {"один два три четыре", DT_WORDBREAK, {20, 10, 90, 25}, 20, -1, false},
    };
    for (const Case& c : cases) {
        auto page = std::make_shared<TPageRecording>(200, 100);
        // There is no fixed text measure here, so the layout uses the real Arial metrics that the
        // QImage replay draws with.
        TPageCanvas recorder(page, 96);
        recorder.Font.Name = QStringLiteral("Arial");
        recorder.Font.SetSize(10);
        recorder.Font.Color = clBlack;
        recorder.Brush.Style = bsClear;
        TRect box = c.Box;
        recorder.DrawText(QString::fromUtf8(c.Text), box, c.Flags);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        page->Replay(p, QTransform());
        p.end();
        // This builds the bounding box of every pixel darker than gray 128 across the whole image.
        int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        SCOPED_TRACE(c.Text);
        // Some ink is required; an empty box would pass the containment checks trivially.
        ASSERT_GE(right, 0);
        EXPECT_GE(left, c.Box.Left);
        EXPECT_LT(right, c.Box.Right);
        EXPECT_GE(top, c.Box.Top);
        EXPECT_LT(bottom, c.Box.Bottom);
        // Left-aligned ink must start within 2 px of the box's left edge, allowing for the glyph's
        // side bearing.
        if (c.InkLeft >= 0)
            EXPECT_LE(left, c.InkLeft + 2);
        // The page measures with the printer's advances, an image draws
        // with the screen's hinted ones: a pixel apart over a short line.
        if (c.InkRight >= 0)
            EXPECT_GE(right, c.InkRight - 4);
        // Centred text must have its ink's centre within 2 px of the box's centre across and
        // within 3 px down.
        if (c.Flags & DT_CENTER) {
            EXPECT_NEAR((left + right) / 2.0, (c.Box.Left + c.Box.Right) / 2.0, 2.0);
            EXPECT_NEAR((top + bottom) / 2.0, (c.Box.Top + c.Box.Bottom) / 2.0, 3.0);
        }
        // A 10-pt line is about 13 px high at 96 dpi, so ink taller than 20 px means a second
        // line. The 90 × 25 box has room for only one line, so the wrapped text is clipped to a
        // single one.
        EXPECT_EQ(bottom - top > 20, c.Lines);
    }
}
