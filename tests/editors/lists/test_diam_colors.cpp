// "Редактор цветов": a row per diameter entry with its laid pipes, the
// palette on "&Цвет", the recolouring of every pipe of the diameter, the
// refusal without diameters and the bounds kept for the run.
#include "editors/lists/DiamColorsUnit.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/editors/lists/ListsFixture.h"

#include "app/common/SelectColorUnit.h"
#include "model/mine/DiamColors.h"

#include <QAction>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace {

class DiamColors : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        // 150: two laid of three; 100: none laid; 200: one.
        AddWorkings({{150, 5, true}, {100, 4, false}, {150, 5, true}, {200, 6, true}, {150, 6, false}});
    }
    std::unique_ptr<TfrmEditDiamColors> Form()
    {
        // The form is shown and exposed so that row geometry, the icon and grabbed pixels are
        // real.
        auto form = std::make_unique<TfrmEditDiamColors>(*doc, Services());
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static QStringList Lines(const QListView* list)
    {
        QStringList lines;
        // Reads the display text of column 0, one entry per row.
        for (int i = 0; i < list->model()->rowCount(); ++i)
            lines << list->model()->index(i, 0).data().toString();
        return lines;
    }
};

TEST_F(DiamColors, OneRowPerEntryInTableOrderCountingLaidPipes)
{
    auto form = Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Редактор цветов"));
    const TDiamColorController& colors = Mine().DiamColors();
    QStringList expected;
    // The expected lines follow the controller's own order; the test does not sort them.
    for (int i = 0; i < colors.Count(); ++i) {
        const int d = colors.Item(i).Diameter();
        // Only laid pipes count: 150 has three pipes but shows 2, and 100 shows 0.
        const int laid = d == 150 ? 2 : d == 200 ? 1 : 0;
        expected << QStringLiteral("d = %1 мм\t(ветвей: %2)").arg(d).arg(laid);
    }
    EXPECT_EQ(Lines(form->List()), expected);
    EXPECT_EQ(form->CurrentIndex(), 0);
    EXPECT_EQ(form->List()->visualRect(form->List()->model()->index(0, 0)).height(),
              TfrmEditDiamColors::RowHeight);
    // The swatch on the button is the first diameter's colour.
    const QImage glyph = form->ColorButton()->icon().pixmap(form->ColorButton()->iconSize()).toImage();
    const QColor first = ColorToQColor(colors.Item(0).Color());
    EXPECT_EQ(glyph.pixelColor(glyph.width() / 2, glyph.height() / 2), first);
    // The row's colour box at its right end.
    const QImage row = form->List()->viewport()->grab().toImage();
    const QRect r = form->List()->visualRect(form->List()->model()->index(1, 0));
    // Two pixels inside the row's right end must be black, while 15 pixels further left must be
    // the entry's colour.
    EXPECT_EQ(row.pixelColor(r.right() - 2 - 15, r.center().y()), ColorToQColor(colors.Item(1).Color()));
    EXPECT_EQ(row.pixelColor(r.right() - 2, r.center().y()), QColor(Qt::black));
}

TEST_F(DiamColors, ColourRecoloursEveryPipeOfTheDiameter)
{
    const struct {
        std::optional<TColor> Choice;
    } cases[] = {{std::nullopt}, {0x00336699}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Choice.value_or(0));
        auto form = Form();
        TDiamColorController& colors = Mine().DiamColors();
        const int row = colors.IndexOfDiameter(150);
        form->List()->setCurrentIndex(form->List()->model()->index(row, 0));
        const TColor before = colors.Item(row).Color();
        // The flag and pending notifications are cleared so only the click's effects are checked.
        Mine().SetModified(false, 0);
        paletteAsked.clear();
        paletteAnswers = {c.Choice};
        ViewCalls();
        QTest::mouseClick(form->ColorButton(), Qt::LeftButton);
        ASSERT_EQ(paletteAsked.size(), 1u);
        EXPECT_EQ(paletteAsked[0].Start, before);
        EXPECT_EQ(paletteAsked[0].At, BelowLeftOf(form->ColorButton()));
        // Without a choice, everything is expected to stay at the old colour.
        const TColor now = c.Choice.value_or(before);
        EXPECT_EQ(colors.Item(row).Color(), now);
        // The unlaid branch 5 is recoloured too, so every pipe of the diameter changes, not only
        // laid ones.
        for (int n : {1, 3, 5})
            EXPECT_EQ(Mine().FindBranch(n)->Pipes().Water(pkFire)->Color(), now) << n;
        EXPECT_EQ(Mine().Modified(), c.Choice.has_value());
        EXPECT_EQ(GridRepaintsTold() > 0, c.Choice.has_value());
        // One notification with the 3D, schema and grid bits together, or none after a cancel.
        EXPECT_EQ(ViewCalls(), c.Choice ? (THeard{vc3D | vcSchema | vcGrids}) : THeard());
        const QImage glyph = form->ColorButton()->icon().pixmap(form->ColorButton()->iconSize()).toImage();
        EXPECT_EQ(glyph.pixelColor(glyph.width() / 2, glyph.height() / 2), ColorToQColor(now));
    }
}

