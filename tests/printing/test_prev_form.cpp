/*
 * Tests the preview form that wraps a print preview. A fixture builds the form with a fake message
 * service and with print dialogs that always decline. Its builder draws one text line per page.
 * Each test calls Make, sets the form's options and calls PrepareReport, which runs the builder
 * into the preview document. It then reads back the page label, the page list, the zoom box or
 * toolbar actions. PageTexts replays a stored page so footer texts can be looked for among the
 * strings drawn on it.
 */
#include "printing/PrevForm.h"

#include "app/common/ToolIcons.h"

#include "model/canvas/RecordingCanvas.h"
#include "model/printing/DevicesReport.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintPreview.h"
#include "printing/ProgressForm.h"
#include "tests/support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace {

// Every dialog call returns false and touches neither the printer nor the request, so nothing in
// these tests can reach a real dialog or start a print job.
class TNoDialogs : public IPrintDialogs {
public:
    bool ExecutePrint(TPrinter&, int, TPrintRequest&) override { return false; }
    bool ExecuteSetup(TPrinter&) override { return false; }
    bool ExecutePrinterChoice(TPrinter&) override { return false; }
};

// Page texts as recorded.
QStringList PageTexts(const TPreviewDocument& Doc, int Page)
{
    // Replaying into a fresh recording canvas gives the page's drawing calls in order; only calls
    // that carry text are kept, so fills and lines drop out.
    TRecordingCanvas r;
    Doc.Page(Page).Recording()->Replay(r);
    QStringList out;
    for (const TRecordedCall& c : r.Calls())
        if (!c.Text.isEmpty())
            out << c.Text;
    return out;
}

class PrevForm : public ::testing::Test {
protected:
    // Replaces any earlier form, so a test may call Make once per case. The builder captures Pages
    // and Orientation by value because it runs later, inside PrepareReport.
    void Make(int Pages, TPrinterOrientation Orientation = poPortrait)
    {
        Form = std::make_unique<TPrevForm>(Messages, Dialogs);
        // The footer test expects only the base name of this path, "north.tnv", in the footer
        // text.
        Form->FileName = QStringLiteral("/шахты/north.tnv");
        Form->Builder = [Pages, Orientation](TPreviewDocument& doc) {
            auto canvas = doc.BeginDocument(Orientation);
            for (int i = 0; i < Pages; ++i) {
                // The first page comes from BeginDocument, so NewPage is only needed from the
                // second page on: two pages mean one NewPage call.
                if (i)
                    doc.NewPage(*canvas, Orientation);
                // Page numbers in the text are 1-based: the first page reads "Содержимое 1".
                canvas->TextOut(0, 0, QStringLiteral("Содержимое %1").arg(i + 1));
            }
            doc.EndDocument(std::move(canvas));
        };
    }

    // Messages and Dialogs are declared before Form, so the form, which is given both, is
    // destroyed before them.
    TFakeMessageService Messages;
    TNoDialogs Dialogs;
    std::unique_ptr<TPrevForm> Form;
};

} // namespace

