/*
 * Tests the image export dialog TSaveBMPForm directly and through ShowExportDialog. Direct tests
 * call Setup with a 400 by 300 visible and a 1000 by 600 whole area and check which controls each
 * image kind shows, how the scale box filters typed and pasted text, the sizes derived from scale,
 * area and depth, and the refusal of an invalid scale. ExportDialogRun builds a scheme of two
 * nodes and one branch, so ShowExportDialog, answered through OnModal, writes real files, reports
 * failures through the fake message service and drives an IProgress.
 */
#include "model/canvas/Metafile.h"
#include "schema2d/dialogs/SaveBmpUnit.h"

#include "app/common/Help.h"
#include "model/base/Numbers.h"
#include "model/base/Progress.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaPrintSource.h"
#include "model/schema/SchemaView.h"
#include "schema2d/dialogs/ModalResult.h"
#include "tests/app/support/ModalSupport.h"
#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QApplication>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const TRect Visible{0, 0, 400, 300};
const TRect Whole{0, 0, 1000, 600};

// Clears the box, then types key by key so the box's key filter applies, which setText would
// bypass.
void TypeScale(TSaveBMPForm& form, const QString& text)
{
    form.ScaleBox()->lineEdit()->selectAll();
    form.ScaleBox()->lineEdit()->del();
    QTest::keyClicks(form.ScaleBox()->lineEdit(), text);
}

TEST(SaveBMPForm, CaptionHelpAndControlsByKind)
{
    const struct {
        TImageKind Kind;
        const char* Caption;
        int Help;
        bool Area, Palette, Jpeg;
    } cases[] = {
        {ikBitmap, "Экспорт схемы в Windows Bitmap", 112, true, true, false},
        {ikJpeg, "Экспорт схемы в JPEG", 113, true, false, true},
        {ikMetafile, "Экспорт схемы в Windows Metafile", 114, false, false, false},
    };
    for (const auto& c : cases) {
        TFakeMessageService messages;
        TSaveBMPForm form(messages);
        form.Setup(QStringLiteral("a"), Visible, Whole, c.Kind, 40, 50);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(OwnHelpContext(&form), c.Help);
        EXPECT_EQ(form.AreaGroup()->isVisibleTo(&form), c.Area);
        EXPECT_EQ(form.PaletteGroup()->isVisibleTo(&form), c.Palette);
        EXPECT_EQ(form.FileSizeLabel()->isVisibleTo(&form), c.Palette);
        EXPECT_EQ(form.QualityGroup()->isVisibleTo(&form), c.Jpeg);
        EXPECT_EQ(form.ColourGroup()->isVisibleTo(&form), c.Jpeg);
        EXPECT_EQ(form.ScaleBox()->currentText(), QStringLiteral("100%"));
        EXPECT_EQ(form.ScaleBox()->count(), 9);
        // At 100% the labels show the whole area plus the 40 and 50 given to Setup: 1000 + 90 =
        // 1090 and 600 + 90 = 690.
        EXPECT_EQ(form.WidthLabel()->text(), QStringLiteral("1090 пикс"));
        EXPECT_EQ(form.HeightLabel()->text(), QStringLiteral("690 пикс"));
        EXPECT_EQ(form.Choice().BitsPerPixel, 8);
        EXPECT_EQ(form.Choice().Jpeg.Quality, 75);
        // The caption fits beside the title bar's icon and buttons.
        form.show();
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The dialog must be wide enough for its bold title plus 100 pixels.
        EXPECT_GE(form.width(), QFontMetrics(bold).horizontalAdvance(form.windowTitle()) + 100) << c.Caption;
    }
}

