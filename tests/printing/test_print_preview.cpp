/*
 * Tests TPrintPreview and TPrinter printing into PDF files in a temporary folder. The fixture
 * hides system printers so only the built-in PDF printer remains, and AskFileName hands out
 * job1.pdf, job2.pdf and so on, counting its calls in Asked. Document installs a drawing callback
 * that puts a 1 cm black square on each page in the given orientations. Prepare runs that
 * callback, Print(copies, first, last) sends pages into a printer job, and PdfPageSizes or
 * pdftoppm read the result back. Other tests drive print dialogs through PrintWithDialog or
 * OnModal and check zoom, scrolling, painting and error texts.
 */
#include "printing/NewPrinters.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintPreview.h"
#include "printing/PrintingLibrary.h"
#include "tests/app/support/ModalSupport.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/PdfTools.h"

#include <gtest/gtest.h>

#include "model/base/Numbers.h"

#include <QApplication>
#include <QComboBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the text of an EPrintError, or an empty string when nothing is thrown; any other
// exception passes through.
QString ErrorOf(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const EPrintError& e) {
        return e.Text();
    }
    return QString();
}

class PrintPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new folder. Asked is incremented before the name is formed, so the
        // first job writes job1.pdf.
        Dir = std::make_unique<QTemporaryDir>();
        PrinterUnderTest.SystemPrinters = [] { return QStringList(); };
        PrinterUnderTest.AskFileName = [this](const QString&) {
            ++Asked;
            return Dir->filePath(QStringLiteral("job%1.pdf").arg(Asked));
        };
        // Preview is declared after PrinterUnderTest, so it is destroyed first and never outlives
        // the printer it points to.
        Preview.PrintOn = &PrinterUnderTest;
        Preview.resize(630, 430);
    }
    // A document of pages in the given orientations, a black 1 cm square at
    // (1 cm, 1 cm) of each printable area.
    void Document(std::vector<TPrinterOrientation> Pages)
    {
        // Pages is captured by value and must not be empty, since Pages[0] opens the document.
        // CmRect(1, 1, 2, 2) spans 1 cm to 2 cm, which is a 1 cm square.
        Preview.OnDrawDocument = [Pages](TPrintPreview& P) {
            auto c = P.BeginDocument(Pages[0]);
            for (std::size_t i = 0; i < Pages.size(); ++i) {
                if (i > 0)
                    P.NewPage(*c, Pages[i]);
                c->Brush() = TBrush{clBlack, bsSolid};
                // A clear pen means only the brush fills, so no outline widens the square.
                c->Pen().Style = psClear;
                c->Handle().FillRect(c->CmToRect(CmRect(1, 1, 2, 2)));
            }
            P.EndDocument(std::move(c));
        };
    }
    std::unique_ptr<QTemporaryDir> Dir;
    int Asked = 0;
    TPrinter PrinterUnderTest;
    TPrintPreview Preview;
};

} // namespace

TEST_F(PrintPreviewTest, EachPageKeepsItsOrientation)
{
    Document({poPortrait, poLandscape, poPortrait});
    ASSERT_TRUE(Preview.Prepare());
    Preview.SetPageIndex(1);
    EXPECT_NEAR(Preview.Document().Page(1).WidthCM(), 29.7, 1e-9);
    // At 100 % the landscape page is 1123 × 794 pixels. Print copies pages 0 to 2 once, and the
    // PDF sizes are in points: 595 × 842 upright, 842 × 595 turned.
    EXPECT_EQ(Preview.PageSizeAtZoom(100), QSize(1123, 794));
    Preview.Print(1, 0, 2);
    EXPECT_EQ(PdfPageSizes(Dir->filePath("job1.pdf"), 3),
              QStringList({"595 x 842", "842 x 595", "595 x 842"}));
}

