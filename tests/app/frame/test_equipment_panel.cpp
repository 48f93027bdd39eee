/*
 * Exercises the frame's equipment panel: the seam and plan-position boxes with their lock buttons,
 * the device list with its kind filter and popup menus, and enabling with and without a document.
 * Most other tests render widgets to images and measure where dark ink lies. SetUp builds a frame
 * with one grid test document holding two seams, one plan position, five nodes and four laid
 * workings in a chain, then fills the boxes from the mine. Texts at the default or narrowest width
 * are compared with the same texts in a wide panel, using InkColumns on pictures taken by Picture.
 * TearDown destroys the frame before resetting sort directions.
 */
#include "tests/app/support/GridTestSupport.h"

#include "app/common/ListBoxHints.h"
#include "app/frame/EquipmentPanel.h"
#include "app/frame/MainUnit.h"
#include "model/mine/Device.h"
#include "tests/support/FakeMessageService.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

namespace {

class EquipmentPanel : public ::testing::Test {
protected:
    TFakeMessageService Box;
    std::unique_ptr<TMainForm> Frame;
    // Handed to the frame by AddDocument; the fixture keeps only a raw pointer to it.
    TGridTestDocument* Doc = nullptr;

    void SetUp() override
    {
        TFrameHooks hooks;
        hooks.Messages = &Box;
        hooks.FindProgram = [](const QString&) { return QString(); };
        Frame = std::make_unique<TMainForm>(hooks);
        Doc = new TGridTestDocument;
        // The document is linked to the frame before it is added to it.
        Doc->Frame = Frame.get();
        Frame->AddDocument(Doc);
        Frame->EnableDevicePanel(true);
        TMine& mine = Doc->Doc.Mine();
        for (const char* name : {"k5", "k7"}) {
            auto* seam = new TLayer(&mine);
            seam->SetName(QString::fromLatin1(name));
            seam->SetColor(0x3060C0);
        }
        auto* plf = new TPLFPosition(&mine);
        plf->SetName(QStringLiteral("П-1"));
        for (int i = 1; i <= 5; ++i)
            GridNode(mine, i, 10.0 * i, 0);
        for (int i = 1; i <= 4; ++i)
            LaidWorking(mine, i, i, i + 1);
        Doc->Refill();
        // The boxes are filled only after the seams and plan position exist.
        Panel().FillLayerAndPLFCombos(mine);
    }
    void TearDown() override
    {
        Frame.reset();
        ResetSortDirections();
    }
    TEquipmentPanel& Panel() { return *Frame->EquipmentPanel(); }
    TMine& Mine() { return Doc->Doc.Mine(); }
    // The panel's parent is a splitter; setting its sizes acts as a user dragging it.
    QSplitter* Splitter() { return qobject_cast<QSplitter*>(Panel().parentWidget()); }
    // The frame as the help's pictures show it, on a working with the devices given.
    void ShowWorkingWith(const QList<std::pair<int, QString>>& devices)
    {
        TBranch* w = Mine().FindBranch(2);
        // Devices go at positions 0.2, 0.3 and so on, since at grows before each use.
        double at = 0.1;
        for (const auto& [number, model] : devices) {
            TDevice* d = CreateDevice(w, w->Pipes().Water(pkFire), dkGate);
            d->SetNumber(number);
            d->SetModel(model);
            d->SetPosition(at += 0.1);
        }
        Frame->resize(1260, 900);
        Frame->show();
        // Focusing a cell in row 2 of the workings grid makes working 2 the one the panel shows.
        Doc->BGrid->FocusCell(2, 1);
        QCoreApplication::processEvents();
    }
    // Draws a widget into an RGB32 image of its own size.
    static QImage Picture(QWidget* w)
    {
        QImage image(w->size(), QImage::Format_RGB32);
        w->render(&image);
        return image;
    }
    // The columns of dark ink in a stretch of a picture, as {first, last};
    // {-1, -1} without ink.
    static std::pair<int, int> InkColumns(const QImage& image, const QRect& stretch)
    {
        std::pair<int, int> ink{-1, -1};
        // The stretch is clipped to the image; each column stops at its first dark pixel (gray
        // below 128). Dark pixels only in columns 5 and 9 give {5, 9}, an ink width of 9 - 5 + 1 =
        // 5.
        const QRect r = stretch & image.rect();
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (ink.first < 0)
                        ink.first = x;
                    ink.second = x;
                    break;
                }
        return ink;
    }
    static QRect FieldOf(const QComboBox* box)
    {
        // The style gives the rect of the box's edit field, the part that shows the current text.
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        return box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    }
    static QStringList Names(const QMenu* menu)
    {
        QStringList n;
        // Separators appear as "-" so a menu's layout can be compared as one list.
        for (QAction* a : menu->actions())
            n << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return n;
    }
};

} // namespace

