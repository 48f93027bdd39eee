// "Все оборудование": opening and the kept state, filters, columns and
// painting, marks by mouse and keys, header sorts, the mass switches and the
// print hand-off on a fake document window; the panel's seam choice and list,
// the buttons, the jumps and the frame's command in a real frame and window.
#include "editors/equipment/AllDevUnit.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/editors/support/EditorsFrame.h"
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FakeLibraries.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SchemaRangeProbe.h"
#include "tests/support/ViewChangeRecorder.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "editors/EditorsLibrary.h"
#include "editors/equipment/AllDevGrid.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "program/DocumentHooks.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Defined inside Qt's namespace so googletest finds it by argument-dependent lookup and prints
// failing QString comparisons as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// One recorded call of the EditDevice service; Device is null when the call is for adding.
struct TEditCall {
    TBranch* Branch;
    TDevice* Device;
    int Kind;
    TPipe* Pipe;
};

// Workings, fire pipe laid unless said:
//   1: 1 -> 2, no seam: closed gate 101, consumer crane 102 (flow 5), pump 103
//   2: 2 -> 3, seam k7, position П-1: open gate 201, reservoir 202; drainage
//      pipe laid with gate 203
//   3: 3 -> 4, seam k5, fire pipe not laid: gate 301; gas pipe with vacuum pump 302
//   4: 4 -> 5, seam k5: crane 401 open with flow 0, fire engine 402, reducer 403
class AllDevFormBase : public ::testing::Test {
protected:
    // The derived fixture passes the message service of its own window, so the questions asked can
    // be read back from Messages.
    explicit AllDevFormBase(TFakeMessageService& boxes) : Messages(boxes) { }
    TFakeMessageService& Messages;
    std::unique_ptr<TViewChangeRecorder> Views;
    QList<TEditCall> Edits;
    QList<TDevicePrintout> Printed;
    // What the recorded device dialog does on adding.
    std::function<TDevice*(TBranch*, TPipe*)> AddAnswer;
    // Restored in TearDown. The C locale set below makes numbers read "5.00" whatever the system
    // locale is.
    QLocale SavedLocale;

    void SetUp() override
    {
        SavedLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        // Cleared so window state kept by an earlier test does not carry into this one.
        DevListSession() = {};
        Make();
        // The frame fixture's Make can fail an assertion, and then there is no mine to fill.
        if (HasFatalFailure())
            return;
        TMine& mine = Mine();
        // The three seams get layer indices 0, 1 and 2 in this order; the workings below refer to
        // them, with -1 meaning no seam.
        for (const char* name : {"Пласт k5", "Пласт k7", "Пласт k9"})
            (new TLayer(&mine))->SetName(QString::fromUtf8(name));
        (new TPLFPosition(&mine))->SetName(QStringLiteral("П-1"));
        for (int n = 1; n <= 5; ++n)
            new TUzel(&mine, n);
        // Each row gives the number, layer index and position index; working n runs from node n to
        // n+1. For example {2, 1, 0} is working 2 from node 2 to node 3 on "Пласт k7" at П-1.
        const int workings[][3] = {{1, -1, -1}, {2, 1, 0}, {3, 0, -1}, {4, 0, -1}};
        for (const auto& w : workings) {
            auto* b = new TBranch(&mine, w[0], w[0], w[0] + 1);
            b->SetLayerIndex(w[1]);
            b->SetPLFIndex(w[2]);
            b->Pipes().Water(pkFire)->SetPresent(w[0] != 3);
        }
        W(2)->SetRemark(QStringLiteral("Штрек"));
        Add<TGate>(1, 101)->SetClosed(true);
        auto* crane = Add<TCrane>(1, 102);
        crane->SetConsumptionOn(true);
        crane->SetFlow(5);
        Add<TPump>(1, 103);
        Add<TGate>(2, 201);
        Add<TJetBreakTank>(2, 202);
        W(2)->Pipes().Water(pkDrainage)->SetPresent(true);
        // On the drainage pipe, so lists of the fire pipe leave gate 203 out.
        Add<TGate>(2, 203, pkDrainage);
        Add<TGate>(3, 301);
        new TGasPipe(W(3));
        // Placed on pipe slot 3 of working 3, the slot of the gas pipe made just above.
        Add<TVacuumPump>(3, 302, 3);
        Add<TCrane>(4, 401)->SetConsumptionOn(true);
        Add<TFireMachine>(4, 402);
        auto* reducer = Add<TReducer>(4, 403);
        reducer->SetModel(QStringLiteral("РД-2"));
        // Called once the mine is filled, so the real window sees all of it. The recorder comes
        // after, so it hears only what the tests do.
        Loaded();
        Views = std::make_unique<TViewChangeRecorder>(Document().State());
    }
    void TearDown() override
    {
        // The recorder goes before the window it listens to is closed.
        Views.reset();
        Close();
        QLocale::setDefault(SavedLocale);
    }