TEST_F(PrintPreviewTest, PageNumberAndStateErrors)
{
    TPrinter& p = PrinterUnderTest;
    const TPrinterOrientation before = p.Orientation();
    EXPECT_EQ(ErrorOf([&] { p.SetPageOrientation(poLandscape); }),
              QStringLiteral("Printer is not currently printing"));
    // A refused orientation call leaves the orientation unchanged.
    EXPECT_EQ(p.Orientation(), before);
    EXPECT_EQ(ErrorOf([&] { p.NewPage(poLandscape); }), QStringLiteral("Printer is not currently printing"));
    ASSERT_TRUE(p.BeginDoc(poPortrait));
    EXPECT_EQ(ErrorOf([&] { p.BeginDoc(poPortrait); }), QStringLiteral("Printing in progress"));
    QList<int> numbers{p.PageNumber()};
    p.NewPage(poLandscape);
    numbers << p.PageNumber();
    p.NewPage(poPortrait);
    numbers << p.PageNumber();
    p.EndDoc();
    // Page numbers start at 1 and grow by one with each NewPage.
    EXPECT_EQ(numbers, QList<int>({1, 2, 3}));
    // A job that starts in landscape after one that ended in portrait.
    ASSERT_TRUE(p.BeginDoc(poLandscape));
    p.EndDoc();
    EXPECT_EQ(PdfPageSizes(Dir->filePath("job2.pdf"), 1), QStringList({"842 x 595"}));
}

TEST_F(PrintPreviewTest, MarkLandsAtItsCentimetresOnPaper)
{
    Document({poPortrait, poLandscape});
    // The physical offset in device pixels of the 1200-dpi job: 0, and
    // 100 px (0.21 cm) that the margins lose.
    for (double offset : {0.0, 100.0}) {
        PrinterUnderTest.PdfOffsetX = PrinterUnderTest.PdfOffsetY = offset;
        // Asked is reset so each pass writes job1.pdf again.
        Asked = 0;
        Preview.Print(1, 0, 1);
        // 1200 dpi means 100 px is 100 / 1200 × 2.54 ≈ 0.21 cm, so the centre expected at 4.0 cm
        // moves to about 3.79 cm, or pixel 378 at 254 dpi.
        const double shift = offset / 1200 * 2.54;
        for (int pageNo : {1, 2}) {
            const QString png = Dir->filePath(QStringLiteral("page%1").arg(pageNo));
            RunTool(QStringLiteral("pdftoppm"),
                    {"-r", "254", "-png", "-singlefile", "-f", QString::number(pageNo), "-l",
                     QString::number(pageNo), Dir->filePath("job1.pdf"), png});
            QImage img(png + ".png");
            ASSERT_FALSE(img.isNull());
            // 100 px a cm: the square's centre is 2.5 + 1.5 cm across and
            // 1.5 + 1.5 cm down from the paper's edge.
            const double cx = 4.0 - shift, cy = 3.0 - shift;
            const auto dark = [&](double Xcm, double Ycm) {
                return qGray(img.pixel(int(Xcm * 100), int(Ycm * 100))) < 128;
            };
            EXPECT_TRUE(dark(cx, cy)) << offset << " page " << pageNo;
            // 0.45 cm from the centre still lies inside the square's 0.5 cm half-width; 0.6 cm
            // away on any side must be light.
            EXPECT_TRUE(dark(cx - 0.45, cy - 0.45)) << offset << " page " << pageNo;
            for (auto [dx, dy] : {std::pair{-0.6, 0.0}, {0.6, 0.0}, {0.0, -0.6}, {0.0, 0.6}})
                EXPECT_FALSE(dark(cx + dx, cy + dy))
                    << offset << " page " << pageNo << " " << dx << " " << dy;
        }
    }
}

