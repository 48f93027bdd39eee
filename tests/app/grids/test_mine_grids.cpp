#include "tests/app/support/GridTestSupport.h"

#include "app/dialogs/FreeNumUnit.h"
#include "app/grids/GridPaint.h"
#include "model/canvas/GridCells.h"
#include "model/canvas/PainterCanvas.h"
#include "model/files/ModelFile.h"
#include "model/settings/Config.h"
#include "tests/app/support/ModalSupport.h"
#include "tests/support/TypedNumbers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>

#include <QPushButton>

#include <QToolButton>

namespace {

// The program settings while a test runs (the grids read them).
struct TScopedConfig {
    TConfig cfg{TConfigEnvironment{}};
    TScopedConfig() { Config = &cfg; }
    ~TScopedConfig() { Config = nullptr; }
};

std::vector<int> Params(const TColumnArray& a)
{
    std::vector<int> p;
    for (const TColumnInfo& c : a.Records())
        p.push_back(c.Param);
    return p;
}

} // namespace

using MineGrids = GridFixture;

TEST_F(MineGrids, HeadersRowsAndShownColumns)
{
    TScopedConfig settings;
    Sample();
    TMineGrid* u = D->UGrid;
    TMineGrid* b = D->BGrid;
    EXPECT_EQ(u->RowCount(), 5);
    EXPECT_EQ(u->ColCount(), 5);
    EXPECT_EQ(b->ColCount(), 15);
    EXPECT_EQ(u->HeaderText(2), QStringLiteral("Х\r\n[м]"));
    EXPECT_EQ(u->HeaderText(2).at(0).unicode(), 0x0425); // Cyrillic Ha
    EXPECT_EQ(b->HeaderText(13), QStringLiteral("Позиция\r\nПЛА"));
    EXPECT_EQ(Text(u, 4, 2), QStringLiteral("300,0"));
    EXPECT_EQ(Text(b, 2, 4), QStringLiteral("100,0"));
    EXPECT_EQ(Text(b, 1, 8), QString()); // no fire pipe
    EXPECT_EQ(Text(b, 2, 8), QStringLiteral("150"));

    const int twoLines = u->HeaderHeight();
    settings.cfg.ShowDims = false;
    u->ApplySettings();
    EXPECT_EQ(u->HeaderText(2), QStringLiteral("Х"));
    EXPECT_EQ(u->HeaderHeight(), u->DefaultRowHeight());
    EXPECT_LT(u->HeaderHeight(), twoLines);

    // One shown column: the fixed column and that one.
    for (int i = 1; i < 4; ++i)
        D->Doc.UzelCols[i].Visible = 0;
    u->ApplyColumns();
    EXPECT_EQ(u->ColCount(), 2);
    EXPECT_EQ(u->ColumnParam(1), upNum);

    // An empty list shows one blank row.
    TGridTestDocument empty;
    EXPECT_EQ(empty.UGrid->RowCount(), 2);
    EXPECT_EQ(empty.UGrid->ObjectAt(1), nullptr);
    EXPECT_EQ(empty.UGrid->CellText(1, 1), QString());
}

TEST_F(MineGrids, MovedColumnIsStoredAndReadBackWithoutSorting)
{
    Sample();
    Show();
    QHeaderView* header = D->UGrid->horizontalHeader();
    // Drag the X header onto the number header.
    const int y = header->height() / 2;
    const QPoint from(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, y);
    const QPoint to(header->sectionViewportPosition(0) + 3, y);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(header->viewport(), from + (to - from) * step / 8);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(Params(D->Doc.UzelCols), (std::vector<int>{upX, upNum, upY, upZ}));
    EXPECT_TRUE(D->Actions.isEmpty()) << D->Actions.join(",").toStdString();
    EXPECT_TRUE(D->Sorts.empty());
    EXPECT_TRUE(D->Doc.Modified());
    EXPECT_EQ(header->visualIndex(0), 0); // the header shows the records in order
    EXPECT_EQ(D->UGrid->HeaderText(1), QStringLiteral("Х\r\n[м]"));
    EXPECT_EQ(Text(D->UGrid, 2, 1), QStringLiteral("100,0"));
    EXPECT_FALSE(D->UGrid->ColumnJustMoved());

    // A plain click on a header sorts.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, y));
    EXPECT_TRUE(D->Actions.isEmpty()) << D->Actions.join(",").toStdString();
    EXPECT_EQ(D->Sorts, (std::vector<std::pair<TColumnGroup, int>>{{TColumnGroup::Uzel, upY}}));

    TDocumentState copy;
    const QByteArray body = BuildModelBody(D->Doc, 17);
    ReadModelBody(copy, body, 17, TSchemaScale{});
    EXPECT_EQ(Params(copy.UzelCols), (std::vector<int>{upX, upNum, upY, upZ}));
    EXPECT_EQ(copy.UzelCols[0].Caption, QStringLiteral("Х"));
}