TEST_F(EquipmentPanel, SeamBoxAssignsToSelectedWorkingsAndLocksTheDefault)
{
    QComboBox* layers = Frame->LayerBox();
    // Row 0 stands for no seam, then one row per seam, so row r means seam index r - 1.
    EXPECT_EQ(layers->count(), 3);
    EXPECT_EQ(layers->itemText(0), QStringLiteral("Не определен"));
    for (int n : {1, 2, 4})
        Mine().FindBranch(n)->SetSelected(true);
    for (int n : {1, 5})
        Mine().FindUzel(n)->SetSelected(true);
    // Activating row 2 gives seam 1 to the selected workings only; working 3, not selected, keeps
    // none.
    layers->setCurrentIndex(2);
    Q_EMIT layers->activated(2);
    for (int n : {1, 2, 4})
        EXPECT_EQ(Mine().FindBranch(n)->LayerIndex(), 1);
    EXPECT_EQ(Mine().FindBranch(3)->LayerIndex(), -1);
    EXPECT_FALSE(Frame->LockLayerButton()->isChecked());

    // The lock makes the shown seam the default of new workings.
    Frame->LockLayerButton()->click();
    EXPECT_TRUE(Frame->LockLayerButton()->isChecked());
    EXPECT_EQ(Doc->DefaultLayer(), 1);
    // The lock makes the shown seam the default and marks its row.
    EXPECT_EQ(Panel().MarkedRow(layers), 2);
    AddBranch(*Doc);
    EXPECT_EQ(static_cast<TBranch*>(Mine().Branches().Last())->LayerIndex(), 1);
    Frame->LockLayerButton()->click();
    EXPECT_EQ(Doc->DefaultLayer(), -1);

    // "Не определен": no seam. Without a selection the current working.
    Mine().Selection().RemoveClass<TBranch>();
    Mine().Selection().RemoveClass<TUzel>();
    // With nothing selected the choice goes to the current working, working 2.
    Doc->BGrid->MoveCurrent(2, 1);
    layers->setCurrentIndex(0);
    Q_EMIT layers->activated(0);
    EXPECT_EQ(Mine().FindBranch(2)->LayerIndex(), -1);
    EXPECT_EQ(Mine().FindBranch(1)->LayerIndex(), 1);
    EXPECT_TRUE(Frame->LockLayerButton()->isChecked()); // the choice equals the default + 1

    QComboBox* plf = Frame->PLFBox();
    plf->setCurrentIndex(1);
    Q_EMIT plf->activated(1);
    // Plan-position rows are offset the same way: row 1 is index 0.
    EXPECT_EQ(Mine().FindBranch(2)->PLFIndex(), 0);
}