TEST_F(PrintPreviewTest, RangesAndCopies)
{
    Document({poPortrait, poLandscape, poPortrait});
    // First and Last are zero-based page indexes, and Jobs is the expected job count. Sizes lists
    // the pages expected in job1.pdf.
    struct Case {
        int Copies, First, Last;
        bool CopiesSupported;
        int Jobs;
        QStringList Sizes;
    } cases[] = {
        {1, 1, 4, true, 1, {"842 x 595", "595 x 842"}},
        {0, 0, 2, true, 0, {}},
        {2, 2, 2, true, 1, {"595 x 842", "595 x 842"}},
        {3, 0, 0, false, 3, {"595 x 842"}},
        {1, 3, 5, true, 0, {}},
        {1, 0, -1, true, 0, {}},
    };
    for (const Case& c : cases) {
        Asked = 0;
        // Both counters are reset so each case names its first file job1.pdf.
        PrinterUnderTest.JobCount = 0;
        PrinterUnderTest.CopiesSupported = c.CopiesSupported;
        Preview.Print(c.Copies, c.First, c.Last);
        EXPECT_EQ(PrinterUnderTest.JobCount, c.Jobs) << c.Copies << c.First << c.Last;
        if (c.Jobs > 0) {
            EXPECT_EQ(PdfPageSizes(Dir->filePath("job1.pdf"), c.Sizes.size()), c.Sizes);
        }
        // Removing the files keeps a later case from reading a file left by this one.
        for (int i = 1; i <= c.Jobs; ++i)
            QFile::remove(Dir->filePath(QStringLiteral("job%1.pdf").arg(i)));
    }
}