// Before PrepareReport the label reads "0/0". The paper is 21 × 29.7 cm with fixed margins at 38
// pixels per cm, and no progress form stays open after a successful build.
TEST_F(PrevForm, StartsWithTheReportPaperAndHundredPercent)
{
    Make(3);
    TPrintPreview& p = *Form->PrintPreview();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Предварительный просмотр"));
    EXPECT_TRUE(Form->windowState() & Qt::WindowMaximized);
    EXPECT_DOUBLE_EQ(p.PaperWidthCM(), 21);
    EXPECT_DOUBLE_EQ(p.PaperHeightCM(), 29.7);
    EXPECT_DOUBLE_EQ(p.Margins().Left(), 2.5);
    EXPECT_DOUBLE_EQ(p.Margins().Top(), 1.5);
    EXPECT_DOUBLE_EQ(p.Margins().Right(), 1.5);
    EXPECT_DOUBLE_EQ(p.Margins().Bottom(), 0.7);
    EXPECT_EQ(p.PixelsPerCM(), 38);
    EXPECT_EQ(Form->PageLabel()->text(), QStringLiteral("0/0"));
    ASSERT_TRUE(Form->PrepareReport());
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_EQ(Form->ZoomBox()->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(p.ZoomPercent(), 100);
    EXPECT_EQ(Form->PageLabel()->text(), QStringLiteral("1/3"));
    EXPECT_EQ(Form->PagesBox()->count(), 3);
    // First and previous off on the first page, next and last on.
    EXPECT_FALSE(Form->Action(2)->isEnabled());
    EXPECT_TRUE(Form->Action(5)->isEnabled());
    // LastPage moves to index 2, and both the label and the page box follow it; Action(4) is off
    // there.
    p.LastPage();
    EXPECT_EQ(Form->PageLabel()->text(), QStringLiteral("3/3"));
    EXPECT_EQ(Form->PagesBox()->currentIndex(), 2);
    EXPECT_FALSE(Form->Action(4)->isEnabled());
}

TEST_F(PrevForm, FooterLeavesTheTitlePageOut)
{
    // Each case gives the page-number and title-page options and whether pages 0 and 1 carry a
    // footer. A title page drops only the first page's footer; with numbers off, no page has one.
    const struct {
        bool numbers, title;
        bool firstHasFooter, secondHasFooter;
    } cases[] = {{true, true, false, true}, {true, false, true, true}, {false, false, false, false}};
    for (const auto& c : cases) {
        // A fresh form per case keeps one case's built document from being read by the next.
        Make(2);
        Form->PageNumbers = c.numbers;
        Form->TitlePage = c.title;
        ASSERT_TRUE(Form->PrepareReport());
        const TPreviewDocument& d = Form->PrintPreview()->Document();
        const QString file = QStringLiteral("Тарнувель. Файл \"north.tnv\"");
        EXPECT_EQ(PageTexts(d, 0).contains(QStringLiteral("Страница 1")), c.firstHasFooter);
        // The file line appears exactly where the first page's number does, so it belongs to the
        // same footer.
        EXPECT_EQ(PageTexts(d, 0).contains(file), c.firstHasFooter);
        EXPECT_EQ(PageTexts(d, 1).contains(QStringLiteral("Страница 2")), c.secondHasFooter);
    }
}

TEST_F(PrevForm, ZoomStepsAndFitModes)
{
    // Landscape pages in a 900 × 700 window give fit zooms that differ from the presets. Box index
    // 8 picks the whole-page fit, index 7 the page-width fit and index 6 ends at 200.
    Make(2, poLandscape);
    Form->resize(900, 700);
    ASSERT_TRUE(Form->PrepareReport());
    TPrintPreview& p = *Form->PrintPreview();
    QComboBox* zoom = Form->ZoomBox();
    zoom->setCurrentIndex(8);
    Form->ZoomChosen();
    EXPECT_EQ(p.ZoomMode(), zmWholePage);
    const int fit = p.ZoomPercent();
    // After a fit, the box shows the computed percentage, and the page at that zoom fits inside
    // the viewport both ways.
    EXPECT_EQ(zoom->currentText(), QStringLiteral("%1%").arg(fit));
    const QSize page = p.PageSizeAtZoom(fit);
    EXPECT_LE(page.width(), p.viewport()->width());
    EXPECT_LE(page.height(), p.viewport()->height());
    Form->ZoomIn();
    const int presets[] = {10, 25, 50, 75, 100, 150, 200};
    // The expected step up is the first preset above the fit, or 200 if none is. For example, a
    // fit of 63 steps to 75, and stepping leaves the fit mode for manual.
    int above = 200;
    for (int v : presets)
        if (v > fit) {
            above = v;
            break;
        }
    EXPECT_EQ(p.ZoomPercent(), above);
    EXPECT_EQ(p.ZoomMode(), zmManual);

    zoom->setCurrentIndex(7);
    Form->ZoomChosen();
    const int width = p.ZoomPercent();
    Form->ZoomOut();
    // The expected step down is the last preset below the page-width zoom, or 10 if none is. For
    // example, 87 steps down to 75.
    int below = 10;
    for (int v : presets)
        if (v < width)
            below = v;
    EXPECT_EQ(p.ZoomPercent(), below);

    // At the ends the steps do nothing.
    zoom->setCurrentIndex(6);
    Form->ZoomChosen();
    // At 200, Action(0) is off, and ZoomIn leaves the zoom at 200.
    EXPECT_FALSE(Form->Action(0)->isEnabled());
    Form->ZoomIn();
    EXPECT_EQ(p.ZoomPercent(), 200);
}

TEST_F(PrevForm, BadZoomTextKeepsTheZoom)
{
    Make(1);
    ASSERT_TRUE(Form->PrepareReport());
    // "abc" is no number, "0" and "0%" are zero, "5001%" is too large and "" is empty. Each must
    // raise exactly one message and keep the zoom at 100.
    for (const char* text : {"abc", "0", "0%", "5001%", ""}) {
        // Cleared per entry so the size check counts only this entry's message.
        Messages.Asked.clear();
        Form->ZoomBox()->setEditText(QString::fromUtf8(text));
        Form->ZoomChosen();
        ASSERT_EQ(Messages.Asked.size(), 1) << text;
        EXPECT_EQ(Messages.Asked[0].Text, QStringLiteral("Неверно указан масштаб"));
        EXPECT_EQ(Form->PrintPreview()->ZoomPercent(), 100) << text;
    }
    // A value outside the preset list is taken as typed, with its percent sign.
    Form->ZoomBox()->setEditText(QStringLiteral("130%"));
    Form->ZoomChosen();
    EXPECT_EQ(Form->PrintPreview()->ZoomPercent(), 130);
}

TEST_F(PrevForm, FailingBuilderShowsTheMessage)
{
    Make(1);
    // The builder completes the document and only then throws. A finished document is still
    // refused: PrepareReport returns false, the preview stays unprepared and the error text is
    // shown with the program caption.
    Form->Builder = [](TPreviewDocument& doc) {
        auto canvas = doc.BeginDocument(poPortrait);
        doc.EndDocument(std::move(canvas));
        throw EPrintError(QStringLiteral("Сбой построения"));
    };
    EXPECT_FALSE(Form->PrepareReport());
    ASSERT_EQ(Messages.Asked.size(), 1);
    EXPECT_EQ(Messages.Asked[0].Caption, ProgramCaption());
    EXPECT_EQ(Messages.Asked[0].Text, QStringLiteral("Сбой построения"));
    EXPECT_EQ(Messages.Asked[0].Icon, TMessageIcon::Error);
    EXPECT_FALSE(Form->PrintPreview()->Prepared());
    EXPECT_EQ(ProgressForm(), nullptr);
}

TEST_F(PrevForm, AResizeInAFitModeShowsTheZoomItComputed)
{
    Make(1);
    // The form starts maximized, so it must be brought to the normal state for resize to take
    // effect. It must also be exposed so resize events reach the preview.
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(900, 700);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(Form->PrepareReport());
    TPrintPreview& p = *Form->PrintPreview();
    for (int mode : {7, 8}) {
        Form->ZoomBox()->setCurrentIndex(mode);
        Form->ZoomChosen();
        const int before = p.ZoomPercent();
        // Shrinking 900 × 700 to 550 × 450 must change the fitted zoom, and the box must show the
        // new value. processEvents delivers the resize first.
        Form->resize(Form->width() / 2 + 100, Form->height() / 2 + 100);
        QApplication::processEvents();
        ASSERT_NE(p.ZoomPercent(), before) << mode;
        EXPECT_EQ(Form->ZoomBox()->currentText(), QStringLiteral("%1%").arg(p.ZoomPercent())) << mode;
        Form->resize(900, 700);
        QApplication::processEvents();
        EXPECT_EQ(Form->ZoomBox()->currentText(), QStringLiteral("%1%").arg(p.ZoomPercent())) << mode;
    }
    // A manual zoom stays what it is.
    Form->ZoomBox()->setCurrentIndex(4);
    Form->ZoomChosen();
    Form->resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(Form->ZoomBox()->currentText(), QStringLiteral("100%"));
}

TEST_F(PrevForm, ThePrintButtonShowsAPrinter)
{
    Make(1);
    // Both icons are rendered at 16 × 16 and converted to ARGB32, so the comparison depends on
    // pixels alone and not on the image format. The icon must match the print tool icon and differ
    // from the style's save icon.
    const QImage shown = Form->Action(10)->icon().pixmap(16, 16).toImage();
    const QImage printer = ToolIcon(QStringLiteral("print")).pixmap(16, 16).toImage();
    ASSERT_FALSE(printer.isNull());
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), printer.convertToFormat(QImage::Format_ARGB32));
    const QImage disk =
        Form->style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(16, 16).toImage();
    EXPECT_NE(shown.convertToFormat(QImage::Format_ARGB32), disk.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(PrevForm, TheHelpButtonShowsAHelpPictureAtToolbarSize)
{
    Make(1);
    // The help action is found by its object name and must sit on the toolbar; it is rendered at
    // the toolbar's own icon height.
    auto* help = Form->findChild<QAction*>(QStringLiteral("BtnHelp"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->text(), QStringLiteral("Справка"));
    auto* bar = Form->findChild<QToolBar*>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->actions().contains(help));
    const int size = bar->iconSize().height();
    const QImage shown = help->icon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    // A blue disc with a white question mark, not the style's red cross.
    int blue = 0, red = 0, white = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Mostly transparent pixels are skipped. Blue means blue exceeds red by more than 60,
            // red means the reverse, and white means all three channels are above 200.
            if (c.alpha() < 128)
                continue;
            if (c.blue() > c.red() + 60)
                ++blue;
            else if (c.red() > c.blue() + 60)
                ++red;
            else if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                ++white;
        }
    // For example, at a 24-pixel icon size, more than 192 pixels must be blue; no red pixel is
    // allowed, and more than 4 must be white.
    EXPECT_GT(blue, size * size / 3);
    EXPECT_EQ(red, 0);
    EXPECT_GT(white, 4);
}