TEST_F(EquipmentPanel, DeviceListFilterAndPopup)
{
    TBranch* w = Mine().FindBranch(2);
    TDevice* gate = CreateDevice(w, w->Pipes().Water(pkFire), dkGate);
    gate->SetNumber(31);
    gate->SetModel(QStringLiteral("ЗКЛ-150"));
    gate->SetPosition(0.2);
    TDevice* crane = CreateDevice(w, w->Pipes().Water(pkFire), dkCrane);
    crane->SetNumber(32);
    crane->SetPosition(0.6);
    Doc->BGrid->FocusCell(2, 1);
    QListWidget* list = Frame->DevBox();
    ASSERT_EQ(list->count(), 2);
    // A line shows the kind's name, and the model in quotes only when there is one.
    EXPECT_EQ(list->item(0)->text(), DeviceKindName(dkGate) + QStringLiteral(" \"ЗКЛ-150\""));
    EXPECT_EQ(list->item(1)->text(), DeviceKindName(dkCrane));
    // The list runs by position, so the crane at 0.6 follows the gate at 0.2.
    EXPECT_EQ(Panel().DeviceAt(1), crane);
    EXPECT_EQ(Frame->LayerBox()->currentIndex(), 0);
    // The kind filter leaves only the crane; indexes past the shown rows give null.
    Frame->DevTypeBox()->setCurrentIndex(dkCrane);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(Panel().DeviceAt(0), crane);
    EXPECT_EQ(Panel().DeviceAt(1), nullptr);

    Panel().PreparePopup(list);
    EXPECT_EQ(Names(Panel().PopupMenu()),
              (QStringList{"actAddDevice", "actEditDevice", "actDelDevice", "-", "actEditPipe", "actAllDevices"}));
    // The popup's items depend on the widget it opens over.
    Panel().PreparePopup(Frame->PLFBox());
    EXPECT_EQ(Names(Panel().PopupMenu()), (QStringList{"actEditLayers", "actEditPLF"}));
    EXPECT_EQ(Frame->Action(TFrameAction::EditLayers)->text(), QStringLiteral("&Пласты..."));

    // The rows follow the current working: a freed one is never reached.
    delete w;
    Doc->BGrid->UpdateRowCount(true);
    EXPECT_EQ(Panel().ShownWorking(), Mine().FindBranch(3));
    EXPECT_EQ(Panel().DeviceAt(0), nullptr);
}

TEST_F(EquipmentPanel, EmptyAndDisabledWithoutDocuments)
{
    Doc->BGrid->FocusCell(1, 1);
    EXPECT_TRUE(Frame->LayerBox()->isEnabled());
    EXPECT_GT(Frame->LayerBox()->count(), 0);
    Frame->CloseDocumentWindow(Doc);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(Frame->DocumentCount(), 0);
    EXPECT_EQ(Panel().Document(), nullptr);
    EXPECT_FALSE(Frame->LayerBox()->isEnabled());
    EXPECT_FALSE(Frame->DevBox()->isEnabled());
    EXPECT_EQ(Frame->LayerBox()->count(), 0);
    EXPECT_EQ(Frame->PLFBox()->count(), 0);
    EXPECT_EQ(Frame->DevBox()->count(), 0);
    EXPECT_EQ(Frame->DevTypeBox()->currentIndex(), -1);
    // Choosing with nothing open does nothing.
    Panel().LayerChosen(1);
    Panel().FilterChanged();
}

// What the list and the boxes show for a working, its seam and whether the
// page has rows.
TEST_F(EquipmentPanel, ShownWorkingCases)
{
    TBranch* w = Mine().FindBranch(2);
    CreateDevice(w, w->Pipes().Water(pkFire), dkGate)->SetPosition(0.2);
    CreateDevice(w, w->Pipes().Water(pkFire), dkCrane)->SetPosition(0.6);
    struct TCase {
        int Working; // 0: none
        int Seam;
        bool Rows;
        int Devices, SeamRow, PLFRow;
    };
    const TCase cases[] = {
        {2, -1, true, 2, 0, 0}, // no seam: "Не определен"
        {2, 1, true, 2, 2, 0}, // the second seam
        {2, 7, true, 2, -1, 0}, // a seam the mine does not have
        {2, 1, false, 0, -1, -1}, // a page without rows
        {0, 1, true, 0, -1, -1}, // no working
        {1, 0, true, 0, 1, 0}, // the first seam, no devices
    };
    for (const TCase& c : cases) {
        TBranch* shown = c.Working ? Mine().FindBranch(c.Working) : nullptr;
        if (shown)
            shown->SetLayerIndex(c.Seam);
        Panel().ShowBranchDevices(shown, c.Rows);
        // Labels each failure with its case.
        const std::string what =
            std::to_string(c.Working) + "/" + std::to_string(c.Seam) + "/" + std::to_string(c.Rows);
        EXPECT_EQ(Frame->DevBox()->count(), c.Devices) << what;
        EXPECT_EQ(Frame->LayerBox()->currentIndex(), c.SeamRow) << what;
        EXPECT_EQ(Frame->PLFBox()->currentIndex(), c.PLFRow) << what;
    }
}