TEST_F(PrintPreviewTest, NoPrinterAndFailingJob)
{
    Document({poPortrait});
    PrinterUnderTest.HidePdfPrinter = true;
    // With no printer at all, Print throws this text before any job starts.
    EXPECT_EQ(
        ErrorOf([&] { Preview.Print(1, 0, 0); }),
        QStringLiteral("Внимание !\r\nПечать невозможна, т.к. в системе не установлено ни одного принтера"));
    PrinterUnderTest.HidePdfPrinter = false;
    // A job that fails midway leaves the old file as it was.
    const QString target = Dir->filePath("job1.pdf");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // A job that fails midway leaves the old file as it was and aborts.
    PrinterUnderTest.AskFileName = [&](const QString&) { return target; };
    Preview.OnAfterDrawPage = [](TPrintPreview&, TPreviewCanvas&, int) {};
    bool thrown = false;
    try {
        ASSERT_TRUE(PrinterUnderTest.BeginDoc(poPortrait));
        PrinterUnderTest.Canvas().fillRect(0, 0, 100, 100, Qt::black);
        throw std::runtime_error("fault");
    } catch (const std::runtime_error&) {
        // After Abort the earlier file still holds "old" and the printer is no longer printing.
        PrinterUnderTest.Abort();
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_FALSE(PrinterUnderTest.Printing());
}

TEST_F(PrintPreviewTest, ZoomModes)
{
    Document({poPortrait, poLandscape});
    Preview.show();
    Preview.viewport()->resize(630, 430);
    // The client is the viewport; make it exactly 630 x 430.
    Preview.resize(630 + Preview.verticalScrollBar()->sizeHint().width(),
                   430 + Preview.horizontalScrollBar()->sizeHint().height());
    QCoreApplication::processEvents();
    ASSERT_EQ(Preview.viewport()->size(), QSize(630, 430));
    ASSERT_TRUE(Preview.Prepare());
    Preview.SetZoomMode(zmWholePage);
    // 30 px of surround is left out, and the whole-page fit takes the smaller ratio. For the
    // portrait page that is min(600 / 794, 400 / 1123) → 36 %.
    EXPECT_EQ(Preview.ZoomPercent(), 36);
    Preview.SetZoomMode(zmPageWidth);
    EXPECT_EQ(Preview.ZoomPercent(), RoundInt(600.0 / 794 * 100));
    // A page change re-applies the mode: the landscape page is wider.
    Preview.NextPage();
    EXPECT_EQ(Preview.ZoomPercent(), RoundInt(600.0 / 1123 * 100));
    // Zero, negative and over-5000 values are ignored, so the fit mode stays.
    for (int ignored : {0, -5, 5001})
        Preview.SetZoomPercent(ignored);
    EXPECT_EQ(Preview.ZoomMode(), zmPageWidth);
    Preview.SetZoomPercent(150);
    EXPECT_EQ(Preview.ZoomMode(), zmManual);
    EXPECT_EQ(Preview.ZoomPercent(), 150);
    // A resize re-applies the mode.
    Preview.SetZoomMode(zmWholePage);
    const int before = Preview.ZoomPercent();
    Preview.resize(Preview.width() + 400, Preview.height() + 400);
    QCoreApplication::processEvents();
    EXPECT_GT(Preview.ZoomPercent(), before);
    // The landscape page is shown: 1123 x 794 at 100 %.
    const QSize client = Preview.viewport()->size();
    // The expected zoom is the smaller of the width and height ratios for the 1123 × 794 landscape
    // page, each rounded.
    EXPECT_EQ(Preview.ZoomPercent(), std::min(RoundInt((client.width() - 30.0) / 1123 * 100),
                                              RoundInt((client.height() - 30.0) / 794 * 100)));
}

TEST_F(PrintPreviewTest, PrepareEventsAndPaging)
{
    QStringList log;
    Preview.OnBeforeDraw = [&](TPrintPreview&) { log << "before"; };
    Preview.OnAfterDraw = [&](TPrintPreview&) { log << "after"; };
    Preview.OnDrawDocument = [&](TPrintPreview&) { log << "draw"; };
    Preview.OnPageChange = [&](TPrintPreview&, int i) { log << QStringLiteral("page %1").arg(i); };
    // With no page drawn, Prepare fails. It still fires before, draw and after in that order.
    EXPECT_FALSE(Preview.Prepare());
    EXPECT_FALSE(Preview.Prepared());
    EXPECT_EQ(log, QStringList({"before", "draw", "after"}));
    log.clear();
    Document({poPortrait, poPortrait});
    // Wraps the drawing callback so Document's drawing runs, but the event log no longer gets
    // "draw".
    Preview.OnDrawDocument = [&, draw = Preview.OnDrawDocument](TPrintPreview& P) { draw(P); };
    ASSERT_TRUE(Preview.Prepare());
    EXPECT_EQ(Preview.PageIndex(), 0);
    log.clear();
    // PriorPage on page 0 and NextPage on the last page do nothing. Only the step to page 1 raises
    // OnPageChange.
    Preview.PriorPage();
    Preview.NextPage();
    Preview.NextPage();
    EXPECT_EQ(log, QStringList({"page 1"}));
    // With 2 pages the valid indexes are 0 and 1, so 2 is refused and the index is named in the
    // text.
    EXPECT_EQ(ErrorOf([&] { Preview.SetPageIndex(2); }), QStringLiteral("Page index out of bounds (2)"));
}

TEST_F(PrintPreviewTest, PaintsPageOnSurround)
{
    Document({poPortrait});
    Preview.show();
    Preview.Prepare();
    Preview.SetZoomPercent(20);
    const QImage img = Preview.viewport()->grab().toImage();
    const QRect page = Preview.PageRect();
    EXPECT_GE(page.left(), 15);
    // At 20 % the page is centred between 15 px margins: left = 15 + (viewport width − page width
    // − 30) / 2.
    EXPECT_EQ(page.left(), 15 + (Preview.viewport()->width() - (page.width() + 30)) / 2);
    EXPECT_EQ(QColor(img.pixel(page.left() - 5, page.top() + 20)), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(QColor(img.pixel(page.center())), QColor(Qt::white));
    // Without the focus: a black one-pixel frame.
    EXPECT_EQ(QColor(img.pixel(page.left(), page.center().y())), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(page.left() + 2, page.center().y())), QColor(Qt::white));
}

TEST_F(PrintPreviewTest, ScrollBarsAndScrolling)
{
    Document({poPortrait});
    Preview.show();
    Preview.resize(630 + Preview.verticalScrollBar()->sizeHint().width(),
                   430 + Preview.horizontalScrollBar()->sizeHint().height());
    QCoreApplication::processEvents();
    ASSERT_EQ(Preview.viewport()->size(), QSize(630, 430));
    ASSERT_TRUE(Preview.Prepare());
    const QScrollBar* h = Preview.horizontalScrollBar();
    const QScrollBar* v = Preview.verticalScrollBar();
    // At 100 % the content is the page plus 30 px of surround. For example, 794 + 30 − 630 = 194
    // and 1123 + 30 − 430 = 723.
    EXPECT_EQ(h->maximum(), 794 + 30 - 630);
    EXPECT_EQ(v->maximum(), 1123 + 30 - 430);
    EXPECT_EQ(h->singleStep(), 38);
    // The page step is the viewport share of the range: 630 × 194 / 824 ≈ 148 and 430 × 723 / 1153
    // ≈ 270.
    EXPECT_EQ(h->pageStep(), RoundInt(630.0 * 194 / 824));
    EXPECT_EQ(v->pageStep(), RoundInt(430.0 * 723 / 1153));
    // Nothing to scroll: the bar stays, disabled.
    Preview.SetZoomPercent(10);
    EXPECT_FALSE(h->isEnabled());
    EXPECT_TRUE(h->isVisible());
    Preview.SetZoomPercent(100);
    // What scrolling moves matches a full repaint.
    Preview.verticalScrollBar()->setValue(300);
    Preview.horizontalScrollBar()->setValue(57);
    // The wait lets the scroll paint. The grabbed image must then equal a full repaint.
    QTest::qWait(50);
    const QImage scrolled = Preview.viewport()->grab().toImage();
    Preview.viewport()->repaint();
    EXPECT_EQ(Preview.viewport()->grab().toImage(), scrolled);
}

TEST_F(PrintPreviewTest, FocusFrame)
{
    Document({poPortrait});
    Preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Preview));
    Preview.Prepare();
    Preview.SetZoomPercent(20);
    // Focus needs the window exposed and active. The focused frame is 4 px of dark blue, with
    // white just inside it.
    Preview.activateWindow();
    Preview.setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Preview.hasFocus());
    const QImage img = Preview.viewport()->grab().toImage();
    const QRect page = Preview.PageRect();
    const int y = page.center().y();
    for (int dx = 0; dx < 4; ++dx)
        EXPECT_EQ(QColor(img.pixel(page.left() + dx, y)), QColor(0, 0, 128)) << dx;
    EXPECT_EQ(QColor(img.pixel(page.left() + 4, y)), QColor(Qt::white));
}

