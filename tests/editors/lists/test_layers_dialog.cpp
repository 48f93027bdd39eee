// "Пласты": both pages, add, rename, delete and colour straight into the
// mine, the refusals, the owner-drawn rows and the frame's two commands.
#include "editors/lists/EditLayersUnit.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/editors/lists/ListsFixture.h"

#include "app/common/Help.h"
#include "app/common/SelectColorUnit.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Two seams over three workings and a plan position, on either window.
template<class Window> class WithSeams : public Window {
protected:
    // Builds the shared mine after the window's own set-up: three workings, seams k5 and m3, and
    // one plan position named 12. Workings 1 and 3 go on seam index 0 and working 2 on index 1.
    // Deleting the first seam later therefore leaves 1 and 3 with no seam and moves 2 down to
    // index 0. The mine's and the document's modified flags are cleared last, so each test sees
    // only the changes its own dialog makes.
    void SetUp() override
    {
        Window::SetUp();
        this->AddWorkings({{150, 5, true}, {150, 5, true}, {100, 4, true}});
        // The row-painting test expects this seam's box filled with QColor(0xC0, 0, 0), so the low
        // byte of a TColor is drawn as red.
        this->AddSeam(QStringLiteral("Пласт k5"), 0x0000C0);
        this->AddSeam(QStringLiteral("Пласт m3"), 0x00C000);
        TMine& mine = this->Mine();
        auto* position = new TPLFPosition(&mine);
        position->SetName(QStringLiteral("12"));
        for (int n : {1, 3})
            mine.FindBranch(n)->SetLayerIndex(0);
        mine.FindBranch(2)->SetLayerIndex(1);
        mine.SetModified(false, 0);
        this->Doc().SetModified(false);
    }
};