// The labels grey out with the controls; the popup stays usable for the
// next time the controls are enabled.
TEST_F(EquipmentPanel, RowsEnableTheControlsAndTheirLabels)
{
    const QList<QLabel*> labels = Panel().findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    const QList<QWidget*> controls{Frame->LayerBox(),      Frame->LockLayerButton(), Frame->PLFBox(),
                                   Frame->LockPLFButton(), Frame->DevTypeBox(),      Frame->DevBox()};
    // Going false, true, false, true checks both directions twice.
    for (bool rows : {false, true, false, true}) {
        Panel().UpdateRightPanel(rows);
        for (QLabel* l : labels)
            EXPECT_EQ(l->isEnabled(), rows) << l->text().toStdString();
        for (QWidget* w : controls)
            EXPECT_EQ(w->isEnabled(), rows) << w->objectName().toStdString();
        EXPECT_TRUE(Panel().PopupMenu()->isEnabled());
    }
}

// The number never touches the device's glyph: the columns just before the
// text stay blank in the row of every water device kind.
TEST_F(EquipmentPanel, DeviceGlyphsKeepAGapBeforeTheNumber)
{
    TBranch* w = Mine().FindBranch(2);
    const int kinds[] = {dkPump, dkReducer, dkGate, dkCrane, dkJetBreakTank, dkFireMachine};
    int number = 100;
    double at = 0.1;
    for (int kind : kinds) {
        TDevice* d = CreateDevice(w, w->Pipes().Water(pkFire), kind);
        d->SetNumber(++number);
        d->SetPosition(at += 0.1);
    }
    Doc->BGrid->FocusCell(2, 1);
    QListWidget* list = Frame->DevBox();
    ASSERT_EQ(list->count(), int(std::size(kinds)));
    // Removing the current row and the selection keeps a highlight out of the sampled pixels.
    list->setCurrentRow(-1);
    list->clearSelection();
    Frame->resize(900, 700);
    Frame->show();
    QCoreApplication::processEvents();
    QImage image(list->viewport()->size(), QImage::Format_RGB32);
    list->viewport()->render(&image);
    // A pixel near the viewport's top right stands for the empty background.
    const QRgb blank = image.pixel(list->viewport()->width() - 2, 2);
    for (int row = 0; row < list->count(); ++row) {
        const QRect r = list->visualItemRect(list->item(row));
        int ink = 0;
        // The three pixel columns just left of where the text starts must all be background in
        // every row.
        for (int x = r.left() + TEquipmentPanel::DeviceTextLeft - 3;
             x < r.left() + TEquipmentPanel::DeviceTextLeft; ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                ink += image.pixel(x, y) != blank;
        EXPECT_EQ(ink, 0) << "kind " << kinds[row];
    }
}

// A long seam name stops short of the drop-down arrow: the arrow looks the
// same whatever the name.
TEST_F(EquipmentPanel, ComboTextStaysClearOfTheArrow)
{
    Frame->resize(900, 700);
    Frame->show();
    QComboBox* box = Frame->LayerBox();
    auto arrowPixels = [&](const QString& name) {
        // Renaming the first seam and refilling the box shows the new name in it.
        Mine().Layers()[0]->SetName(name);
        Panel().FillLayerAndPLFCombos(Mine());
        box->setCurrentIndex(box->findText(name));
        EXPECT_GE(box->currentIndex(), 0);
        QImage image(box->size(), QImage::Format_RGB32);
        box->render(&image);
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        const QRect arrow =
            box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box);
        return image.copy(arrow);
    };
    const QImage plain = arrowPixels(QStringLiteral("k"));
    const QImage longName = arrowPixels(QStringLiteral("Пласт k5 Мощный верхний слой западного крыла шахты"));
    // The arrow's pixels are the same for a short and a long name.
    EXPECT_EQ(plain, longName);
}