// Typed scales stay as typed: no entry of the list completes them.
TEST(SaveBMPForm, TypedScalesAreNotCompletedFromTheList)
{
    for (const char* typed : {"50", "30", "5", "15", "20", "60"}) {
        TFakeMessageService messages;
        TSaveBMPForm form(messages);
        form.Setup(QStringLiteral("a"), Visible, Whole, ikBitmap, 40, 50);
        form.show();
        TypeScale(form, QString::fromUtf8(typed));
        EXPECT_EQ(form.ScaleBox()->currentText(), QString::fromUtf8(typed));
        EXPECT_DOUBLE_EQ(form.Choice().Scale, QByteArray(typed).toInt() / 100.0) << typed;
    }
    TFakeMessageService messages;
    TSaveBMPForm form(messages);
    form.Setup(QStringLiteral("a"), Visible, Whole, ikBitmap, 40, 50);
    form.show();
    TypeScale(form, QStringLiteral("50"));
    // Leaving the box with Tab keeps "50" and the width follows: 500 + 90 = 590.
    QTest::keyClick(form.ScaleBox()->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(form.ScaleBox()->currentText(), QStringLiteral("50"));
    EXPECT_EQ(form.WidthLabel()->text(), QStringLiteral("590 пикс"));
}

// Typed, the scale takes digits, Backspace and Enter only; pasted, digits
// with at most the list's own trailing "%".
TEST(SaveBMPForm, TheScaleTakesDigitsTypedAndPasted)
{
    struct TCase {
        const char* Typed;
        const char* Shown;
    };
    // Typed, everything but digits is dropped, "%" included, so "%" alone leaves an empty box.
    const TCase typed[] = {{"150", "150"}, {"15%", "15"}, {"%", ""}, {"1%5", "15"}, {"7a,.-5 ", "75"},
                           {"200%%", "200"}};
    for (const TCase& c : typed) {
        TFakeMessageService messages;
        TSaveBMPForm form(messages);
        form.Setup(QStringLiteral("a"), Visible, Whole, ikBitmap, 40, 50);
        form.show();
        TypeScale(form, QString::fromUtf8(c.Typed));
        EXPECT_EQ(form.ScaleBox()->currentText(), QString::fromUtf8(c.Shown)) << c.Typed;
    }
    TFakeMessageService messages;
    TSaveBMPForm form(messages);
    form.Setup(QStringLiteral("a"), Visible, Whole, ikBitmap, 40, 50);
    form.show();
    QLineEdit* edit = form.ScaleBox()->lineEdit();
    TypeScale(form, QStringLiteral("125"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // Enter takes the typed "12" as the scale 0.12.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form.ScaleBox()->currentText(), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(form.Choice().Scale, 0.12);

    // Pasted text is taken whole or not at all: digits with one trailing "%" are accepted, "%"
    // alone too, while "4%0", "abc" and "1 5" leave the box empty.
    const TCase pasted[] = {{"40", "40"}, {"40%", "40%"}, {"4%0", ""}, {"%", "%"}, {"abc", ""}, {"1 5", ""}};
    for (const TCase& c : pasted) {
        edit->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.Typed));
        edit->paste();
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.Shown)) << c.Typed;
    }
    // Ctrl+V pastes as the menu does.
    edit->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("60"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("60"));
    EXPECT_DOUBLE_EQ(form.Choice().Scale, 0.6);
}