namespace {

// When Accept is set, ExecutePrint selects Printer and copies Answer into the request. It records
// the page count either way. Setup and printer choice set the index even when declining.
class TScriptedDialogs : public IPrintDialogs {
public:
    bool Accept = true;
    TPrintRequest Answer;
    int Printer = -1;
    int AskedPages = 0;
    bool ExecutePrint(TPrinter& printer, int pageCount, TPrintRequest& request) override
    {
        AskedPages = pageCount;
        if (Accept) {
            printer.SetPrinterIndex(Printer);
            request = Answer;
        }
        return Accept;
    }
    bool ExecuteSetup(TPrinter& printer) override
    {
        printer.SetPrinterIndex(Printer);
        return Accept;
    }
    bool ExecutePrinterChoice(TPrinter& printer) override { return ExecuteSetup(printer); }
};

} // namespace

TEST_F(PrintPreviewTest, PrintDialogChoosesWhatTheJobUses)
{
    Document({poPortrait, poLandscape, poPortrait});
    TScriptedDialogs dialogs;
    // The results show this as first page 1, last page 4 and one copy; the job holds pages 1 and
    // 2, with the last cut to the document.
    dialogs.Answer = {1, 4, 1};
    dialogs.Printer = 0; // "PDF file", the only one listed here
    // PrintWithDialog prepares the preview itself and passes the page count, 3, to the dialog.
    EXPECT_TRUE(PrintWithDialog(Preview, dialogs));
    EXPECT_EQ(dialogs.AskedPages, 3);
    EXPECT_EQ(PdfPageSizes(Dir->filePath("job1.pdf"), 2), QStringList({"842 x 595", "595 x 842"}));
    dialogs.Accept = false;
    EXPECT_FALSE(PrintWithDialog(Preview, dialogs));
    // A declined dialog starts no job, so only one file name was ever asked for.
    EXPECT_EQ(Asked, 1);
    // A printer outside the list is refused before any job.
    dialogs.Accept = true;
    dialogs.Printer = 5;
    EXPECT_EQ(ErrorOf([&] { PrintWithDialog(Preview, dialogs); }),
              QStringLiteral("Printer selected is not valid"));
}