class LayersDialog : public WithSeams<ListsFixture> {
protected:
    // Chooses the page before showing, then waits until the window is exposed so clicks and grabs
    // reach a painted widget. EXPECT_TRUE rather than ASSERT_TRUE keeps a helper that returns a
    // value usable, and a failed wait is still reported.
    std::unique_ptr<TEditLayersForm> Form(int page)
    {
        auto form = std::make_unique<TEditLayersForm>(*doc, Services());
        form->SetPage(page);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    // Reads the item texts in row order, so they can be compared with expected names or with
    // SeamNames().
    static QStringList Lines(const QListWidget* list)
    {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    // Reads the names from the mine's layer list rather than from the widget, so the checks see
    // what was really stored. The cast relies on every object in Layers() being a TLayer.
    QStringList SeamNames() const
    {
        QStringList names;
        for (const TMineObject* o : doc->Mine().Layers())
            names << static_cast<const TLayer*>(o)->Name();
        return names;
    }
};

// One form is switched between pages, so the switch itself must change the rename caption, the
// help context and the list. Page 1 comes first; since the form opened on page 0, going back to 0
// is tested as a real switch too.
TEST_F(LayersDialog, PagesDecideListCaptionAndHelp)
{
    auto form = Form(0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Пласты"));
    const struct {
        int Page;
        QString Rename;
        int Help;
        QStringList Lines;
    } cases[] = {{1, QStringLiteral("&Номер"), 200, {QStringLiteral("12")}},
                 {0, QStringLiteral("&Имя"), 44, {QStringLiteral("Пласт k5"), QStringLiteral("Пласт m3")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page);
        form->Pages()->setCurrentIndex(c.Page);
        EXPECT_EQ(form->RenameButton()->text(), c.Rename);
        EXPECT_EQ(HelpContextOf(form.get()), c.Help);
        EXPECT_EQ(Lines(form->List()), c.Lines);
        // The single list widget is expected to move into whichever page is current.
        EXPECT_TRUE(form->Pages()->currentWidget()->isAncestorOf(form->List()));
        // Nothing selected yet: only adding makes sense.
        EXPECT_TRUE(form->AddButton()->isEnabled());
        EXPECT_FALSE(form->RenameButton()->isEnabled());
        EXPECT_FALSE(form->DeleteButton()->isEnabled());
        EXPECT_FALSE(form->ColorButton()->isVisible());
    }
}

// The answer is padded with spaces and must be stored trimmed as "Новый". The new item is white,
// visible, appended last and selected at row `before`. The prompt caption is "Пласт" on both
// pages.
TEST_F(LayersDialog, AddCreatesAWhiteVisibleSelectedItemOnEitherPage)
{
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        auto form = Form(page);
        const TMineObjectList& list =
            page == 0 ? static_cast<TMineObjectList&>(Mine().Layers()) : Mine().PLFPositions();
        const int before = list.Count();
        inputs.Answers = {QStringLiteral("  Новый  ")};
        QTest::mouseClick(form->AddButton(), Qt::LeftButton);
        ASSERT_EQ(inputs.Asked.size(), 1);
        EXPECT_EQ(inputs.Asked[0].Caption, QStringLiteral("Пласт"));
        EXPECT_EQ(inputs.Asked[0].Prompt, QStringLiteral("Введите название"));
        // Adding starts the prompt empty; renaming starts it with the current name.
        EXPECT_EQ(inputs.Asked[0].Start, QString());
        ASSERT_EQ(list.Count(), before + 1);
        const auto* added = static_cast<const TCustomLayer*>(list.Last());
        EXPECT_EQ(added->Name(), QStringLiteral("Новый"));
        EXPECT_EQ(added->Color(), 0xFFFFFFu);
        EXPECT_TRUE(added->Visible());
        EXPECT_EQ(form->List()->currentRow(), before);
        EXPECT_EQ(form->List()->currentItem()->text(), QStringLiteral("Новый"));
        EXPECT_TRUE(form->RenameButton()->isEnabled());
        EXPECT_TRUE(form->ColorButton()->isVisible());
        EXPECT_TRUE(Mine().Modified());
        EXPECT_TRUE(doc->Modified());
        EXPECT_TRUE(messages.Asked.isEmpty());
        inputs.Asked.clear();
        // Cleared so that the second page's Modified() check sees only its own add.
        Mine().SetModified(false, 0);
    }
}

// A refused name must leave the names, the position count and the modified flag unchanged. After a
// duplicate, the existing item is selected: "пласт M3" picks row 1, showing the check ignores
// case. Renaming row 0 with Cancel, or with the other seam's name, is refused with the same
// message. An empty answer on rename is refused without any message and keeps row 0 selected.
TEST_F(LayersDialog, RefusedNamesChangeNothing)
{
    const struct {
        int Page;
        bool Rename;
        std::optional<QString> Answer; // nullopt: Cancel
        int SelectedAfter; // -1: none
        QString Message; // empty: none
    } cases[] = {
        {0, false, QStringLiteral("   "), -1, {}},
        {0, false, std::nullopt, -1, {}},
        {0, false, QStringLiteral("пласт M3"), 1, QStringLiteral("Пласт с таким названием уже существует")},
        {1, false, QStringLiteral("12"), 0, QStringLiteral("Позиция ПЛА с таким номером уже существует")},
        // Cancel gives the own name back, which is taken.
        {0, true, std::nullopt, 0, QStringLiteral("Пласт с таким названием уже существует")},
        {0, true, QStringLiteral("ПЛАСТ K5"), 0, QStringLiteral("Пласт с таким названием уже существует")},
        {0, true, QStringLiteral("Пласт m3"), 1, QStringLiteral("Пласт с таким названием уже существует")},
        {0, true, QString(), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Page << c.Rename << c.Answer.value_or("<cancel>").toStdString());
        auto form = Form(c.Page);
        // Renaming needs a selection; row 0 is k5, so every rename case prompts starting from
        // "Пласт k5".
        if (c.Rename)
            form->List()->setCurrentRow(0);
        messages.Asked.clear();
        inputs.Asked.clear();
        // One queued answer per case; nullopt stands for pressing Cancel in the input box.
        inputs.Answers = {c.Answer};
        form->AddOrRename(c.Rename);
        ASSERT_EQ(inputs.Asked.size(), 1);
        EXPECT_EQ(inputs.Asked[0].Start, c.Rename ? QStringLiteral("Пласт k5") : QString());
        EXPECT_EQ(form->List()->currentRow(), c.SelectedAfter);
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(messages.Asked.isEmpty());
        } else {
            ASSERT_EQ(messages.Asked.size(), 1);
            EXPECT_EQ(messages.Asked[0].Caption, QStringLiteral("Заголовок"));
            EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Information);
            EXPECT_EQ(messages.Asked[0].Text, c.Message);
        }
        // Both seams keep their names, in order, whatever the case.
        EXPECT_EQ(SeamNames(), (QStringList{QStringLiteral("Пласт k5"), QStringLiteral("Пласт m3")}));
        EXPECT_EQ(Mine().PLFPositions().Count(), 1);
        EXPECT_FALSE(Mine().Modified());
    }
}

// Row 1 is m3. The line in the list and the name in the mine must both change, and a rename alone
// must not notify any view.
TEST_F(LayersDialog, RenameSetsTheNameAndTheLine)
{
    auto form = Form(0);
    form->List()->setCurrentRow(1);
    inputs.Answers = {QStringLiteral("Пласт m3 верхний")};
    QTest::mouseClick(form->RenameButton(), Qt::LeftButton);
    EXPECT_EQ(SeamNames(), (QStringList{QStringLiteral("Пласт k5"), QStringLiteral("Пласт m3 верхний")}));
    EXPECT_EQ(Lines(form->List()), SeamNames());
    EXPECT_TRUE(Mine().Modified());
    EXPECT_TRUE(ViewCalls().empty());
}

// The first case answers No and removes nothing. The second deletes k5 in colour mode 1, and the
// third deletes position 12 in mode 0. An empty Question skips the text check; the second case
// would ask the same text as the first.
TEST_F(LayersDialog, DeleteAsksThenDetachesTheWorkingsAndUpdatesTheViews)
{
    const struct {
        int Page;
        TMessageAnswer Answer;
        int ColorMode;
        QString Question;
    } cases[] = {
        {0, TMessageAnswer::No, 1,
         QStringLiteral(
             "Вы удаляете пласт \"Пласт k5\".\r\nВыработки, ссылающиеся на него, будут отмечены как не "
             "принадлежащие ни к одному пласту.\r\n\r\nУдалить пласт?")},
        {0, TMessageAnswer::Yes, 1, {}},
        {1, TMessageAnswer::Yes, 0,
         QStringLiteral(
             "Вы удаляете позицию ПЛА \"12\".\r\nВыработки, ссылающиеся на нее, будут отмечены как не "
             "принадлежащие ни к одной позиции.\r\n\r\nУдалить позицию ПЛА?")},
    };
    // Ties working 1 to position 0, so that deleting the position must reset its index.
    Mine().FindBranch(1)->SetPLFIndex(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Page << int(c.Answer));
        // Set before the form opens, so the delete sees this case's colour mode.
        doc->ColorMode = TBranchColorMode(c.ColorMode);
        auto form = Form(c.Page);
        form->List()->setCurrentRow(0);
        const int seams = Mine().Layers().Count();
        const int positions = Mine().PLFPositions().Count();
        messages.Asked.clear();
        messages.Answers = {c.Answer};
        // Reading ViewCalls() here drops what was heard before, so the comparison below sees only
        // the delete's notifications.
        ViewCalls();
        QTest::mouseClick(form->DeleteButton(), Qt::LeftButton);
        ASSERT_EQ(messages.Asked.size(), 1);
        EXPECT_EQ(messages.Asked[0].Caption, QStringLiteral("Подтверждение"));
        EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Question);
        EXPECT_EQ(messages.Asked[0].Buttons, TMessageButtons::YesNo);
        if (!c.Question.isEmpty()) {
            EXPECT_EQ(messages.Asked[0].Text, c.Question);
        }
        const bool yes = c.Answer == TMessageAnswer::Yes;
        // The expected count after the answer: for example page 0 answered Yes gives 2 seams minus
        // 1, so 1 line and 1 layer.
        const int left = (c.Page == 0 ? seams : positions) - (yes ? 1 : 0);
        EXPECT_EQ(form->List()->count(), left);
        EXPECT_EQ((c.Page == 0 ? Mine().Layers().Count() : Mine().PLFPositions().Count()), left);
        // The grid bit is expected only in colour modes 1 and 2. The mode-0 position delete
        // therefore expects just vc3D | vcSchema and no grid repaint at all.
        const unsigned grid = c.ColorMode == 1 || c.ColorMode == 2 ? unsigned(vcGrids) : 0u;
        EXPECT_GE(GridRepaintsTold(), yes && c.ColorMode ? 1 : 0);
        if (yes && !c.ColorMode) {
            EXPECT_EQ(GridRepaintsTold(), 0);
        }
        // A No answer must notify nothing.
        EXPECT_EQ(ViewCalls(), yes ? (THeard{grid | vc3D | vcSchema}) : THeard());
    }
    // The first seam went: its workings have none, the other's moved up.
    EXPECT_EQ(Mine().FindBranch(1)->LayerIndex(), -1);
    EXPECT_EQ(Mine().FindBranch(3)->LayerIndex(), -1);
    EXPECT_EQ(Mine().FindBranch(2)->LayerIndex(), 0);
    EXPECT_EQ(Mine().FindBranch(1)->PLFIndex(), -1);
}