    // The window the list works on, made before the mine is filled in, and
    // the list's parent.
    virtual IDocumentWindow& Document() = 0;
    virtual QWidget* Parent() = 0;
    virtual void Make() { }
    virtual void Loaded() { }
    virtual void Close() { }
    TMine& Mine() { return Document().Mine(); }
    TBranch* W(int number) { return Mine().FindBranch(number); }
    // Creates a T on the given pipe slot of the working, fire pipe by default, and numbers it.
    template<class T> T* Add(int working, int number, int pipe = pkFire)
    {
        auto* d = new T(W(working), W(working)->Pipes()[pipe]);
        d->SetNumber(number);
        return d;
    }
    TAllDevServices Services()
    {
        TAllDevServices s;
        // Records every call. When adding (d null) and AddAnswer is set, AddAnswer makes the
        // device; the result is true only if a device is there afterwards.
        s.EditDevice = [this](TBranch* b, TDevice*& d, int kind, TPipe* p, IDocumentWindow*) {
            Edits.append({b, d, kind, p});
            if (!d && AddAnswer)
                d = AddAnswer(b, p);
            return d != nullptr;
        };
        s.PrintDevices = [this](const TDevicePrintout& p) { Printed.append(p); };
        return s;
    }
    // The window as ShowAllDevForm prepares it, shown without its loop.
    std::unique_ptr<TAllDevForm> Open()
    {
        // Prepared as ShowAllDevForm prepares it, but shown without exec, so the test can drive it
        // directly.
        auto form = std::make_unique<TAllDevForm>(Document(), Services(), Parent());
        form->PrepareForDocument();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    // Keeps list order, so the comparisons check order as well as content.
    static std::vector<int> Numbers(const TMineObjectList& list)
    {
        std::vector<int> v;
        for (const TMineObject* o : list)
            v.push_back(o->Number());
        return v;
    }
    static QPoint CellPoint(TAllDevGrid* g, int col, int row)
    {
        // Grid row 0 is the header, so model row is row - 1; for example row 1 hits model row 0,
        // the first data row.
        return g->visualRect(g->model()->index(row - 1, col)).center();
    }
    static void ClickCell(TAllDevGrid* g, int col, int row)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellPoint(g, col, row));
    }
    static QPoint HeaderPoint(TAllDevGrid* g, int col)
    {
        QHeaderView* h = g->horizontalHeader();
        // The middle of the column's header section, halfway down the header.
        return {h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2};
    }
    static void ClickHeader(TAllDevGrid* g, int col)
    {
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, HeaderPoint(g, col));
    }
    // Row 0 gives the header texts and later rows give the data.
    static QStringList Row(TAllDevForm& f, int row)
    {
        QStringList cells;
        for (int c = 0; c < f.DevGrid()->ColCount(); ++c)
            cells << f.GetDevCellText(c, row);
        return cells;
    }
};

class AllDevForm : public AllDevFormBase {
protected:
    AllDevForm() : AllDevFormBase(Fake.MessageBoxes) { }
    IDocumentWindow& Document() override { return Fake; }
    QWidget* Parent() override { return nullptr; }

    TFakeDocumentWindow Fake;
    // Lets tests use Doc the same way in both fixtures.
    TFakeDocumentWindow* Doc = &Fake;
};

// A real frame and document window: the panel, the pages and the command.
class AllDevFormInFrame : public AllDevFormBase {
protected:
    AllDevFormInFrame() : AllDevFormBase(Window.Messages) { }
    IDocumentWindow& Document() override { return *Doc; }
    QWidget* Parent() override { return Frame.get(); }
    // The window is opened before SetUp fills the mine.
    void Make() override { ASSERT_TRUE(Window.OpenRecording(true)); }
    void Loaded() override { Window.Loaded(); }
    void Close() override { Window.Close(); }

    TEditorsFrameDocument Window;
    TFakeLibraries& Libraries = Window.Libraries;
    std::unique_ptr<TMainForm>& Frame = Window.Frame;
    TChildForm*& Doc = Window.Doc;
};

} // namespace

// Destroyed while shown, with its header painted: the base class hides and
// deletes the grids after the window's own lists are gone, and they must
// not ask for cells then (the sanitizer build sees the lists freed).
TEST_F(AllDevForm, DestroyedWhileShownAsksForNoCells)
{
    auto form = Open();
    // Another kind lays the columns out again: the header's geometry waits
    // for the next event, which the hiding brings.
    form->KindBox()->setCurrentIndex(3);
    // Reading the header makes it lay out the new kind's columns; a non-empty caption shows the
    // layout took place.
    ASSERT_FALSE(form->DevGrid()->model()->headerData(1, Qt::Horizontal).toString().isEmpty());
    form.reset();
    // Delivers the events still pending after destruction, where a grid asking freed lists for
    // cells would show up.
    QApplication::processEvents();
}