TEST_F(PrintPreviewTest, PrintDialogsCurrentPagePrintsThePageShown)
{
    Document({poPortrait, poLandscape, poPortrait});
    ASSERT_TRUE(Preview.Prepare());
    Preview.SetPageIndex(1);
    TScriptedDialogs dialogs;
    // CurrentPage overrides the 0–2 range, so only the shown landscape page 1 is printed.
    dialogs.Answer = {0, 2, 1, true};
    dialogs.Printer = 0;
    EXPECT_TRUE(PrintWithDialog(Preview, dialogs));
    EXPECT_EQ(PdfPageSizes(Dir->filePath("job1.pdf"), 3), QStringList({"842 x 595"}));
}

TEST_F(PrintPreviewTest, ShellPrintWithoutPrinterSaysSo)
{
    TFakeMessageService messages;
    PrinterUnderTest.HidePdfPrinter = true;
    TPrintingLibrary library(PrinterUnderTest, messages);
    // CanPrint reports the missing printer once through the message service. Once the PDF printer
    // is listed again it passes without a message.
    EXPECT_FALSE(library.CanPrint());
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_EQ(messages.Asked[0].Text, NoPrinterText());
    PrinterUnderTest.HidePdfPrinter = false;
    EXPECT_TRUE(library.CanPrint());
    EXPECT_EQ(messages.Asked.size(), 1);
}