// Deleting the single plan position empties the list and the mine's position list. With nothing to
// act on, rename, delete and the colour label are disabled and the colour button is hidden. Every
// working's position index ends at -1. DeleteItem is called directly, with a Yes queued for its
// question.
TEST_F(LayersDialog, DeletingTheOnlyItemLeavesNothingToActOn)
{
    auto form = Form(1);
    form->List()->setCurrentRow(0);
    messages.Answers = {TMessageAnswer::Yes};
    form->DeleteItem();
    EXPECT_EQ(form->List()->count(), 0);
    EXPECT_EQ(Mine().PLFPositions().Count(), 0);
    EXPECT_FALSE(form->RenameButton()->isEnabled());
    EXPECT_FALSE(form->DeleteButton()->isEnabled());
    EXPECT_FALSE(form->ColorLabel()->isEnabled());
    EXPECT_FALSE(form->ColorButton()->isVisible());
    for (const TMineObject* o : Mine().Branches())
        EXPECT_EQ(static_cast<const TBranch*>(o)->PLFIndex(), -1);
}

// A nullopt choice stands for closing the palette without picking. The palette must be asked once,
// starting from the seam's current colour and placed below-left of the button. The colour and the
// modified flag change only on a pick, and grids repaint only when a colour was picked in a
// nonzero colour mode.
TEST_F(LayersDialog, ColourFromThePaletteBelowTheButton)
{
    const struct {
        std::optional<TColor> Choice;
        int ColorMode;
    } cases[] = {{std::nullopt, 1}, {0x00FF8000, 0}, {0x00123456, 1}, {0x00654321, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Choice.value_or(0) << " mode " << c.ColorMode);
        doc->ColorMode = TBranchColorMode(c.ColorMode);
        auto form = Form(0);
        form->List()->setCurrentRow(1);
        // Index 1 is m3, the row selected just above.
        TLayer* seam = Mine().Layers()[1];
        const TColor before = seam->Color();
        // Cleared per case, because the previous case's pick left the mine modified.
        Mine().SetModified(false, 0);
        paletteAsked.clear();
        paletteAnswers = {c.Choice};
        ViewCalls();
        QTest::mouseClick(form->ColorButton(), Qt::LeftButton);
        ASSERT_EQ(paletteAsked.size(), 1u);
        EXPECT_EQ(paletteAsked[0].Start, before);
        EXPECT_EQ(paletteAsked[0].At, BelowLeftOf(form->ColorButton()));
        EXPECT_EQ(seam->Color(), c.Choice.value_or(before));
        EXPECT_EQ(Mine().Modified(), c.Choice.has_value());
        EXPECT_EQ(GridRepaintsTold() > 0, c.Choice && c.ColorMode != 0);
        // The schema and the 3D windows keep their picture until they
        // repaint for another reason; a coloured grid repaints.
        EXPECT_EQ(ViewCalls(), c.Choice && c.ColorMode != 0 ? THeard{vcGrids} : THeard());
    }
}