// At its default width the panel shows the sample mine's names and device
// lines whole, and its own longest filter item: each text's ink is as wide
// as in a panel wide enough for anything, not cut short by an ellipsis or
// by the edge.
TEST_F(EquipmentPanel, DefaultWidthShowsTheTextsWhole)
{
    // A long plan-position name, set on working 2, tests the box's width as well.
    Mine().PLFPositions()[0]->SetName(QStringLiteral("Позиция 2. Ствол вентиляционный"));
    Panel().FillLayerAndPLFCombos(Mine());
    Mine().FindBranch(2)->SetPLFIndex(0);
    ShowWorkingWith(
        {{1001, QStringLiteral("ЦНС 300-120")}, {1003, QStringLiteral("Задвижка 30с41нж Ду200")}});
    EXPECT_GT(Panel().width(), TMainForm::RightPanelWidth);
    // The panel opens at its default width, which here is more than the narrowest.
    EXPECT_EQ(Panel().width(), std::max(TMainForm::RightPanelWidth, Panel().DefaultWidth()));

    const char* const what[] = {"seam", "plan position", "filter", "pump line", "gate line"};
    auto inkWidths = [&] {
        QComboBox* filter = Frame->DevTypeBox();
        // The filter's own face is drawn with the slit kind chosen, then set back to row 0 so the
        // list shows both devices.
        filter->setCurrentIndex(filter->findText(DeviceFilterText(dkSlit)));
        const QImage filterFace = Picture(filter);
        filter->setCurrentIndex(0);
        QCoreApplication::processEvents();
        QListWidget* list = Frame->DevBox();
        EXPECT_EQ(list->count(), 2);
        const QImage rows = Picture(list->viewport());
        auto line = [&](int row) {
            const QRect r = list->visualItemRect(list->item(row)) & list->viewport()->rect();
            // Device lines are measured right of where their text starts, leaving out the glyph.
            return InkColumns(rows, r.adjusted(TEquipmentPanel::DeviceTextLeft, 0, 0, 0));
        };
        auto group = [&](QComboBox* box) {
            return InkColumns(Picture(box), FieldOf(box).adjusted(TEquipmentPanel::GroupTextLeft, 0, 0, 0));
        };
        std::vector<int> widths;
        for (const auto& [first, last] : {group(Frame->LayerBox()), group(Frame->PLFBox()),
                                          InkColumns(filterFace, FieldOf(filter)), line(0), line(1)})
            widths.push_back(first < 0 ? 0 : last - first + 1);
        return widths;
    };
    const std::vector<int> atDefault = inkWidths();
    // Gives the panel all but 300 pixels of the splitter, wide enough for any text.
    Splitter()->setSizes({300, Splitter()->width() - 300});
    QCoreApplication::processEvents();
    ASSERT_GT(Panel().width(), 2 * Panel().DefaultWidth());
    const std::vector<int> whole = inkWidths();
    for (std::size_t i = 0; i < std::size(what); ++i) {
        // More than 40 pixels shows that real text was measured, not a stray pixel.
        EXPECT_GT(whole[i], 40) << what[i];
        EXPECT_EQ(atDefault[i], whole[i]) << what[i];
    }
}

// Narrowed by the user as far as it goes, the panel ends a line longer than
// the list in an ellipsis short of the edge, only the dots' few pixel rows
// at its end, and the list's hint shows the device's model whole.
TEST_F(EquipmentPanel, LongLineEndsInAnEllipsis)
{
    const QString longModel = QStringLiteral("Установка автоматического пожаротушения УАП-1");
    ShowWorkingWith({{1001, QStringLiteral("РД-200")}, {1259, longModel}});
    // Asking for 1 pixel makes the splitter stop at the narrowest panel width.
    Splitter()->setSizes({Splitter()->width(), 1});
    QCoreApplication::processEvents();
    ASSERT_EQ(Panel().width(), TMainForm::RightPanelWidth);

    QListWidget* list = Frame->DevBox();
    list->setCurrentRow(-1);
    const QImage rows = Picture(list->viewport());
    const QRect row = list->visualItemRect(list->item(1));
    // The stretch runs from where the text starts to the viewport's last column.
    const int right = list->viewport()->width() - 1;
    const QRect stretch(row.left() + TEquipmentPanel::DeviceTextLeft, row.top(),
                        right - row.left() - TEquipmentPanel::DeviceTextLeft + 1, row.height());
    const auto [first, last] = InkColumns(rows, stretch);
    ASSERT_GE(first, 0);
    // The line stops DeviceTextRightGap short of the edge.
    EXPECT_LE(last, right - TEquipmentPanel::DeviceTextRightGap);
    const int dots = QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("\u2026"));
    EXPECT_GT(last, right - dots - 8); // the line runs on to near the edge
    // top and bottom start crossed, so the first dark pixel sets both.
    int top = row.bottom(), bottom = row.top();
    // In the last half ellipsis width the ink spans at most three pixel rows and sits in the lower
    // half of the row, as dots on the baseline do.
    for (int x = last - dots / 2; x <= last; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (qGray(rows.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_LE(bottom - top + 1, 3) << "the line's end is not the dots of an ellipsis";
    EXPECT_GT(top, row.top() + row.height() / 2);
    // A short line is drawn whole.
    const auto [shortFirst, shortLast] =
        InkColumns(rows, stretch.translated(0, list->visualItemRect(list->item(0)).top() - row.top()));
    EXPECT_GE(shortLast - shortFirst + 1,
              QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("1001  -  РД-200")) - 3);

    // The hint at the cut line's centre carries the full model name.
    const std::optional<TListItemHint> hint = ListItemHint(list, row.center());
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->Text.contains(longModel));
}