namespace {

// A style that, like the desktop themes under X, puts icons on a button
// box's standard buttons.
class TButtonIconsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Forces the hint on whatever the wrapped style says, so a missing icon proves the boxes clear
    // icons themselves.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

TEST_F(PrintPreviewTest, PrintBoxesButtonsHaveNoIcons)
{
    const QString kept = QApplication::style()->name();
    // The current style is wrapped and, through the scope guard, restored even when an assertion
    // ends the test early.
    QApplication::setStyle(new TButtonIconsStyle(QStyleFactory::create(kept)));
    const auto restore = qScopeGuard([&] { QApplication::setStyle(kept); });
    PrinterUnderTest.SystemPrinters = [] { return QStringList({"Kyocera FS-1020"}); };
    TQtPrintDialogs dialogs;
    const std::function<void()> boxes[] = {
        [&] {
            TPrintRequest request{0, 0, 1};
            dialogs.ExecutePrint(PrinterUnderTest, 1, request);
        },
        [&] { dialogs.ExecuteSetup(PrinterUnderTest); },
        [&] { dialogs.ExecutePrinterChoice(PrinterUnderTest); },
    };
    for (const auto& open : boxes) {
        QStringList texts;
        // Runs once the modal box opens. It collects the button texts and checks that each has no
        // icon, then rejects the box so the call returns.
        OnModal<QDialog>([&](QDialog& d) {
            for (QPushButton* b : d.findChildren<QPushButton*>()) {
                texts << b->text();
                EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
            }
            d.reject();
        });
        open();
        EXPECT_EQ(texts, QStringList({QStringLiteral("ОК"), QStringLiteral("Отмена")}));
    }
}

TEST_F(PrintPreviewTest, QtPrintDialogAnswersRangeAndCopies)
{
    PrinterUnderTest.SystemPrinters = [] { return QStringList({"Kyocera FS-1020"}); };
    TQtPrintDialogs dialogs;
    const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
    // Screenshots are saved only when the folder variable is set.
    OnModal<QDialog>([&](QDialog& d) {
        if (!folder.isEmpty())
            d.grab().save(folder + "/print_dialog.png");
        auto* printers = d.findChild<QComboBox*>();
        ASSERT_TRUE(printers);
        // The list holds the one system printer and then the PDF printer.
        EXPECT_EQ(printers->count(), 2);
        EXPECT_EQ(printers->itemText(1), TPrinter::PdfPrinterName());
        printers->setCurrentIndex(1);
        const auto radios = d.findChildren<QRadioButton*>();
        radios[1]->setChecked(true);
        const auto spins = d.findChildren<QSpinBox*>();
        ASSERT_EQ(spins.size(), 3);
        // The spins take the 1-based pages 2 to 3 and 4 copies. The request receives zero-based
        // First 1 and Last 2.
        spins[0]->setValue(2);
        spins[1]->setValue(3);
        spins[2]->setValue(4);
        d.accept();
    });
    TPrintRequest request{0, 2, 1};
    ASSERT_TRUE(dialogs.ExecutePrint(PrinterUnderTest, 3, request));
    EXPECT_EQ(PrinterUnderTest.PrinterIndex(), 1);
    EXPECT_TRUE(PrinterUnderTest.IsPdfPrinter());
    EXPECT_EQ(request.First, 1);
    EXPECT_EQ(request.Last, 2);
    EXPECT_EQ(request.Copies, 4);
    EXPECT_FALSE(request.CurrentPage);

    OnModal<QDialog>([&](QDialog& d) {
        // The third radio turns on CurrentPage in the request.
        d.findChildren<QRadioButton*>()[2]->setChecked(true);
        d.accept();
    });
    ASSERT_TRUE(dialogs.ExecutePrint(PrinterUnderTest, 3, request));
    EXPECT_TRUE(request.CurrentPage);
}

TEST_F(PrintPreviewTest, PrintSetupOffersThePrintersOwnPaperAndOrientation)
{
    // A desk printer without the large sheets, then the program's PDF printer.
    PrinterUnderTest.SystemPrinters = [] { return QStringList({"Kyocera FS-1020"}); };
    PrinterUnderTest.SystemPaperSizes = [](const QString&) {
        return QList<QPageSize>{QPageSize(QPageSize::A4), QPageSize(QPageSize::A3), QPageSize(QPageSize::A5)};
    };
    TQtPrintDialogs dialogs;
    // Keeps only the first word of each item, the paper name, and drops the dimensions that follow
    // it.
    const auto names = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i).section(u' ', 0, 0);
        return out;
    };
    const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
    OnModal<QDialog>([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройка печати"));
        auto* papers = d.findChild<QComboBox*>(QStringLiteral("PaperSize"));
        ASSERT_TRUE(papers);
        QComboBox* printers = nullptr;
        for (QComboBox* box : d.findChildren<QComboBox*>())
            if (box != papers)
                printers = box;
        ASSERT_TRUE(printers);
        EXPECT_EQ(printers->itemText(1), QStringLiteral("Файл PDF"));
        EXPECT_EQ(names(papers), QStringList({"A4", "A3", "A5"}));
        EXPECT_EQ(papers->currentText().section(u' ', 0, 0), QStringLiteral("A4"));
        // The PDF printer offers A0 to A5, and A4 stays chosen because this printer has it too.
        printers->setCurrentIndex(1);
        const QStringList pdf = names(papers);
        for (const char* size : {"A0", "A1", "A2", "A3", "A4", "A5"})
            EXPECT_TRUE(pdf.contains(QString::fromLatin1(size))) << size;
        // The paper chosen stays when the next printer has it too.
        EXPECT_EQ(papers->currentText().section(u' ', 0, 0), QStringLiteral("A4"));
        papers->setCurrentIndex(int(pdf.indexOf(QStringLiteral("A1"))));
        // A1 is missing on the first printer, so its list returns to A4, A3 and A5.
        printers->setCurrentIndex(0);
        EXPECT_EQ(names(papers), QStringList({"A4", "A3", "A5"})) << "no A0 or A1 on the desk printer";
        printers->setCurrentIndex(1);
        papers->setCurrentIndex(int(pdf.indexOf(QStringLiteral("A3"))));
        const auto radios = d.findChildren<QRadioButton*>();
        ASSERT_EQ(radios.size(), 2);
        EXPECT_TRUE(radios[0]->isChecked());
        radios[1]->setChecked(true);
        if (!folder.isEmpty())
            d.grab().save(folder + "/print_setup.png");
        d.accept();
    });
    ASSERT_TRUE(dialogs.ExecuteSetup(PrinterUnderTest));
    EXPECT_TRUE(PrinterUnderTest.IsPdfPrinter());
    EXPECT_EQ(PrinterUnderTest.Paper.id(), QPageSize::A3);
    EXPECT_EQ(PrinterUnderTest.PaperOrientation, poLandscape);

    // Cancel changes nothing.
    OnModal<QDialog>([&](QDialog& d) {
        d.findChild<QComboBox*>(QStringLiteral("PaperSize"))->setCurrentIndex(0);
        d.reject();
    });
    EXPECT_FALSE(dialogs.ExecuteSetup(PrinterUnderTest));
    EXPECT_EQ(PrinterUnderTest.Paper.id(), QPageSize::A3);

    // A job of the chosen paper; the report pages keep their own.
    ASSERT_TRUE(PrinterUnderTest.BeginDoc(PrinterUnderTest.PaperOrientation));
    PrinterUnderTest.EndDoc();
    EXPECT_EQ(PdfPageSizes(Dir->filePath("job1.pdf"), 1), QStringList({"1191 x 842"}));
    Document({poPortrait});
    Preview.Print(1, 0, 0);
    EXPECT_EQ(PdfPageSizes(Dir->filePath("job2.pdf"), 1), QStringList({"595 x 842"}));
}