// Row 1 is selected so it paints with the highlight colours, while row 0 paints on the base
// colour. The colour group follows whether the list's window is active, because the palette's
// colours can differ between groups. The sampled points place the framed box roughly between width
// - 30 and width - 3, with the fill at its middle and the plain row background at the last column.
TEST_F(LayersDialog, RowsShowTheNameAndAFramedColourBox)
{
    auto form = Form(0);
    form->List()->setCurrentRow(1);
    form->List()->repaint();
    const QImage image = form->List()->viewport()->grab().toImage();
    const QPalette::ColorGroup group = form->List()->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    QPalette pal = form->List()->palette();
    pal.setCurrentColorGroup(group);
    const int width = form->List()->viewport()->width();
    const struct {
        int Row;
        QColor Fill;
        QColor Frame;
        QColor Background;
    } cases[] = {
        {0, QColor(0xC0, 0, 0), pal.color(QPalette::WindowText), pal.color(QPalette::Base)},
        {1, QColor(0, 0xC0, 0), pal.color(QPalette::HighlightedText), pal.color(QPalette::Highlight)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        const QRect r = form->List()->visualItemRect(form->List()->item(c.Row));
        EXPECT_EQ(r.height(), TEditLayersForm::RowHeight);
        EXPECT_EQ(image.pixelColor(width - 30, r.top() + 1), c.Frame);
        EXPECT_EQ(image.pixelColor(width - 3, r.bottom() - 1), c.Frame);
        EXPECT_EQ(image.pixelColor(width - 15, r.center().y()), c.Fill);
        EXPECT_EQ(image.pixelColor(width - 1, r.center().y()), c.Background);
        // Some of the name's ink near the left edge.
        bool ink = false;
        // Any pixel in the first 40 columns that differs from the row's background counts as drawn
        // text.
        for (int x = 1; x < 40 && !ink; ++x)
            for (int y = r.top(); y <= r.bottom() && !ink; ++y)
                ink = image.pixelColor(x, y) != c.Background;
        EXPECT_TRUE(ink);
    }
}

// Row 1 is selected so that row 0, holding the long name, paints on the plain Base colour that
// inkIn compares against.
TEST_F(LayersDialog, ALongNameEndsShortOfItsColourBox)
{
    auto* seam = static_cast<TCustomLayer*>(doc->Mine().Layers()[0]);
    seam->SetName(QStringLiteral("Пласт Толмачевский верхний, западное крыло, блок 3, горизонт -480 м"));
    auto form = Form(0);
    form->List()->setCurrentRow(1);
    form->List()->repaint();
    const QImage image = form->List()->viewport()->grab().toImage();
    const QColor background = form->List()->palette().color(QPalette::Base);
    const int box = form->List()->viewport()->width() - 30;
    const QRect r = form->List()->visualItemRect(form->List()->item(0));
    // Makes sure the name really is wider than the space before the box; otherwise the gap check
    // below would pass trivially.
    ASSERT_GT(form->List()->fontMetrics().horizontalAdvance(seam->Name()), box);
    // Counts pixels differing from the background in columns x1..x2, inside the row's top and
    // bottom lines.
    auto inkIn = [&](int x1, int x2) {
        int ink = 0;
        for (int x = x1; x <= x2; ++x)
            for (int y = r.top() + 1; y < r.bottom(); ++y)
                ink += image.pixelColor(x, y) != background;
        return ink;
    };
    // The name fills the row up to a gap before the box: it ends in an
    // ellipsis there, not in a letter cut by the box.
    EXPECT_GT(inkIn(box - 60, box - TEditLayersForm::NameGap - 1), 20);
    EXPECT_EQ(inkIn(box - TEditLayersForm::NameGap, box - 1), 0);
    // Nothing to scroll sideways to.
    EXPECT_FALSE(form->List()->horizontalScrollBar()->isVisible());
}

// The frame's commands on a real document window.
using LayersCommands = WithSeams<ListsFrameFixture>;

// OnModal runs its callback once the dialog opens modally. The callback records the page and
// rejects, so trigger() returns. The frame's actions are updated first so each command is enabled
// on the loaded mine.
TEST_F(LayersCommands, FrameCommandsOpenTheirPageAndRefreshThePanel)
{
    const struct {
        const char* Action;
        int Page;
    } cases[] = {{"actEditLayers", 0}, {"actEditPLF", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        frame->UpdateActions();
        QAction* action = frame->Action(QString::fromLatin1(c.Action));
        ASSERT_TRUE(action && action->isEnabled());
        int page = -1;
        OnModal<TEditLayersForm>([&](TEditLayersForm& form) {
            page = form.Page();
            form.reject();
        });
        action->trigger();
        EXPECT_EQ(page, c.Page);
    }
}

} // namespace

// An armed probe lets the test see whether the schema measured its extents again. Deleting a seam
// must redraw without remeasuring, while an explicit vcSchemaExtents notification does remeasure,
// which shows the probe works.
TEST_F(LayersDialog, DeletingRedrawsTheSchemaKeepingItsExtents)
{
    TSchemaRangeProbe schema(*doc);
    auto form = Form(0);
    form->List()->setCurrentRow(0);
    messages.Answers = {TMessageAnswer::Yes};
    ASSERT_TRUE(schema.Arm());
    QTest::mouseClick(form->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(SeamNames(), QStringList{QStringLiteral("Пласт m3")});
    EXPECT_FALSE(schema.Remeasured());
    doc->State().NotifyViewsChanged(vcSchemaExtents);
    EXPECT_TRUE(schema.Remeasured());
}