TEST(SaveBMPForm, SizesFollowScaleAreaAndDepth)
{
    TFakeMessageService messages;
    TSaveBMPForm form(messages);
    form.Setup(QStringLiteral("a"), Visible, Whole, ikBitmap, 40, 50);
    // Index 7 of the list is 50%, giving 500 + 90 = 590 for the whole area.
    form.ScaleBox()->setCurrentIndex(7); // 50 %
    EXPECT_EQ(form.WidthLabel()->text(), QStringLiteral("590 пикс"));
    form.VisibleButton()->setChecked(true);
    form.ScaleBox()->setCurrentIndex(4); // 200 %
    // The visible area adds nothing: 400 × 2 by 300 × 2.
    EXPECT_EQ(form.ImageSize(), (TSize{800, 600}));
    // 800 × 600 at 8 bits per pixel is 480 000 bytes; 480 000 / 1024 = 468.75, shown as 468.8 Kb.
    // Depth button 0 gives 1.4 Mb, which matches 3 bytes per pixel: 1 440 000 / 1 048 576 ≈ 1.37.
    EXPECT_EQ(form.FileSizeLabel()->text(), QStringLiteral("468.8 Kb"));
    form.DepthButton(0)->setChecked(true);
    EXPECT_EQ(form.FileSizeLabel()->text(), QStringLiteral("1.4 Mb"));
    TypeScale(form, QStringLiteral("125"));
    // 125% of the visible width 400 is 500.
    EXPECT_EQ(form.WidthLabel()->text(), QStringLiteral("500 пикс"));
    form.QualitySlider()->setValue(40);
    EXPECT_EQ(form.QualityGroup()->title(), QStringLiteral(" Качество (40%) "));
}

TEST(SaveBMPForm, AnInvalidScaleShowsDashesAndRefusesOk)
{
    // "0", empty and "%" give no usable scale: both size labels show a dash, OK raises one
    // message, and the form stays open with no result.
    for (const QString& typed : {QStringLiteral("0"), QString(), QStringLiteral("%")}) {
        TFakeMessageService messages;
        TSaveBMPForm form(messages);
        form.Setup(QStringLiteral("a"), Visible, Whole, ikBitmap, 40, 50);
        form.show();
        TypeScale(form, typed);
        EXPECT_EQ(form.WidthLabel()->text(), QStringLiteral("-")) << typed.toStdString();
        EXPECT_EQ(form.HeightLabel()->text(), QStringLiteral("-"));
        form.BtnOK()->click();
        ASSERT_EQ(messages.Asked.size(), 1);
        EXPECT_EQ(messages.Asked[0].Caption, ProgramCaption());
        EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Задайте правильное значение масштаба"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.result(), mrNone);
    }
}

// Two nodes 300 apart across and 100 down joined by one branch in a 400 by 300 client, with
// extents, scroll bars and paint buffers set so the export can paint.
struct ExportDialogRun : ::testing::Test {
    TDocumentState doc;
    TSchemaView view;
    TSchemaPaint paint;
    TSettingsParams params{view.Settings};
    TColors2D& colours = view.Settings.Colors;
    QTemporaryDir dir;
    TFakeMessageService messages;

    ExportDialogRun()
    {
        paint.View = &view;
        AddUzelAt(doc, 1, 0, 0);
        AddUzelAt(doc, 2, 300, 100);
        AddBranch(doc, 1, 1, 2);
        view.ClientWidth = 400;
        view.ClientHeight = 300;
        view.SetDocument(&doc);
        view.RecalcExtents();
        view.UpdateScrollBars();
        paint.SetBufferSizes(400, 300, 400, 20, 20, 300);
    }
};