TEST_F(PrintPreviewTest, PrinterChoiceOffersThePrinterAlone)
{
    PrinterUnderTest.SystemPrinters = [] { return QStringList({"Kyocera FS-1020"}); };
    PrinterUnderTest.SetPrinterIndex(0);
    // What the schema's setup chose stays for the schema.
    PrinterUnderTest.Paper = QPageSize(QPageSize::A3);
    PrinterUnderTest.PaperOrientation = poLandscape;
    TQtPrintDialogs dialogs;
    const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
    OnModal<QDialog>([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройка печати"));
        // This box has no paper list and no orientation radios, only the one printer combo.
        EXPECT_FALSE(d.findChild<QComboBox*>(QStringLiteral("PaperSize")));
        EXPECT_TRUE(d.findChildren<QRadioButton*>().isEmpty()) << "no orientation";
        const auto boxes = d.findChildren<QComboBox*>();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]->itemText(0), QStringLiteral("Kyocera FS-1020"));
        EXPECT_EQ(boxes[0]->itemText(1), QStringLiteral("Файл PDF"));
        boxes[0]->setCurrentIndex(1);
        if (!folder.isEmpty())
            d.grab().save(folder + "/print_printer.png");
        d.accept();
    });
    ASSERT_TRUE(dialogs.ExecutePrinterChoice(PrinterUnderTest));
    EXPECT_TRUE(PrinterUnderTest.IsPdfPrinter());
    EXPECT_EQ(PrinterUnderTest.Paper.id(), QPageSize::A3);
    EXPECT_EQ(PrinterUnderTest.PaperOrientation, poLandscape);

    // Cancel keeps the printer.
    OnModal<QDialog>([&](QDialog& d) {
        d.findChild<QComboBox*>()->setCurrentIndex(0);
        d.reject();
    });
    EXPECT_FALSE(dialogs.ExecutePrinterChoice(PrinterUnderTest));
    EXPECT_TRUE(PrinterUnderTest.IsPdfPrinter());
}

TEST_F(PrintPreviewTest, PdfFileThatCannotBeWrittenIsSaidWithItsNameAndReason)
{
    Document({poPortrait, poPortrait});
    // The subfolder does not exist, so writing the PDF must fail.
    const QString target = Dir->filePath(QStringLiteral("нет/отчёт.pdf"));
    PrinterUnderTest.AskFileName = [&](const QString&) { return target; };
    const QString text = ErrorOf([&] { Preview.Print(1, 0, 1); });
    // The text starts with the message prefix, the full path and a CRLF. It must carry neither of
    // the English words "Printer" and "Operation", and printing must have stopped.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ошибка при записи данных в файл ") + target + "\r\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Printer")));
    EXPECT_FALSE(text.contains(QStringLiteral("Operation")));
    EXPECT_FALSE(PrinterUnderTest.Printing());
}