TEST_F(DiamColors, MineWithoutDiametersIsRefusedWithTheErrorBox)
{
    while (Mine().Branches().Count())
        delete Mine().Branches().Last();
    ASSERT_EQ(Mine().DiamColors().Count(), 0);
    // Called directly, the dialog throws; the frame test below shows the command turning that into
    // the error box.
    EXPECT_THROW(ShowDiamColorsDialog(*doc, Services()), std::runtime_error);
}

// The frame's command on a real document window.
class DiamColorsCommand : public ListsFrameFixture {
protected:
    void SetUp() override
    {
        ListsFrameFixture::SetUp();
        AddWorkings({{150, 5, true}, {100, 4, false}, {150, 5, true}, {200, 6, true}, {150, 6, false}});
    }
};

TEST_F(DiamColorsCommand, MineWithoutDiametersIsRefusedWithTheErrorBox)
{
    while (Mine().Branches().Count())
        delete Mine().Branches().Last();
    ASSERT_EQ(Mine().DiamColors().Count(), 0);
    // The frame's command turns the refusal into the error box.
    editors.EditDiamColors(*frame, *doc);
    // The message arrives through the exception reporter installed in SetUp.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Отсутствуют данные по трубам")});
}

TEST_F(DiamColorsCommand, ReopensWhereItWasLastClosed)
{
    QRect closedAt;
    // The handler runs once the modal dialog is up; it moves the dialog by (37, 23) and cancels,
    // so a closed position should be kept even on reject.
    OnModal<TfrmEditDiamColors>([&](TfrmEditDiamColors& form) {
        form.move(form.pos() + QPoint(37, 23));
        closedAt = form.geometry();
        form.reject();
    });
    ShowDiamColorsDialog(*doc, Services());
    QRect reopenedAt;
    OnModal<TfrmEditDiamColors>([&](TfrmEditDiamColors& form) {
        reopenedAt = form.geometry();
        form.CloseButton()->click();
    });
    // Actions are refreshed first so the command is enabled before it is triggered.
    frame->UpdateActions();
    frame->Action(QStringLiteral("actEditDiamColors"))->trigger();
    EXPECT_FALSE(closedAt.isEmpty());
    EXPECT_EQ(reopenedAt, closedAt);
}

} // namespace

TEST_F(DiamColors, AColourRedrawsTheSchemaKeepingItsExtents)
{
    TSchemaRangeProbe schema(*doc);
    auto form = Form();
    form->List()->setCurrentIndex(form->List()->model()->index(0, 0));
    paletteAnswers = {TColor(0x00336699)};
    // The probe must be armed before the click so that any remeasure caused by the colour would be
    // seen.
    ASSERT_TRUE(schema.Arm());
    QTest::mouseClick(form->ColorButton(), Qt::LeftButton);
    ASSERT_EQ(paletteAsked.size(), 1u);
    EXPECT_FALSE(schema.Remeasured());
    // Only an explicit extents notification makes the schema remeasure; a recolour alone leaves
    // the extents as they were.
    doc->State().NotifyViewsChanged(vcSchemaExtents);
    EXPECT_TRUE(schema.Remeasured());
}