// The drop-down of a plan-position box shows every name whole behind its
// swatch, with the panel as narrow as it goes: as wide as with a wide panel.
TEST_F(EquipmentPanel, DropDownShowsTheNamesWhole)
{
    Mine().PLFPositions()[0]->SetName(QStringLiteral("Позиция 2. Ствол вентиляционный"));
    (new TPLFPosition(&Mine()))->SetName(QStringLiteral("Позиция 1. Ствол главный"));
    Panel().FillLayerAndPLFCombos(Mine());
    ShowWorkingWith({});
    QComboBox* plf = Frame->PLFBox();
    auto inkWidths = [&](int panelWidth) {
        Splitter()->setSizes({Splitter()->width() - panelWidth, panelWidth});
        QCoreApplication::processEvents();
        plf->showPopup();
        QCoreApplication::processEvents();
        QAbstractItemView* list = plf->view();
        const QImage rows = Picture(list->viewport());
        std::vector<int> widths;
        // Row 0 is skipped; rows 1 onward are the two named plan positions.
        for (int row = 1; row < plf->count(); ++row) {
            const QRect r = list->visualRect(list->model()->index(row, 0)) & list->viewport()->rect();
            const auto [first, last] = InkColumns(rows, r.adjusted(TEquipmentPanel::GroupTextLeft, 0, 0, 0));
            widths.push_back(first < 0 ? 0 : last - first + 1);
        }
        plf->hidePopup();
        QCoreApplication::processEvents();
        return widths;
    };
    const std::vector<int> whole = inkWidths(700);
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_GT(whole[0], 100);
    // Asking for 1 pixel gives the narrowest panel, yet the drop-down rows keep the same ink
    // widths.
    const std::vector<int> narrowest = inkWidths(1);
    ASSERT_EQ(Panel().width(), TMainForm::RightPanelWidth);
    EXPECT_EQ(narrowest, whole);
}

// The width the user gives the panel stays through hiding and showing it and
// through resizing the frame; it never goes below the narrowest.
TEST_F(EquipmentPanel, UsersWidthIsKept)
{
    ShowWorkingWith({});
    const int wide = Panel().width();
    const int chosen = TMainForm::RightPanelWidth + 30;
    ASSERT_NE(wide, chosen);
    // Where a drag of the splitter ends.
    Splitter()->setSizes({Splitter()->width() - chosen, chosen});
    QAction* view = Frame->Action(TFrameAction::DeviceView);
    // Triggering the view action twice hides the panel and shows it again.
    for (int i = 0; i < 2; ++i) {
        view->trigger();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(Panel().isVisible());
    Frame->resize(1000, 800);
    QCoreApplication::processEvents();
    Frame->resize(1400, 900);
    QCoreApplication::processEvents();
    // Neither the hiding nor the frame's resizing changed the width the user set.
    EXPECT_EQ(Panel().width(), chosen);
    Splitter()->setSizes({Splitter()->width(), 40});
    // A splitter size below the narrowest is raised to RightPanelWidth.
    EXPECT_EQ(Panel().width(), TMainForm::RightPanelWidth);
}