TEST_F(AllDevForm, OpeningMarksTheListedWorkingsOrUnmarksThemAll)
{
    auto form = Open();
    // No working was marked, so every listed working gets marked.
    EXPECT_EQ(Numbers(form->ShownBranches()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(W(1)->Selected() && W(4)->Selected());
    // Only the fire pipe is listed at first: drainage gate 203 and gas device 302 are absent.
    EXPECT_EQ(Numbers(form->ShownDevices()), (std::vector<int>{101, 102, 103, 201, 202, 401, 402, 403}));
    EXPECT_EQ(form->FilterGroup()->title(), " Фильтр устройств (сейчас 8)  ");
    EXPECT_EQ(form->windowTitle(), "Все оборудование");
    // The workings stay marked, which decides the next opening.
    form->reject();

    // Every listed working marked already: all unmarked, nothing listed.
    form = Open();
    EXPECT_EQ(Mine().Selection().CountClass<TBranch>(), 0);
    EXPECT_EQ(form->ShownDevices().Count(), 0);
    // A header row plus one blank row is kept even when nothing is listed.
    EXPECT_EQ(form->DevGrid()->RowCount(), 2);
    EXPECT_EQ(form->FilterGroup()->title(), " Фильтр устройств (сейчас 0)  ");
    EXPECT_TRUE(form->AddButton()->isEnabled());
    EXPECT_TRUE(form->DevGrid()->isVisible());
    for (QPushButton* b : {form->EditButton(), form->DeleteButton(), form->ToTableButton(),
                           form->ToSchemaButton(), form->PrintButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_EQ(Row(*form, 1), (QStringList{"", "", "", ""}));
}

TEST_F(AllDevForm, StateComesBackAtTheNextOpening)
{
    // Counts openings; each OnModal handler runs inside ShowAllDevForm's modal loop.
    int shown = 0;
    QRect firstBounds;
    OnModal<TAllDevForm>([&](TAllDevForm& f) {
        ++shown;
        firstBounds = f.frameGeometry();
        f.PipeBox()->setCurrentIndex(0);
        f.KindBox()->setCurrentIndex(3); // gates
        f.OnlyConsumersBox()->setChecked(true);
        f.DevGrid()->SetRow(2);
        // Moved, so the bounds kept at closing differ from the centred ones.
        f.move(f.pos() + QPoint(-40, 25));
        f.reject();
    });
    ShowAllDevForm(*Doc, Services());
    ASSERT_EQ(shown, 1);
    // The first opening is centred.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(firstBounds.center().x() - screen.center().x()), 2);
    // The bounds the first closing left in the session.
    const QRect kept = DevListSession().Bounds;

    // Every working marked now: the second opening unmarks them; marked again
    // by hand below.
    OnModal<TAllDevForm>([&](TAllDevForm& f) {
        ++shown;
        EXPECT_EQ(f.KindBox()->currentIndex(), 3);
        EXPECT_TRUE(f.OnlyConsumersBox()->isChecked());
        EXPECT_FALSE(f.OnlyClosedBox()->isChecked());
        EXPECT_EQ(f.SubFilterPages()->currentIndex(), dkGate);
        // The platform may nudge a window partly off the screen by a pixel or two.
        EXPECT_EQ(f.geometry().size(), kept.size());
        EXPECT_LE((f.geometry().topLeft() - kept.topLeft()).manhattanLength(), 4);
        // Marks every working again. Gates are unaffected by the consumers box, so 101 and 201 are
        // listed.
        f.ToggleAllBranches();
        EXPECT_EQ(Numbers(f.ShownDevices()), (std::vector<int>{101, 201}));
        f.PipeBox()->setCurrentIndex(1);
        // Pipe slot 1 is the drainage pipe, which holds only gate 203.
        EXPECT_EQ(Numbers(f.ShownDevices()), (std::vector<int>{203}));
        f.reject();
    });
    ShowAllDevForm(*Doc, Services());
    EXPECT_EQ(shown, 2);
    // The session holds the pipe and kind indices chosen at the second closing.
    EXPECT_EQ(DevListSession().PipeIndex, 1);
    EXPECT_EQ(DevListSession().KindIndex, 3);
}

TEST_F(AllDevFormInFrame, SeamAndPositionFilters)
{
    auto form = Open();
    struct Case {
        int layer, plf;
        std::vector<int> workings;
    };
    // The layer box index is the mine's layer index plus one, and 0 takes any seam. For example
    // {1, 0} is "Пласт k5" giving workings 3 and 4, {1, 1} adds П-1 and gives none, and {0, 1} is
    // any seam at П-1 giving 2.
    const Case cases[] = {{1, 0, {3, 4}}, {2, 0, {2}}, {2, 1, {2}},
                          {1, 1, {}},     {0, 1, {2}}, {0, 0, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        form->LayerBox()->setCurrentIndex(c.layer);
        form->PLFBox()->setCurrentIndex(c.plf);
        EXPECT_EQ(Numbers(form->ShownBranches()), c.workings) << c.layer << ", " << c.plf;
        // A header row plus one row per listed working, and at least two rows: 2 workings give 3
        // rows, none give 2.
        EXPECT_EQ(form->BranchGrid()->RowCount(), std::max<int>(2, int(c.workings.size()) + 1));
        EXPECT_EQ(form->AddButton()->isEnabled(), !c.workings.empty());
        EXPECT_EQ(form->DevGrid()->isVisible(), !c.workings.empty());
    }
    EXPECT_EQ(form->LayerBox()->itemText(0), "Не определен");
    form->reject();

    // The frame's seam choice, that of its current working, comes along.
    Doc->GotoBranch(W(4), true);
    ASSERT_EQ(Frame->LayerBox()->currentIndex(), 1);
    form = Open();
    EXPECT_EQ(form->LayerBox()->currentIndex(), 1);
    EXPECT_EQ(Numbers(form->ShownBranches()), (std::vector<int>{3, 4}));
    // "Пласт k9" is listed even though no working lies on it.
    EXPECT_EQ(form->LayerBox()->itemText(3), "Пласт k9");
}

TEST_F(AllDevForm, SubFiltersByKind)
{
    auto form = Open();
    using Set = std::function<void(TAllDevForm&)>;
    struct Case {
        int kindIndex;
        Set set;
        std::vector<int> devices;
    };
    // kindIndex - 1 indexes ListedKinds, and 0 takes every kind. Each case sets its boxes after
    // the kind is chosen.
    const Case cases[] = {
        {3, [](TAllDevForm&) {}, {101, 201}},
        {3, [](TAllDevForm& f) { f.OnlyClosedBox()->setChecked(true); }, {101}},
        {4, [](TAllDevForm&) {}, {102, 401}},
        {4, [](TAllDevForm& f) { f.OnlyConsumersBox()->setChecked(true); }, {102}},
        {1, [](TAllDevForm& f) { f.PumpsOnBox()->setChecked(false); }, {}},
        {2, [](TAllDevForm& f) { f.ReducersOffBox()->setChecked(false); }, {403}},
        {5, [](TAllDevForm& f) { f.WithoutBypassBox()->setChecked(false); }, {}},
        {6, [](TAllDevForm&) {}, {402}},
    };
    for (const Case& c : cases) {
        form->KindBox()->setCurrentIndex(c.kindIndex);
        c.set(*form);
        EXPECT_EQ(Numbers(form->ShownDevices()), c.devices) << c.kindIndex;
        const int kind = TAllDevForm::ListedKinds()[std::size_t(c.kindIndex - 1)];
        // The sub-filter page is the kind's own number, except that fire engines show page 0.
        EXPECT_EQ(form->SubFilterPages()->currentIndex(), kind == dkFireMachine ? 0 : kind);
        // The boxes go back to their defaults after each case: the two "only" boxes off, the other
        // three on.
        for (QCheckBox* b : {form->OnlyClosedBox(), form->OnlyConsumersBox()})
            b->setChecked(false);
        for (QCheckBox* b : {form->PumpsOnBox(), form->ReducersOffBox(), form->WithoutBypassBox()})
            b->setChecked(true);
    }
    // The gas slot lists the gas pipes' devices.
    form->KindBox()->setCurrentIndex(0);
    // The gas slot of the pipe box lists the devices of gas pipes instead of a water pipe's.
    form->PipeBox()->setCurrentIndex(DevListGasSlot);
    EXPECT_EQ(Numbers(form->ShownDevices()), (std::vector<int>{302}));
}

TEST_F(AllDevForm, ColumnsAndTexts)
{
    auto form = Open();
    struct Case {
        int kindIndex;
        QStringList header;
        QStringList first;
    };
    // The working cell is number, tab, node pair, tab, remark, as "2\t(2, 3)\tШтрек". Two-line
    // headers break with "\r\n".
    const Case cases[] = {
        {0, {"ВСЕ", "Номер", "Тип", "Выработка"}, {"1", "101", "Задвижка", "1\t(1, 2)\t"}},
        {2,
         {"ВСЕ", "Номер", "Модель", "Направление", "Выработка"},
         {"1", "403", "РД-2", "В конец", "4\t(4, 5)\t"}},
        {3, {"ВСЕ", "Номер", "Состояние", "Выработка"}, {"1", "101", "Закрыто", "1\t(1, 2)\t"}},
        {4,
         {"ВСЕ", "Номер", "Состояние", "Расход,\r\nм3/ч", "Потребитель", "Выработка"},
         {"1", "102", "Открыто", "5.00", "Пожарный ствол", "1\t(1, 2)\t"}},
        {5,
         {"ВСЕ", "Номер", "Объем,\r\nм3", "Обвод", "Подпитка,\r\nм3/ч", "Доп.давл.,\r\nм", "Выработка"},
         {"1", "202", "0.0", "Нет", "0.0", "0.0", "2\t(2, 3)\tШтрек"}},
    };
    for (const Case& c : cases) {
        form->KindBox()->setCurrentIndex(c.kindIndex);
        EXPECT_EQ(Row(*form, 0), c.header) << c.kindIndex;
        EXPECT_EQ(Row(*form, 1), c.first) << c.kindIndex;
        EXPECT_EQ(form->DevGrid()->ColWidth(1), 50);
        // The working column takes the rest of the grid.
        int used = 0;
        const int last = form->DevGrid()->ColCount() - 1;
        for (int col = 0; col < last; ++col)
            used += form->DevGrid()->ColWidth(col);
        // For example, with four columns of widths 30, 50 and 80 before the last and a 500-pixel
        // viewport, the last column is 500 - 160 - 3 - 1 = 336.
        EXPECT_EQ(form->DevGrid()->ColWidth(last), form->DevGrid()->viewport()->width() - used - last - 1);
    }
    EXPECT_EQ(form->GetBranchCellText(0, 0), "ВСЕ");
    EXPECT_EQ(form->GetBranchCellText(1, 0), "Ветвь");
    EXPECT_EQ(form->GetBranchCellText(6, 2), "Штрек");
    EXPECT_EQ(form->GetBranchCellText(2, 2), "2");
    EXPECT_EQ(form->BranchGrid()->horizontalHeader()->height(), 2 * form->BranchGrid()->DefaultRowHeight());
}

TEST_F(AllDevForm, PaintingOfFixedCells)
{
    auto form = Open();
    // Colours are stored in the reverse byte order of QRgb, so this value reads back as 0xFF0000
    // in the grabbed pixels.
    W(2)->Pipes().Water(pkFire)->SetColor(0x0000FF); // red
    form->BranchGrid()->Repaint();
    // Gives the repaint time to happen before the cells are grabbed.
    QTest::qWait(20);
    auto grabbed = [](TAllDevGrid* g, int col, int row) { return g->grab(g->CellRect(col, row)).toImage(); };
    // Compares only the low 24 bits, so alpha is ignored.
    auto hasColour = [](const QImage& image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                    return true;
        return false;
    };
    // "ВСЕ" in blue.
    EXPECT_TRUE(hasColour(grabbed(form->DevGrid(), 0, 0), qRgb(0, 0, 255)));
    EXPECT_FALSE(hasColour(grabbed(form->DevGrid(), 1, 0), qRgb(0, 0, 255)));
    // Working 2: fire (red here) and drainage lines; working 3: only the gas line.
    const QImage row2 = grabbed(form->BranchGrid(), 0, 2);
    // Pixels 5 and 6 fall on the fire line. Pixel 11 differs from pixel 8 because the drainage
    // line is drawn there.
    EXPECT_EQ(row2.pixel(5, row2.height() / 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(row2.pixel(6, row2.height() / 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(row2.pixel(11, row2.height() / 2), row2.pixel(8, row2.height() / 2));
    const QImage row3 = grabbed(form->BranchGrid(), 0, 3);
    // Working 3 has no fire pipe, so no line makes pixel 5 differ from pixel 8.
    EXPECT_EQ(row3.pixel(5, row3.height() / 2), row3.pixel(8, row3.height() / 2));

    // A header cell shows pressed while the button holds it.
    TAllDevGrid* g = form->DevGrid();
    QTest::mousePress(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, HeaderPoint(g, 2));
    // The form tracks the pressed header cell only while the button is down; release resets it to
    // null and -1.
    EXPECT_EQ(form->PressedGrid(), g);
    EXPECT_EQ(form->PressedCol(), 2);
    EXPECT_EQ(form->PressedRow(), 0);
    QTest::mouseRelease(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, HeaderPoint(g, 2));
    EXPECT_EQ(form->PressedGrid(), nullptr);
    EXPECT_EQ(form->PressedCol(), -1);
}

TEST_F(AllDevForm, MarksByMouseAndKeys)
{
    auto form = Open();
    TAllDevGrid* branches = form->BranchGrid();
    TAllDevGrid* devices = form->DevGrid();
    struct Step {
        std::function<void()> act;
        std::vector<int> marked; // workings
        std::vector<int> listed;
    };
    // A click in column 0 toggles one working's mark, and a click on header column 0 toggles all
    // of them. Space toggles the current row, here working 4, and Ctrl+A marks everything.
    const Step steps[] = {
        {[&] { ClickCell(branches, 0, 1); }, {2, 3, 4}, {201, 202, 401, 402, 403}},
        {[&] { ClickCell(branches, 0, 1); }, {1, 2, 3, 4}, {101, 102, 103, 201, 202, 401, 402, 403}},
        {[&] { ClickHeader(branches, 0); }, {}, {}},
        {[&] { ClickHeader(branches, 0); }, {1, 2, 3, 4}, {101, 102, 103, 201, 202, 401, 402, 403}},
        {[&] {
             branches->setFocus();
             branches->SetRow(4);
             QTest::keyClick(branches, Qt::Key_Space);
         },
         {1, 2, 3},
         {101, 102, 103, 201, 202}},
        {[&] { QTest::keyClick(branches, Qt::Key_A, Qt::ControlModifier); },
         {1, 2, 3, 4},
         {101, 102, 103, 201, 202, 401, 402, 403}},
        // A alone does nothing in the working grid.
        {[&] { QTest::keyClick(branches, Qt::Key_A); },
         {1, 2, 3, 4},
         {101, 102, 103, 201, 202, 401, 402, 403}},
    };
    for (const Step& s : steps) {
        s.act();
        std::vector<int> marked;
        for (TMineObject* o : Mine().Branches())
            if (o->Selected())
                marked.push_back(o->Number());
        EXPECT_EQ(marked, s.marked);
        EXPECT_EQ(Numbers(form->ShownDevices()), s.listed);
    }

    // Devices: column 0, Space, A with any modifier; "ВСЕ" clears the marks
    // of devices not listed.
    TDevice* unlisted = Mine().DeviceLists(pkDrainage)[0];
    unlisted->SetSelected(true);
    auto markedDevices = [&] {
        std::vector<int> v;
        for (TMineObject* o : form->ShownDevices())
            if (o->Selected())
                v.push_back(o->Number());
        return v;
    };
    ClickCell(devices, 0, 2);
    EXPECT_EQ(markedDevices(), (std::vector<int>{102}));
    EXPECT_EQ(devices->Row(), 2);
    devices->setFocus();
    devices->SetRow(3);
    QTest::keyClick(devices, Qt::Key_Space);
    EXPECT_EQ(markedDevices(), (std::vector<int>{102, 103}));
    // Shift+A marks all eight listed devices and clears the unlisted mark; A then clears them, and
    // the header marks all again.
    QTest::keyClick(devices, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(markedDevices().size(), 8u);
    EXPECT_FALSE(unlisted->Selected());
    QTest::keyClick(devices, Qt::Key_A);
    EXPECT_TRUE(markedDevices().empty());
    ClickHeader(devices, 0);
    EXPECT_EQ(markedDevices().size(), 8u);
    // Clicking a device makes its working current on the left.
    ClickCell(devices, 2, 6);
    EXPECT_EQ(form->BranchAt(branches->Row()), W(4));
}

TEST_F(AllDevForm, HeaderSorts)
{
    auto form = Open();
    TAllDevGrid* devices = form->DevGrid();
    W(1)->SetNumber(9); // working 9: 101, 102, 103
    Mine().FindBranch(2)->Pipes().Water(pkFire)->Devices()[0]->SetNumber(1); // gate 201 -> 1
    // Changes made to the mine directly are not seen by the window until it is refiltered and
    // redrawn by hand.
    form->FilterDevices();
    form->UpdateDevGrid(false);
    EXPECT_EQ(Numbers(form->ShownDevices()), (std::vector<int>{1, 101, 102, 103, 202, 401, 402, 403}));
    ClickHeader(devices, 3); // "Выработка"
    EXPECT_EQ(form->SortCompare(), TDevSort::Branch);
    // Devices are ordered by working number: working 2 (1, 202), then 4, then 9.
    EXPECT_EQ(Numbers(form->ShownDevices()), (std::vector<int>{1, 202, 401, 402, 403, 101, 102, 103}));
    ClickHeader(devices, 2); // "Тип": by kind, ties kept
    // Equal kinds keep the previous order by working, so crane 401 on working 4 comes before crane
    // 102 on working 9.
    EXPECT_EQ(Numbers(form->ShownDevices()), (std::vector<int>{103, 403, 1, 101, 401, 102, 202, 402}));
    ClickHeader(devices, 1);
    EXPECT_EQ(Numbers(form->ShownDevices()), (std::vector<int>{1, 101, 102, 103, 202, 401, 402, 403}));

    // Pumps' "Модель" has no sort of its own: the last one again.
    form->KindBox()->setCurrentIndex(4); // cranes
    ClickHeader(devices, 3); // by flow
    // Crane 401 has flow 0 and crane 102 has flow 5.
    EXPECT_EQ(Numbers(form->ShownDevices()), (std::vector<int>{401, 102}));
    form->KindBox()->setCurrentIndex(0);
    // The sort chosen under cranes stays after switching back to all kinds.
    EXPECT_EQ(form->SortCompare(), TDevSort::CraneFlow);
    ClickHeader(devices, 3); // "Выработка"
    ClickHeader(devices, 1); // number
    form->KindBox()->setCurrentIndex(1);
    ClickHeader(devices, 2); // "Модель"
    EXPECT_EQ(form->SortCompare(), TDevSort::Number);

    // The working grid sorts its list by a column.
    form->KindBox()->setCurrentIndex(0);
    ClickHeader(form->BranchGrid(), 1);
    EXPECT_EQ(Numbers(form->ShownBranches()), (std::vector<int>{2, 3, 4, 9}));
}

TEST_F(AllDevFormInFrame, AddEditDelete)
{
    auto form = Open();
    TAllDevGrid* devices = form->DevGrid();
    // Add on the current device's working, the chosen kind and pipe.
    form->KindBox()->setCurrentIndex(3);
    devices->SetRow(2); // gate 201
    AddAnswer = [this](TBranch* b, TPipe* p) {
        auto* g = new TGate(b, p);
        g->SetNumber(205);
        return g;
    };
    form->AddButton()->click();
    ASSERT_EQ(Edits.size(), 1);
    EXPECT_EQ(Edits[0].Branch, W(2));
    EXPECT_EQ(Edits[0].Device, nullptr);
    EXPECT_EQ(Edits[0].Kind, dkGate);
    EXPECT_EQ(Edits[0].Pipe, W(2)->Pipes()[pkFire]);
    // The added gate is listed and becomes the current device.
    EXPECT_EQ(Numbers(form->ShownDevices()), (std::vector<int>{101, 201, 205}));
    EXPECT_EQ(form->CurrentDevice()->Number(), 205);

    // Edit: the button, a double click, Enter over a data cell.
    Edits.clear();
    devices->SetRow(1);
    form->EditButton()->click();
    // Row 2 is gate 201 here; the button before it edited row 1, gate 101.
    QTest::mouseDClick(devices->viewport(), Qt::LeftButton, {}, CellPoint(devices, 2, 2));
    devices->setFocus();
    QTest::mouseMove(devices->viewport(), QPoint(5, devices->viewport()->height() - 5));
    devices->SetRow(2);
    QTest::keyClick(devices, Qt::Key_Return); // pointer not over a cell
    QTest::mouseMove(devices->viewport(), CellPoint(devices, 1, 3));
    devices->SetRow(2);
    QTest::keyClick(devices, Qt::Key_Return);
    // Return with the pointer outside every cell opened nothing, so there are only three calls.
    ASSERT_EQ(Edits.size(), 3);
    EXPECT_EQ(Edits[0].Device->Number(), 101);
    EXPECT_EQ(Edits[1].Device->Number(), 201);
    EXPECT_EQ(Edits[2].Device->Number(), 201);
    EXPECT_EQ(Edits[1].Kind, 0);

    // The gas slot on a working without gas pipes adds nothing.
    Edits.clear();
    form->KindBox()->setCurrentIndex(0);
    form->PipeBox()->setCurrentIndex(DevListGasSlot);
    EXPECT_EQ(Numbers(form->ShownDevices()), (std::vector<int>{302}));
    form->PipeBox()->setCurrentIndex(0);
    devices->SetRow(1); // 101 on working 1
    form->PipeBox()->setCurrentIndex(DevListGasSlot);
    // Unmarking working 3 empties the gas list. Adding then falls back to the document's current
    // working, which has no gas pipe.
    form->ToggleBranchMark(3); // working 3 unmarked: nothing listed
    EXPECT_EQ(form->ShownDevices().Count(), 0);
    // The document's current working, 1, has no gas pipe.
    ASSERT_EQ(Doc->GetCurrentBranch(), W(1));
    form->AddButton()->click();
    EXPECT_TRUE(Edits.isEmpty());
    form->PipeBox()->setCurrentIndex(0);
    // Working 3 is marked again and the fire pipe is chosen once more for the deletions below.
    form->ToggleBranchMark(3);

    // Delete: No keeps, Yes frees; the frame's list follows.
    const int panelBefore = Frame->DevBox()->count();
    devices->SetRow(1);
    ASSERT_EQ(form->CurrentDevice()->Number(), 101);
    // The answers are used in order: No for the first deletion, Yes for the second.
    Messages.Answers = {TMessageAnswer::No, TMessageAnswer::Yes};
    form->DeleteButton()->click();
    // Nine devices, because gate 205 was added above.
    EXPECT_EQ(form->ShownDevices().Count(), 9);
    form->DeleteButton()->click();
    ASSERT_EQ(Messages.Asked.size(), 2);
    EXPECT_EQ(Messages.Asked[0].Caption, "Подтверждение");
    EXPECT_EQ(Messages.Asked[0].Text, "Удалить Задвижка \"\"?");
    EXPECT_EQ(Messages.Asked[0].Buttons, TMessageButtons::YesNo);
    EXPECT_EQ(form->ShownDevices().Count(), 8);
    EXPECT_EQ(W(1)->Pipes()[pkFire]->Devices().Count(), 2);
    EXPECT_EQ(Frame->DevBox()->count(), panelBefore - 1);
    // A device went: the panel, the 3D windows and the schema's extents.
    EXPECT_EQ(Views->Heard.back(), unsigned(vcEquipment | vc3D | vcSchemaExtents));
}

TEST_F(AllDevFormInFrame, Jumps)
{
    struct Case {
        std::function<void(TAllDevForm&)> press;
        QString call;
    };
    const Case cases[] = {
        {[](TAllDevForm& f) { f.ToTableButton()->click(); }, QString()},
        {[](TAllDevForm& f) { f.ToSchemaButton()->click(); }, "Schema.ShowOnSchema 3"},
    };
    for (const Case& c : cases) {
        Doc->GotoBranch(W(1), true);
        Libraries.Calls.clear();
        OnModal<TAllDevForm>([&](TAllDevForm& f) {
            // The second pass starts with every working unmarked, since the first opening marked
            // them and this one unmarks them.
            if (f.ShownDevices().IsEmpty())
                f.ToggleAllBranches();
            f.DevGrid()->SetRow(6); // crane 401 on working 4
            c.press(f);
        });
        // A jump closes the window as accepted.
        EXPECT_EQ(ShowAllDevForm(*Doc, Services()), QDialog::Accepted);
        if (c.call.isEmpty()) {
            EXPECT_EQ(Doc->GetCurrentBranch(), W(4));
            EXPECT_EQ(Doc->TabSet()->currentIndex(), 0);
        } else {
            EXPECT_TRUE(Libraries.Calls.contains(c.call)) << Libraries.Calls.join(", ").toStdString();
        }
        // No busy cursor is left behind after a jump.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(AllDevForm, MassActions)
{
    auto form = Open();
    // Taken by their place on the pipe: gate, crane and pump on working 1, and reducer 403 third
    // on working 4.
    auto* gate = static_cast<TGate*>(W(1)->Pipes()[pkFire]->Devices()[0]);
    auto* crane = static_cast<TCrane*>(W(1)->Pipes()[pkFire]->Devices()[1]);
    auto* pump = static_cast<TPump*>(W(1)->Pipes()[pkFire]->Devices()[2]);
    auto* reducer = static_cast<TReducer*>(W(4)->Pipes()[pkFire]->Devices()[2]);
    struct Case {
        QPushButton* button;
        QString question;
        std::function<bool()> changed;
    };
    const Case cases[] = {
        {form->OpenAllButton(), "Открыть все задвижки во всей шахте?", [&] { return !gate->Closed(); }},
        {form->CloseAllButton(), "Закрыть все краны во всей шахте?", [&] { return !crane->ConsumptionOn(); }},
        {form->PumpsOffAllButton(), "Отключить все насосы во всей шахте?", [&] { return pump->Off(); }},
        {form->ReducersOffAllButton(), "Отключить все редукторы во всей шахте?",
         [&] { return reducer->Off(); }},
    };
    for (const Case& c : cases) {
        // Each button asks first; No leaves the mine as it was, and Yes applies the change to the
        // whole mine.
        Messages.Asked.clear();
        Messages.Answers = {TMessageAnswer::No};
        c.button->click();
        EXPECT_FALSE(c.changed()) << c.question.toStdString();
        Messages.Answers = {TMessageAnswer::Yes};
        c.button->click();
        EXPECT_TRUE(c.changed()) << c.question.toStdString();
        ASSERT_EQ(Messages.Asked.size(), 2);
        EXPECT_EQ(Messages.Asked[1].Text, c.question);
        EXPECT_EQ(Messages.Asked[1].Caption, "Тарнувель");
        EXPECT_EQ(Messages.Asked[1].Buttons, TMessageButtons::YesNo);
    }
    // Refiltered: with "Только закрытые" no gate is left.
    form->KindBox()->setCurrentIndex(3);
    form->OnlyClosedBox()->setChecked(true);
    // Every gate is open now, so none is left under "Только закрытые".
    EXPECT_EQ(form->ShownDevices().Count(), 0);
}

TEST_F(AllDevForm, PrintHandOff)
{
    auto form = Open();
    form->KindBox()->setCurrentIndex(3); // gates 101, 201
    Mine().FindBranch(2)->SetRemark(QStringLiteral("Штрек"));
    W(2)->Pipes()[pkFire]->Devices()[0]->SetSelected(true);
    form->PrintButton()->click();
    ASSERT_EQ(Printed.size(), 1);
    const TDevicePrintout& p = Printed[0];
    // A header row plus the two gates.
    ASSERT_EQ(p.Rows.size(), 3u);
    EXPECT_EQ(p.Rows[0], (QStringList{"ВСЕ", "Номер", "Состояние", "Выработка"}));
    // In print, the working cell joins its parts with spaces instead of tabs.
    EXPECT_EQ(p.Rows[2], (QStringList{"2", "201", "Открыто", "2 (2, 3) Штрек"}));
    // Counted among data rows from 0: gate 201, in Rows[2], is 1.
    EXPECT_EQ(p.SelectedRows, (std::vector<int>{1}));
    ASSERT_EQ(p.ColumnWidths.size(), 4u);
    EXPECT_EQ(p.ColumnWidths[1], 50);
    EXPECT_EQ(p.ColumnWidths[2], 80);
    EXPECT_EQ(p.LayerText, "Не определен");
    EXPECT_EQ(p.PipeText, "Пожарно-оросительный");
    EXPECT_EQ(p.KindText, "только задвижки");

    // The cranes' box names the kind while the first two pages show.
    struct Case {
        int kindIndex;
        QString text;
    };
    const Case cases[] = {
        {4, "только краны"}, {0, "Только потребители"}, {1, "Только потребители"}, {3, "только задвижки"}};
    form->KindBox()->setCurrentIndex(4);
    form->OnlyConsumersBox()->setChecked(true);
    for (const Case& c : cases) {
        form->KindBox()->setCurrentIndex(c.kindIndex);
        // Cases whose kind lists nothing have the print button off and are skipped.
        if (!form->PrintButton()->isEnabled())
            continue;
        EXPECT_EQ(form->BuildPrintout().KindText, c.text) << c.kindIndex;
    }

    // The program's own hand-off keeps what it is given until printing
    // takes it over.
    const int before = DevicePrintoutCount();
    ExecutePrintDevicesForm(p);
    EXPECT_EQ(DevicePrintoutCount(), before + 1);
    EXPECT_EQ(LastDevicePrintout().Rows, p.Rows);
}

TEST_F(AllDevForm, ForGivenDevices)
{
    TDevice* crane = W(4)->Pipes()[pkFire]->Devices()[0];
    TDevice* gate = W(2)->Pipes()[pkFire]->Devices()[0];
    // These earlier marks are cleared by the opening: only the given devices and their workings
    // stay marked.
    W(1)->SetSelected(true);
    W(1)->Pipes()[pkFire]->Devices()[0]->SetSelected(true);
    int shown = 0;
    std::vector<int> marked;
    OnModal<TAllDevForm>([&](TAllDevForm& f) {
        ++shown;
        for (QComboBox* b : {f.LayerBox(), f.PLFBox(), f.PipeBox(), f.KindBox()})
            EXPECT_EQ(b->currentIndex(), 0);
        EXPECT_EQ(Numbers(f.ShownDevices()), (std::vector<int>{201, 202, 401, 402, 403}));
        // Marked nodes are not the window's business.
        for (TMineObject* o : Mine().Selection())
            if (!dynamic_cast<TUzel*>(o))
                marked.push_back(o->Number());
        f.reject();
    });
    // Ignored here: an opening for given devices starts every box at its first item.
    DevListSession().KindIndex = 3;
    ShowAllDevFormForDevices(*Doc, {crane, gate}, Services());
    EXPECT_EQ(shown, 1);
    std::sort(marked.begin(), marked.end());
    // The given devices 201 and 401, plus their workings 2 and 4.
    EXPECT_EQ(marked, (std::vector<int>{2, 4, 201, 401}));
}

TEST_F(AllDevFormInFrame, FrameCommandOpensTheWindow)
{
    int shown = 0;
    OnModal<TAllDevForm>([&](TAllDevForm& f) {
        ++shown;
        EXPECT_EQ(&f.Document(), Doc);
        f.reject();
    });
    // Refreshes the actions' enabled state before the check.
    Frame->UpdateActions();
    QAction* action = Frame->Action(QStringLiteral("actAllDevices"));
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(shown, 1);
}

TEST_F(AllDevForm, DeletingMeasuresTheSchemaAgain)
{
    TSchemaRangeProbe schema(*Doc);
    auto form = Open();
    form->DevGrid()->SetRow(1);
    ASSERT_NE(form->CurrentDevice(), nullptr);
    // Armed only now, so only the deletion's measuring counts.
    ASSERT_TRUE(schema.Arm());
    Messages.Answers = {TMessageAnswer::Yes};
    form->DeleteButton()->click();
    EXPECT_TRUE(schema.Remeasured());
}