TEST_F(MineGrids, TypedNumbersUnderTheRussianLocale)
{
    Sample();
    Show();
    TMineGrid* u = D->UGrid;
    u->setFocus();
    u->MoveCurrent(1, 2);
    for (const char* typed : {"12,5", "12.5", "1a2,b5"}) {
        Type(QString::fromLatin1(typed));
        ASSERT_TRUE(u->Editing()) << typed;
        EXPECT_EQ(u->Editor()->text(), QStringLiteral("12,5"));
        Key(Qt::Key_Escape);
        EXPECT_FALSE(u->Editing());
    }
    Type(QStringLiteral("-12.5"));
    Key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Mine().FindUzel(1)->GetX(), -12.5);
    EXPECT_TRUE(D->Events.contains("UzelCoords 1 1 0"));
    EXPECT_EQ(u->Col(), 3); // Enter goes on to Y
    // The number column takes digits only.
    u->MoveCurrent(2, 1);
    Type(QStringLiteral("-7,"));
    EXPECT_EQ(u->Editor()->text(), QStringLiteral("7"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Mine().Uzels()[1]->Number(), 7);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MineGrids, RefusedTextsKeepTheModelAndTheEditor)
{
    Sample();
    Show();
    TMineGrid* u = D->UGrid;
    u->setFocus();
    u->MoveCurrent(1, 2);
    Type(QStringLiteral("5"));
    u->Editor()->setText(QStringLiteral("1,2,3")); // pasted: no key filter
    Key(Qt::Key_Return);
    EXPECT_EQ(Errors, QStringList{"Неверно указано число"});
    EXPECT_TRUE(u->Editing());
    EXPECT_EQ(u->Editor()->text(), QStringLiteral("1,2,3"));
    EXPECT_EQ(Mine().FindUzel(1)->GetX(), 0);
    EXPECT_EQ(u->Col(), 2);
    Key(Qt::Key_Escape);

    // A diameter not above twice the wall, a wall too thick.
    TMineGrid* b = D->BGrid;
    b->setFocus();
    Click(b, 2, 8);
    Type(QStringLiteral("10"));
    Key(Qt::Key_Return);
    TWaterPipe* fire = Mine().FindBranch(2)->Pipes().Water(pkFire);
    EXPECT_EQ(Errors.last(), QStringLiteral("Неверно указан диаметр трубы или толщина стенки"));
    EXPECT_EQ(fire->Diameter(), 150);
    EXPECT_TRUE(b->Editing());
    Key(Qt::Key_Escape);
    Click(b, 2, 9);
    Type(QStringLiteral("75"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Errors.size(), 3);
    EXPECT_EQ(fire->Wall(), 5);
    Key(Qt::Key_Escape);

    // A refused diameter leaves an unlaid pipe unlaid.
    TWaterPipe* none = Mine().FindBranch(1)->Pipes().Water(pkFire);
    EXPECT_THROW(b->ApplyEditText(1, 8, QStringLiteral("0")), std::runtime_error);
    EXPECT_THROW(b->ApplyEditText(1, 8, QStringLiteral("1x")), EConvertError);
    EXPECT_FALSE(none->Present());
}

TEST_F(MineGrids, FirePipeCells)
{
    Sample();
    Show();
    TMineGrid* b = D->BGrid;
    b->setFocus();
    Click(b, 2, 8);
    // Clearing the diameter takes the fire pipe away; its other cells go
    // blank and can no longer be edited.
    Type(QStringLiteral("1"));
    b->Editor()->clear();
    Key(Qt::Key_Return);
    TWaterPipe* fire = Mine().FindBranch(2)->Pipes().Water(pkFire);
    EXPECT_FALSE(fire->Present());
    EXPECT_EQ(Text(b, 2, 9), QString());
    EXPECT_FALSE(b->CanEditCell(9, 2));
    EXPECT_TRUE(b->CanEditCell(8, 2));

    // Space in the diameter column lays it again.
    b->MoveCurrent(2, 8);
    Key(Qt::Key_Space);
    EXPECT_TRUE(fire->Present());
    EXPECT_EQ(Text(b, 2, 8), QStringLiteral("150"));

    // Distances from the ends: longer than the working gives the whole of
    // it; 0 gives the end itself.
    b->ApplyEditText(2, 10, QStringLiteral("250"));
    EXPECT_EQ(fire->Begin(), 1);
    b->ApplyEditText(2, 10, QStringLiteral("0"));
    EXPECT_EQ(fire->Begin(), 0);
    b->ApplyEditText(2, 10, QStringLiteral("25"));
    EXPECT_DOUBLE_EQ(fire->Begin(), 0.25);
    EXPECT_EQ(fire->End(), 1);
    b->ApplyEditText(2, 11, QStringLiteral("40"));
    EXPECT_DOUBLE_EQ(fire->End(), 0.6);
    EXPECT_EQ(fire->Begin(), 0);
    EXPECT_EQ(Text(b, 2, 11), QStringLiteral("40,0"));
}

TEST_F(MineGrids, KeyboardMovesOnlyOverEditableCells)
{
    Sample();
    Show();
    TMineGrid* b = D->BGrid;
    b->setFocus();
    // Length and angle never become current: not by a click, not by keys.
    // A click on one is refused; the current cell stays where it was.
    Click(b, 1, 3);
    EXPECT_EQ(b->Col(), 3);
    Click(b, 2, 4);
    EXPECT_EQ(b->Row(), 1);
    EXPECT_EQ(b->Col(), 3);
    Key(Qt::Key_Right);
    EXPECT_EQ(b->ColumnParam(b->Col()), bpRemark);
    Key(Qt::Key_Left);
    EXPECT_EQ(b->ColumnParam(b->Col()), bpNumE);
    // Working 1 has no fire pipe: End stops at the diameter.
    Key(Qt::Key_End);
    EXPECT_EQ(b->ColumnParam(b->Col()), bpFirePDiam);
    Key(Qt::Key_Home);
    EXPECT_EQ(b->Col(), 1);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(b->Row(), 3);

    // Enter on the last editable cell of the last row adds a working and
    // goes to its first editable cell. The diameter of an unlaid pipe takes
    // no typing; Space lays the pipe and opens the rest of the row.
    Key(Qt::Key_End);
    Type(QStringLiteral("7"));
    EXPECT_FALSE(b->Editing());
    Key(Qt::Key_Space);
    Key(Qt::Key_End);
    EXPECT_EQ(b->ColumnParam(b->Col()), bpLayer);
    Type(QStringLiteral("7"));
    Key(Qt::Key_Return);
    EXPECT_TRUE(D->Actions.contains("actAddBranch"));
    EXPECT_EQ(Mine().Branches().Count(), 4);
    EXPECT_EQ(b->Row(), 4);
    EXPECT_EQ(b->Col(), 1);
    EXPECT_EQ(Mine().Branches().Last()->Number(), 4);

    // Up and Down onto a cell of an unlaid fire pipe are refused too: the
    // current column is kept, and so is the row.
    ASSERT_TRUE(b->CanEditCell(9, 2));
    ASSERT_FALSE(b->CanEditCell(9, 1));
    b->MoveCurrent(2, 9);
    Key(Qt::Key_Up);
    EXPECT_EQ(b->Row(), 2);
    EXPECT_EQ(b->Col(), 9);
    b->MoveCurrent(2, 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(b->Row(), 1);

    // Ctrl+A in the node grid adds a node whatever the Ctrl key says.
    D->UGrid->setFocus();
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Mine().Uzels().Count(), 5);
    EXPECT_EQ(D->UGrid->Row(), 5);
}

TEST_F(MineGrids, ClicksSelectNodesAndWorkings)
{
    Sample();
    Show();
    TMineGrid* u = D->UGrid;
    TSelectionList& sel = Mine().Selection();
    auto selectedNumbers = [&](bool nodes) {
        std::vector<int> n;
        for (TMineObject* o : sel)
            if ((dynamic_cast<TUzel*>(o) != nullptr) == nodes)
                n.push_back(o->Number());
        std::sort(n.begin(), n.end());
        return n;
    };
    // A plain click only sets the anchor; Ctrl adds the anchor's node and the
    // clicked one.
    Click(u, 1, 1);
    EXPECT_EQ(sel.Count(), 0);
    Click(u, 3, 1, Qt::ControlModifier);
    EXPECT_EQ(selectedNumbers(true), (std::vector<int>{1, 3}));
    Click(u, 3, 1, Qt::ControlModifier);
    EXPECT_EQ(selectedNumbers(true), (std::vector<int>{1}));
    Click(u, 4, 1, Qt::ShiftModifier);
    EXPECT_EQ(selectedNumbers(true), (std::vector<int>{3, 4}));
    Click(u, 2, 1);
    EXPECT_EQ(sel.Count(), 0);

    // Working grid: the current working and its ends; Shift from the anchor.
    TMineGrid* b = D->BGrid;
    Click(b, 1, 1);
    EXPECT_EQ(selectedNumbers(false), (std::vector<int>{1}));
    EXPECT_EQ(selectedNumbers(true), (std::vector<int>{1, 2}));
    Click(b, 3, 1, Qt::ShiftModifier);
    EXPECT_EQ(selectedNumbers(false), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(selectedNumbers(true), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(b->AnchorRow(), 1);
    Click(b, 2, 1);
    EXPECT_EQ(selectedNumbers(false), (std::vector<int>{2}));
    Click(b, 3, 1, Qt::ControlModifier);
    EXPECT_EQ(selectedNumbers(false), (std::vector<int>{2, 3}));
    EXPECT_TRUE(D->Events.contains("Devices 3"));
    // A click redraws the schema keeping its extents.
    EXPECT_GT(D->SchemaUpdates, 0);
    EXPECT_EQ(D->SchemaRemeasures, 0);

    // While a schema moves the row, the selection stays.
    SchemaSyncing = 1;
    b->SetRow(1);
    SchemaSyncing = 0;
    EXPECT_EQ(selectedNumbers(false), (std::vector<int>{2, 3}));

    // A right click on a selected row keeps the selection for its menu.
    QTest::mouseClick(b->viewport(), Qt::RightButton, {}, CellCentre(b, 2, 1));
    EXPECT_EQ(b->Row(), 2);
    EXPECT_EQ(selectedNumbers(false), (std::vector<int>{2, 3}));
}

TEST_F(MineGrids, IncidentWorkingsFollowTheNodeRow)
{
    Sample();
    Show();
    D->SetBranchFilter(TBranchFilter::Incident);
    Click(D->UGrid, 2, 1);
    EXPECT_EQ(D->BGrid->ObjectCount(), 2);
    EXPECT_EQ(D->BGrid->RowCount(), 3);
    Click(D->UGrid, 4, 1);
    EXPECT_EQ(D->BGrid->ObjectCount(), 1);
    EXPECT_EQ(D->BGrid->ObjectAt(1)->Number(), 3);
}

TEST_F(MineGrids, FreeNumberButtonOfTheNumberColumn)
{
    Sample();
    Show();
    TMineGrid* u = D->UGrid;
    u->setFocus();
    u->MoveCurrent(2, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(u->Editing());
    EXPECT_TRUE(u->FreeNumButton()->isVisible());
    EXPECT_EQ(u->PickFreeNumber(true), 5);
    // The button's list: the node of the row takes the number chosen, and
    // the editor opens again.
    OnModal<TFreeNumForm>([](TFreeNumForm& f) {
        EXPECT_EQ(f.Entries().front().Text(), QStringLiteral("5 и далее ..."));
        f.InsertButton()->click();
    });
    u->FreeNumButton()->click();
    EXPECT_EQ(Mine().Uzels()[1]->Number(), 5);
    EXPECT_TRUE(u->Editing());
    EXPECT_EQ(u->Editor()->text(), QStringLiteral("5"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(u->FreeNumButton()->isVisible());
    u->MoveCurrent(2, 2);
    Key(Qt::Key_F2);
    EXPECT_FALSE(u->FreeNumButton()->isVisible());
    Key(Qt::Key_Escape);
}

TEST_F(MineGrids, CellColours)
{
    Sample();
    auto* seam = new TLayer(&Mine());
    seam->SetColor(0x2080E0);
    Mine().FindBranch(3)->SetLayerIndex(0);
    Mine().FindUzel(2)->SetSelected(true);
    D->resize(1700, 400);
    Show();
    D->Doc.SetBranchColorMode(TBranchColorMode::ByLayer);
    auto pixel = [](TMineGrid* grid, int row, int col) {
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        grid->viewport()->render(&image);
        const QRect r = grid->visualRect(grid->model()->index(row - 1, col - 1));
        const QRgb p = image.pixel(r.right() - 2, r.bottom() - 2);
        return RGBColor(qRed(p), qGreen(p), qBlue(p));
    };
    TMineGrid* b = D->BGrid;
    TMineGrid* u = D->UGrid;
    b->MoveCurrent(2, 1);
    u->MoveCurrent(1, 1);
    const TConfig defaults{TConfigEnvironment{}};
    // Without a seam the data cell keeps its colours; read-only cells are darker.
    EXPECT_EQ(pixel(b, 1, 6), defaults.DataCell.Background);
    EXPECT_EQ(pixel(b, 1, 4), ColorAdjust(defaults.DataCell.Background, -20));
    EXPECT_EQ(pixel(b, 3, 6), TColor(0x2080E0));
    // The seam's own cell, read-only while the fire pipe is not laid.
    EXPECT_EQ(pixel(b, 3, 14), ColorAdjust(0x2080E0, -20));
    EXPECT_EQ(pixel(b, 2, 1), defaults.CurCell.Background);
    // Nodes: selected, surface, plain.
    EXPECT_EQ(pixel(u, 2, 2), defaults.SelCell.Background);
    EXPECT_EQ(pixel(u, 3, 2), defaults.SurfacedCell.Background);
    EXPECT_EQ(pixel(u, 4, 2), defaults.DataCell.Background);
}

namespace {

// Whether a cell's number is painted in full rather than as "###".
bool ShownInFull(TMineGrid* grid, int row, int col)
{
    QImage image(8, 8, QImage::Format_RGB32);
    QPainter painter(&image);
    TPainterCanvas canvas(painter);
    SetCanvasFont(canvas, GridFont(), 0, clBlack);
    bool cut = false;
    // The cell less its grid line, the text 2 pixels in from either side.
    FitCellText(canvas, grid->CellText(row, col), grid->ColumnWidth(col) - 5, cut);
    return !cut;
}

} // namespace

// A number column widens to show every number of its list in full, as far
// as a number of 16 digits; one wider already, as the user left it, keeps
// its width, and the widths go into the records that the file keeps.
TEST_F(MineGrids, NumberColumnsWidenToShowTheirNumbers)
{
    Sample();
    Show();
    TMineGrid* u = D->UGrid;
    TMineGrid* b = D->BGrid;
    const int x = u->ColumnOfParam(upX), y = u->ColumnOfParam(upY);
    const int length = b->ColumnOfParam(bpL);
    const int narrowX = u->ColumnWidth(x);
    for (int r = 1; r <= 4; ++r)
        EXPECT_TRUE(ShownInFull(u, r, x)) << r;

    Mine().FindUzel(1)->SetX(-12345.6);
    Mine().FindUzel(4)->SetX(-98765.4);
    Mine().FindUzel(2)->SetY(1234567.8);
    D->Refill();
    for (int r = 1; r <= 4; ++r) {
        EXPECT_TRUE(ShownInFull(u, r, x)) << r;
        EXPECT_TRUE(ShownInFull(u, r, y)) << r;
        EXPECT_TRUE(ShownInFull(b, r < 4 ? r : 3, length)) << r;
    }
    EXPECT_GT(u->ColumnWidth(x), narrowX);
    u->ReadColumnWidths();
    EXPECT_EQ(D->Doc.UzelCols[D->Doc.UzelCols.IndexOfParam(upX)].Width, u->ColumnWidth(x));

    // The user's wider column stays as it is.
    u->horizontalHeader()->resizeSection(x - 1, 300);
    D->Refill();
    EXPECT_EQ(u->ColumnWidth(x), 300);

    // Beyond 16 digits the column stops widening and the rule for a number
    // wider than its cell holds.
    u->horizontalHeader()->resizeSection(x - 1, narrowX);
    Mine().FindUzel(3)->SetX(-1e20);
    D->Refill();
    EXPECT_TRUE(ShownInFull(u, 1, x));
    EXPECT_FALSE(ShownInFull(u, 3, x));
    EXPECT_LT(u->ColumnWidth(x), 300);
}

// Another list of as many rows, shown with no change to any mine between,
// has its numbers measured anew.
TEST_F(MineGrids, AnotherListOfAsManyRowsIsMeasuredAnew)
{
    Sample();
    Mine().FindUzel(3)->SetX(-12345678.9);
    TInfoUzelList first(&Mine());
    TInfoUzelList second(&Mine());
    first.Add(Mine().FindUzel(1));
    second.Add(Mine().FindUzel(3));
    D->Uzels = &first;
    D->Refill();
    Show();
    TMineGrid* u = D->UGrid;
    const int x = u->ColumnOfParam(upX);
    const int narrow = u->ColumnWidth(x);
    D->Uzels = &second;
    D->Refill();
    EXPECT_TRUE(ShownInFull(u, 1, x));
    EXPECT_GT(u->ColumnWidth(x), narrow);
    D->Uzels = &Mine().Uzels();
    D->Refill();
}

// Names and rows on a plan position's or a seam's colour are written in
// black or white, whichever stands out: the inverse of an olive or brown is
// as grey as the colour.
TEST_F(MineGrids, TextOnGroupColoursStandsOut)
{
    Sample();
    auto* position = new TPLFPosition(&Mine());
    position->SetName(QStringLiteral("ПЛА-7"));
    auto* seam = new TLayer(&Mine());
    seam->SetName(QStringLiteral("Пласт K5"));
    TBranch* w = Mine().FindBranch(3);
    w->SetPLFIndex(0);
    w->SetLayerIndex(0);
    D->resize(1700, 400);
    Show();
    TMineGrid* b = D->BGrid;
    b->MoveCurrent(1, 1);
    // The colours in a cell, but its frame.
    auto colours = [b](int row, int col) {
        QImage image(b->viewport()->size(), QImage::Format_RGB32);
        b->viewport()->render(&image);
        const QRect r = b->visualRect(b->model()->index(row - 1, col - 1)).adjusted(2, 2, -3, -3);
        QSet<TColor> seen;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                seen.insert(RGBColor(qRed(p), qGreen(p), qBlue(p)));
            }
        return seen;
    };
    const int row = 3; // working 3
    const int plfCol = b->ColumnOfParam(bpPLF), seamCol = b->ColumnOfParam(bpLayer);
    const int remarkCol = b->ColumnOfParam(bpRemark);
    w->SetRemark(QStringLiteral("Штрек"));
    struct Case {
        const char* what;
        TColor colour, text;
    };
    for (const Case& c : {Case{"olive", 0x008080, clWhite}, Case{"brown", 0x004080, clWhite},
                          Case{"yellow", 0x00FFFF, clBlack}, Case{"navy", 0x800000, clWhite}}) {
        SCOPED_TRACE(c.what);
        position->SetColor(c.colour);
        seam->SetColor(c.colour);
        for (TBranchColorMode mode :
             {TBranchColorMode::None, TBranchColorMode::ByPLF, TBranchColorMode::ByLayer}) {
            D->Doc.SetBranchColorMode(mode);
            for (int col : {plfCol, seamCol}) {
                const QSet<TColor> seen = colours(row, col);
                EXPECT_TRUE(seen.contains(TColor(c.text) & 0xFFFFFF)) << col;
                for (TColor p : seen)
                    EXPECT_TRUE(p == (TColor(c.text) & 0xFFFFFF) || p == c.colour ||
                                p == ColorAdjust(c.colour, -20))
                        << col << " " << std::hex << p;
            }
            if (mode != TBranchColorMode::None) {
                // The whole row on the colour.
                const QSet<TColor> seen = colours(row, remarkCol);
                EXPECT_EQ(seen, (QSet<TColor>{c.colour, TColor(c.text) & 0xFFFFFF}));
            }
        }
    }
}

TEST_F(MineGrids, TypedAndPastedNumbersReadAlikeUnderBothLocales)
{
    Sample();
    Show();
    TMineGrid* u = D->UGrid;
    TUzel* node = Mine().FindUzel(1);
    for (const QLocale& locale : TypedNumberLocales()) {
        TDefaultLocale scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        u->setFocus();
        for (const TTypedNumber& c : TypedNumbers()) {
            Errors.clear();
            node->SetX(-1);
            u->MoveCurrent(1, 2);
            Type(QStringLiteral("1"));
            ASSERT_TRUE(u->Editing());
            u->Editor()->setText(c.Text); // pasted: no key filter
            Key(Qt::Key_Return);
            if (c.Value) {
                EXPECT_TRUE(Errors.isEmpty()) << c.Text.toStdString();
                EXPECT_DOUBLE_EQ(node->GetX(), *c.Value) << c.Text.toStdString();
            } else {
                EXPECT_EQ(Errors, QStringList{"Неверно указано число"}) << c.Text.toStdString();
                EXPECT_EQ(node->GetX(), -1);
                Key(Qt::Key_Escape);
            }
        }
        // Typed keys: either mark gives the locale's sign.
        Errors.clear();
        u->MoveCurrent(1, 2);
        Type(QStringLiteral("2,5"));
        EXPECT_EQ(u->Editor()->text(), QStringLiteral("2") + NumberDecimalSign() + QStringLiteral("5"));
        Key(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(node->GetX(), 2.5);
        // Through the clipboard.
        u->MoveCurrent(1, 2);
        Type(QStringLiteral("7"));
        QGuiApplication::clipboard()->setText(QStringLiteral("12,5"));
        u->Editor()->selectAll();
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(u->Editor()->text(), QStringLiteral("12,5"));
        Key(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(node->GetX(), 12.5);
        // Shown without a group separator, read back as shown.
        node->SetX(1500);
        const QString shown = Text(u, 1, 2);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("1500") + NumberDecimalSign())) << shown.toStdString();
        EXPECT_DOUBLE_EQ(ReadNumber(shown), 1500);
        EXPECT_TRUE(Errors.isEmpty());
    }
}

TEST_F(MineGrids, CoordinatesWhoseLengthsOverflowAreRefused)
{
    Sample();
    Show();
    TMineGrid* u = D->UGrid;
    u->setFocus();
    TUzel* node = Mine().FindUzel(2);
    for (int col : {2, 3, 4}) {
        for (const char* text : {"1e308", "-1e308", "1E200", "-1,7e154"}) {
            Errors.clear();
            u->MoveCurrent(2, col);
            Type(QStringLiteral("1"));
            ASSERT_TRUE(u->Editing());
            u->Editor()->setText(QString::fromLatin1(text));
            Key(Qt::Key_Return);
            EXPECT_EQ(Errors, QStringList{"Неверно указано число"}) << col << " " << text;
            Key(Qt::Key_Escape);
        }
        EXPECT_EQ(node->GetX(), 100);
        EXPECT_EQ(node->GetY(), 0);
        EXPECT_EQ(node->GetZ(), 0);
    }
    // The largest value taken still gives finite lengths.
    Errors.clear();
    u->MoveCurrent(2, 2);
    Type(QStringLiteral("1"));
    u->Editor()->setText(QStringLiteral("1e150"));
    Key(Qt::Key_Return);
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(node->GetX(), 1e150);
    EXPECT_TRUE(std::isfinite(Mine().FindBranch(1)->Length()));
    EXPECT_TRUE(std::isfinite(Mine().FindBranch(2)->Length()));
}