TEST_F(ExportDialogRun, OkExportsAndFailuresAreShown)
{
    const struct {
        QString Name;
        QString Message;
        TImageKind Kind = ikJpeg;
    } cases[] = {
        {dir.filePath(QStringLiteral("a.jpg")), QString()},
        {dir.filePath(QStringLiteral("a.emf")), QString(), ikMetafile},
        {dir.filePath(QStringLiteral("no/such/a.jpg")),
         QStringLiteral("Ошибка при сохранении схемы в графический файл.\r\nВозможно файл занят "
                        "другим приложением")},
    };
    for (const auto& c : cases) {
        messages.Asked.clear();
        // Registered before the call because the dialog is modal; it picks 50% and presses OK.
        OnModal<TSaveBMPForm>([](TSaveBMPForm& f) {
            f.ScaleBox()->setCurrentIndex(7);
            f.BtnOK()->click();
        });
        // ShowExportDialog returns true once OK was pressed, also when the file could not be
        // written.
        EXPECT_TRUE(ShowExportDialog(PrintSourceOf(paint, {}), c.Name, Visible, Whole, c.Kind, messages));
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(messages.Asked.isEmpty());
            QSize s = QImageReader(c.Name).size();
            // A metafile is measured by the device size read back from its data, the other kinds
            // by QImageReader.
            if (c.Kind == ikMetafile) {
                QFile f(c.Name);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                const TMetafile picture(f.readAll());
                s = QSize(picture.DeviceSize().cx, picture.DeviceSize().cy);
            }
            // 50% of the whole area is 500 by 300, and the view's lead and trail margins are added
            // unscaled.
            EXPECT_EQ(s, QSize(RoundInt(500 + view.LeadMargin() + view.TrailMargin()),
                               RoundInt(300 + view.LeadMargin() + view.TrailMargin())));
        } else {
            ASSERT_EQ(messages.Asked.size(), 1);
            EXPECT_EQ(messages.Asked[0].Caption, QStringLiteral("Сообщение"));
            EXPECT_EQ(messages.Asked[0].Text, c.Message);
        }
        // The view's zoom is back to 1 after every export, failed ones included.
        EXPECT_DOUBLE_EQ(view.Zoom(), 1);
    }
    // A rejected dialog returns false and writes no file.
    OnModal<TSaveBMPForm>([](TSaveBMPForm& f) { f.reject(); });
    EXPECT_FALSE(
        ShowExportDialog(PrintSourceOf(paint, {}), dir.filePath(QStringLiteral("b.bmp")), Visible, Whole, ikBitmap, messages));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b.bmp"))));
}

// The frame's bar during the export: started under the hourglass, at its
// end once the bands are painted, then gone with the hourglass, also when
// the file cannot be written.
TEST_F(ExportDialogRun, TheBarFollowsTheExport)
{
    // Logs each start and position together with whether the wait cursor was showing at that
    // moment.
    class TBar : public IProgress {
    public:
        void StartProgress(const QString&, int min, int, int max) override
        {
            Log << QStringLiteral("start %1..%2 %3").arg(min).arg(max).arg(Wait());
        }
        void SetStatusText(const QString&) override {}
        void SetProgress(int position) override { Log << QStringLiteral("at %1 %2").arg(position).arg(Wait()); }
        void StepProgress(int) override {}
        void EndProgress() override { Log << QStringLiteral("end"); }
        // Gives 1 when an override cursor is set and has the wait shape, else 0.
        static int Wait()
        {
            const QCursor* c = QGuiApplication::overrideCursor();
            return c && c->shape() == Qt::WaitCursor;
        }
        QStringList Log;
    };
    for (const QString& name : {dir.filePath(QStringLiteral("p.bmp")), dir.filePath(QStringLiteral("no/such/p.jpg"))}) {
        messages.Asked.clear();
        TBar bar;
        OnModal<TSaveBMPForm>([](TSaveBMPForm& f) { f.BtnOK()->click(); });
        EXPECT_TRUE(ShowExportDialog(PrintSourceOf(paint, {}), name, Visible, Whole,
                                     name.endsWith(u'g') ? ikJpeg : ikBitmap, messages, nullptr, &bar));
        ASSERT_GE(bar.Log.size(), 2);
        // The bar starts at 0..1000 with the wait cursor already showing.
        EXPECT_EQ(bar.Log.first(), QStringLiteral("start 0..1000 1"));
        EXPECT_EQ(bar.Log.last(), QStringLiteral("end"));
        // A successful export reaches position 1000 under the wait cursor; a failed one shows one
        // message instead.
        if (messages.Asked.isEmpty())
            EXPECT_TRUE(bar.Log.contains(QStringLiteral("at 1000 1"))) << bar.Log.join(u',').toStdString();
        else
            EXPECT_EQ(messages.Asked[0].Caption, QStringLiteral("Сообщение"));
        // The override cursor is removed in both cases.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

} // namespace
