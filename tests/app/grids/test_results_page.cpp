/*
 * Tests the results page, which shows three tables (hydro branches, washers, lowers) filled from
 * the fake document's result lists. TPageFixture owns the document, the settings and two logs, and
 * hands the page services that record glyph draws and run actions instead of painting or acting.
 * Each test fills the lists through Inject before it builds the page, or calls UpdateRowCount
 * after changing them, because the page reads the lists when it is built or refreshed. The helpers
 * read the grids back: cell text, one sampled pixel colour, and a column found by its parameter.
 */
#include "app/grids/ResultsPage.h"
#include "model/base/Utils.h"
#include "model/results/ResultLists.h"
#include "model/settings/Config.h"

#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/ResultFixture.h"

#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One recorded DrawGlyph call: the device number and the point where it was asked to draw, in
// viewport pixels, so it can be compared with positions computed from cell rectangles.
struct TGlyphCall {
    int number;
    QPoint at;
};

// The page's callbacks capture this fixture, so it must outlive the page. Every test meets this by
// declaring the fixture before the page.
struct TPageFixture {
    TFakeDocumentWindow doc;
    TConfig settings{TConfigEnvironment{}};
    QList<TGlyphCall> glyphs;
    QStringList actions;

    // The C locale makes numbers format with a '.' separator, which the expected texts such as
    // "12.35" rely on.
    TPageFixture() { QLocale::setDefault(QLocale::c()); }

    // DrawGlyph is replaced by a recorder, so these pages paint no device symbols. The test at 185
    // clears it to get the page's own drawing instead.
    TResultsPageServices Services()
    {
        TResultsPageServices s;
        s.Settings = &settings;
        s.DrawGlyph = [this](TCanvas&, const TDevice& d, TPoint at) {
            glyphs.append({d.Number(), QPoint(at.X, at.Y)});
        };
        s.RunAction = [this](const QString& a) { actions << a; };
        return s;
    }

    // Every injected list refers to the document's own mine.
    void Inject(TResultFixture& f, bool cranes = true)
    {
        // The rows are moved out of the fixture, so f.rows is empty afterwards. Any test that
        // needs a row's part reads it before calling Inject (see 317).
        doc.ResultLists.SetHydroBranches(std::move(f.rows));
        // With cranes false, the washers and lowers lists stay unset, and their tables keep the
        // single blank row.
        if (!cranes)
            return;
        // Washers gets one crane and lowers gets two. This matches the titles "(1 шт.)" and "(2
        // тчк.)" checked at 149.
        auto washers = std::make_unique<TInfoDeviceList>(&doc.Mine());
        washers->Add(f.crane);
        auto lowers = std::make_unique<TInfoDeviceList>(&doc.Mine());
        lowers->Add(f.crane);
        lowers->Add(f.crane2);
        doc.ResultLists.SetWashers(std::move(washers));
        doc.ResultLists.SetLowers(std::move(lowers));
    }
};

// Grabbing the viewport forces a full paint, so it also refills the glyph log. The sample is taken
// at (1,2) from the cell's top-left corner.
QColor CellColor(QTableView* grid, int row, int column)
{
    const QImage image = grid->viewport()->grab().toImage();
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    // A corner of the cell, clear of any text.
    return image.pixelColor(r.left() + 1, r.top() + 2);
}

// Converts a settings colour through ColorToRGB and splits its channels, so it can be compared
// with a grabbed QColor pixel.
QColor Rgb(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Column order and visibility come from the document's column settings. For example, hiding K
// moves Q to column 6 at 299, so tests find columns by parameter and get -1 when one is hidden.
int ColumnOf(const THydroBranchModel& m, int param)
{
    for (int c = 0; c < m.columnCount(); ++c)
        if (m.Record(c)->Param == param)
            return c;
    return -1;
}

QString Text(QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

} // namespace

TEST(ResultsPage, WithoutResultsEachTableHasItsHeaderAndOneBlankRow)
{
    TPageFixture f;
    TResultsPage page(f.doc, f.Services());
    page.resize(900, 500);
    page.show();
    for (QTableView* g : {page.HydroBranchGrid(), page.WashersGrid(), page.LowersGrid()})
        EXPECT_EQ(g->model()->rowCount(), 1) << g->objectName().toStdString();
    // Column counts with the default column settings: 17 hydro, 7 washer and 3 lower columns.
    EXPECT_EQ(page.HydroModel().columnCount(), 17);
    EXPECT_EQ(page.WashersModel().columnCount(), 7);
    EXPECT_EQ(page.LowersModel().columnCount(), 3);
    EXPECT_EQ(page.NetworkTitle()->text(), " Водопроводная сеть");
    EXPECT_EQ(page.WashersTitle()->text(), " Дроссельные шайбы");
    EXPECT_EQ(page.LowersTitle()->text(), " Недостаток давления");
    EXPECT_EQ(page.NetworkTitle()->height(), 19);
    EXPECT_EQ(page.HydroModel().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Начал.\r\nузел");
    EXPECT_EQ(page.WashersModel().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Узел\r\n№");
    EXPECT_TRUE(page.HydroBranchGrid()->verticalHeader()->isVisible());
    EXPECT_EQ(page.HydroBranchGrid()->verticalHeader()->width(), 28);
    EXPECT_FALSE(page.WashersGrid()->verticalHeader()->isVisible());
    EXPECT_EQ(page.WashersGrid()->columnWidth(6), 72);
    EXPECT_EQ(page.LowersGrid()->columnWidth(2), 66);
    EXPECT_GT(page.WashersGrid()->horizontalHeader()->height(),
              page.HydroBranchGrid()->horizontalHeader()->height());

    EXPECT_EQ(Text(page.HydroBranchGrid(), 0, 0), "");
    EXPECT_EQ(CellColor(page.HydroBranchGrid(), 0, 3), Rgb(0xFF00000F));
    EXPECT_TRUE(f.glyphs.isEmpty());
    EXPECT_EQ(page.GetCurrentResultPart(), nullptr);
    EXPECT_EQ(page.GetCurrentWasherCrane(), nullptr);
    EXPECT_EQ(page.GetCurrentLowerCrane(), nullptr);

    // A list that exists but is empty: still one blank row, in data colours.
    f.doc.ResultLists.SetHydroBranches(std::make_unique<THydroBranchList>());
    // Setting the list does not refresh the page on its own, so the row count is recomputed by
    // hand.
    page.UpdateRowCount();
    EXPECT_EQ(page.HydroModel().rowCount(), 1);
    EXPECT_EQ(CellColor(page.HydroBranchGrid(), 0, 3), Rgb(f.settings.DataCell.Background));
}

TEST(ResultsPage, InjectedListsShowRowsTextsGlyphsAndTitles)
{
    TPageFixture f;
    TResultFixture r(&f.doc.Mine());
    f.Inject(r);
    TResultsPage page(f.doc, f.Services());
    page.resize(1200, 600);
    page.show();
    QTableView* grid = page.HydroBranchGrid();
    const THydroBranchModel& m = page.HydroModel();
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(Text(grid, 0, ColumnOf(m, hbpNum)), "7");
    EXPECT_EQ(Text(grid, 0, ColumnOf(m, hbpNumS)), "1");
    EXPECT_EQ(Text(grid, 0, ColumnOf(m, hbpNumE)), "11");
    // Q is shown with two decimals and L with one. A row without a remark shows empty text.
    EXPECT_EQ(Text(grid, 0, ColumnOf(m, hbpQ)), "12.35");
    EXPECT_EQ(Text(grid, 0, ColumnOf(m, hbpL)), "25.0");
    EXPECT_EQ(Text(grid, 0, ColumnOf(m, hbpRemark)), "штрек");
    EXPECT_EQ(Text(grid, 3, ColumnOf(m, hbpRemark)), "");
    EXPECT_EQ(m.index(0, ColumnOf(m, hbpQ)).data(ResultAlignmentRole).toInt(), 2);

    EXPECT_EQ(page.WashersTitle()->text(), " Дроссельные шайбы (1 шт.)");
    EXPECT_EQ(page.LowersTitle()->text(), " Недостаток давления (2 тчк.)");
    EXPECT_EQ(Text(page.WashersGrid(), 0, 0), "12");
    EXPECT_EQ(Text(page.WashersGrid(), 0, 1), "140.0");
    EXPECT_EQ(Text(page.WashersGrid(), 0, 2), "0.0");
    EXPECT_EQ(Text(page.WashersGrid(), 0, 6), "-");
    EXPECT_EQ(Text(page.LowersGrid(), 0, 2), "80.0");
    EXPECT_EQ(Text(page.LowersGrid(), 1, 1), "45.0");
    EXPECT_EQ(Text(page.LowersGrid(), 1, 2), "-15.0");
    // Both crane grids start on their first row, and in both lists that row holds r.crane.
    EXPECT_EQ(page.GetCurrentWasherCrane(), r.crane);
    EXPECT_EQ(page.GetCurrentLowerCrane(), r.crane);

    // The symbols of the bounding devices, right in the number cells.
    f.glyphs.clear();
    grid->viewport()->grab();
    const int s = ColumnOf(m, hbpNumS), e = ColumnOf(m, hbpNumE);
    // The expected glyph point is 10 px left of the cell's right edge and at its vertical middle.
    // For example, top 20 and height 18 give y = (40+18)/2 = 29.
    auto at = [&](int row, int col) {
        const QRect c = grid->visualRect(m.index(row, col));
        return QPoint(c.left() + c.width() - 10, (2 * c.top() + c.height()) / 2);
    };
    QList<QPair<int, QPoint>> seen;
    for (const TGlyphCall& g : f.glyphs)
        seen.append({g.number, g.at});
    // Devices 11 and 12 each end one row and start the next, and 13 ends row 3. The other number
    // cells draw nothing. Checking the size as well proves there are no extra calls.
    const QList<QPair<int, QPoint>> expected = {
        {11, at(0, e)}, {11, at(1, s)}, {12, at(1, e)}, {12, at(2, s)}, {13, at(3, e)}};
    for (const auto& x : expected)
        EXPECT_TRUE(seen.contains(x)) << x.first << " at " << x.second.x() << "," << x.second.y();
    EXPECT_EQ(seen.size(), expected.size());

    // The current row in its colours, the rest of its working apart, the
    // other working in data colours.
    EXPECT_EQ(CellColor(grid, 0, 3), Rgb(f.settings.CurCell.Background));
    EXPECT_EQ(CellColor(grid, 1, 3), Rgb(f.settings.SelCell.Background));
    EXPECT_EQ(CellColor(grid, 3, 3), Rgb(f.settings.DataCell.Background));
}

TEST(ResultsPage, ByDefaultTheNumberCellsShowTheDevicesOwnSymbols)
{
    TPageFixture f;
    TResultFixture r(&f.doc.Mine());
    f.Inject(r, false);
    TResultsPageServices services = f.Services();
    services.DrawGlyph = nullptr;
    TResultsPage page(f.doc, std::move(services));
    page.resize(1200, 600);
    page.show();
    QTableView* grid = page.HydroBranchGrid();
    const QImage image = grid->viewport()->grab().toImage();
    // This is row 1's end-number cell, whose device is crane 12, at the same glyph point that the
    // recorder test computes.
    const QRect c = grid->visualRect(page.HydroModel().index(1, ColumnOf(page.HydroModel(), hbpNumE)));
    const QPoint at(c.left() + c.width() - 10, (2 * c.top() + c.height()) / 2);
    // Crane 12 ends the row: a hydrant, a red disc with a black rim.
    EXPECT_EQ(image.pixelColor(at), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(at + QPoint(3, 0)), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(at + QPoint(5, 0)), Rgb(f.settings.SelCell.Background));
}

TEST(ResultsPage, CurrentRowFollowsAndLeadsTheWorkingGrid)
{
    TPageFixture f;
    TResultFixture r(&f.doc.Mine());
    f.Inject(r, false);
    TResultsPage page(f.doc, f.Services());
    page.show();
    EXPECT_TRUE(f.doc.ShownInGrid.isEmpty()); // filling the rows clicks nothing
    QTableView* grid = page.HydroBranchGrid();
    // A real click on row 3 must tell the document to show that row's working, w8, exactly once.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(3, 2)).center());
    EXPECT_EQ(f.doc.ShownInGrid, QList<TBranch*>{r.w8});
    EXPECT_EQ(page.GetCurrentResultPart(), page.HydroModel().Row(3)->Part());

    // A branch in the list moves the current row to it and returns true. A branch with no result
    // row returns false and leaves ShownInGrid unchanged at one entry.
    EXPECT_TRUE(page.GotoHydroBranch(r.w7));
    EXPECT_EQ(grid->currentIndex().row(), 0);
    auto* lone = new TBranch(&f.doc.Mine(), 9, 1, 3);
    EXPECT_FALSE(page.GotoHydroBranch(lone));
    EXPECT_EQ(f.doc.ShownInGrid.size(), 1);
}

// "Перейти на схему" points at what the row of the table whose menu opened
// names: a section's starting device, else its working; a crane row's crane.
TEST(ResultsPage, GoToSchemaPointsAtTheRowsDeviceOrWorking)
{
    TPageFixture f;
    TResultFixture r(&f.doc.Mine());
    int shown = 0;
    TResultsPageServices services = f.Services();
    services.ShowOnSchema = [&shown] { ++shown; };
    // A page built before Inject has nothing to point at. kind is an output parameter, overwritten
    // by each SchemaTarget call.
    TResultsPage blank(f.doc, services);
    TSchemaObjectKind kind = TSchemaObjectKind::Uzel;
    EXPECT_EQ(blank.SchemaTarget(kind), nullptr);
    f.Inject(r);
    TResultsPage page(f.doc, services);
    page.show();
    const struct {
        QTableView* Grid;
        int Row;
        TMineObject* Object;
        TSchemaObjectKind Kind;
    } cases[] = {
        {page.HydroBranchGrid(), 0, r.w7, TSchemaObjectKind::Branch},
        {page.HydroBranchGrid(), 1, r.gate, TSchemaObjectKind::Device},
        {page.HydroBranchGrid(), 2, r.crane, TSchemaObjectKind::Device},
        {page.HydroBranchGrid(), 3, r.w8, TSchemaObjectKind::Branch},
        {page.WashersGrid(), 0, r.crane, TSchemaObjectKind::Device},
        {page.LowersGrid(), 1, r.crane2, TSchemaObjectKind::Device},
    };
    // For each case the test makes the row current, raises the grid's context menu by emitting the
    // signal directly, and triggers the menu's first action. The shown counter proves that every
    // trigger also called ShowOnSchema.
    for (const auto& c : cases) {
        c.Grid->setCurrentIndex(c.Grid->model()->index(c.Row, 0));
        Q_EMIT c.Grid->customContextMenuRequested(QPoint(5, 5));
        page.GridMenu()->actions().value(0)->trigger();
        page.GridMenu()->close();
        EXPECT_EQ(page.SchemaTarget(kind), c.Object) << c.Row;
        EXPECT_EQ(kind, c.Kind) << c.Row;
    }
    EXPECT_EQ(shown, int(std::size(cases)));
}

TEST(ResultsPage, HeaderClicksRunTheSortActions)
{
    TPageFixture f;
    TResultsPage page(f.doc, f.Services());
    page.resize(1400, 500);
    page.show();
    // Clicks 5 px inside the section's left edge, at half the header height, so the click lands on
    // the intended section and not on a resize handle.
    auto click = [](QTableView* g, int section) {
        QHeaderView* h = g->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
    };
    const THydroBranchModel& m = page.HydroModel();
    click(page.HydroBranchGrid(), ColumnOf(m, hbpQ));
    click(page.HydroBranchGrid(), ColumnOf(m, hbpDeltaP));
    click(page.HydroBranchGrid(), ColumnOf(m, hbpP1));
    click(page.WashersGrid(), 2);
    click(page.WashersGrid(), 5);
    click(page.LowersGrid(), 0);
    // Six clicks give five actions, so one of the DeltaP and P1 header clicks runs no sort action.
    EXPECT_EQ(f.actions, (QStringList{"actHBranchesByQ", "actHBranchesByH1", "actWashersByP",
                                      "actWashersPAfter", "actLowerByNum"}));
    // The mapping functions are also checked directly, for columns that are not clicked.
    EXPECT_EQ(ResultSortAction(hbpdZ), "actHBranchesByDZ");
    EXPECT_EQ(ResultSortAction(hbpRemark), "actHBranchesByRemark");
    EXPECT_EQ(WasherSortAction(6), "actWashersByFactD");
    EXPECT_EQ(LowerSortAction(2), "actLowerByP");
}

TEST(ResultsPage, MovingAResultColumnReordersTheRecords)
{
    TPageFixture f;
    TColumnArray& cols = f.doc.Columns(TColumnGroup::HydroBranch);
    // K is hidden before the page is built, so the hydro model starts with 16 columns.
    cols[cols.IndexOfParam(hbpK)].Visible = 0;
    TResultsPage page(f.doc, f.Services());
    QHeaderView* header = page.HydroBranchGrid()->horizontalHeader();
    const int q = ColumnOf(page.HydroModel(), hbpQ);
    EXPECT_EQ(q, 6); // K hidden
    // Moving a header section rewrites the document's column array (Q first, Num second) and the
    // model's records. The header is then returned to identity order, so visual index 0 is again
    // logical 0, and the document is marked modified.
    header->moveSection(q, 0);
    EXPECT_EQ(cols[0].Param, hbpQ);
    EXPECT_EQ(cols[1].Param, hbpNum);
    EXPECT_EQ(page.HydroModel().Record(0)->Param, hbpQ);
    EXPECT_EQ(header->visualIndex(0), 0);
    EXPECT_TRUE(f.doc.Modified());
    EXPECT_EQ(page.HydroModel().columnCount(), 16);

    page.HydroBranchGrid()->setColumnWidth(0, 77);
    // Widths are copied from the grid into the column array only when ReadColumnWidths is called.
    page.ReadColumnWidths();
    EXPECT_EQ(cols[0].Width, 77);
}

TEST(ResultsPage, ClearedResultsLeaveBlankTablesAndNoFlow)
{
    TPageFixture f;
    TResultFixture r(&f.doc.Mine());
    // The part is read before Inject moves the rows away.
    TWaterPipePart* part = r.rows->GetItem(0)->Part();
    f.Inject(r);
    TResultsPage page(f.doc, f.Services());
    int cleared = 0;
    // The page learns of the clearing only through this hook. Clear must call it once, zero the
    // part's flow and empty the analysis list.
    f.doc.ResultLists.OnCleared = [&] {
        ++cleared;
        page.UpdateRowCount();
    };
    f.doc.ResultLists.AnalysisList().append({QStringLiteral("сообщение"), 1});
    f.doc.ResultLists.Clear();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(part->Q(), 0);
    EXPECT_TRUE(f.doc.ResultLists.AnalysisList().isEmpty());
    EXPECT_EQ(page.HydroModel().rowCount(), 1);
    EXPECT_EQ(page.WashersTitle()->text(), " Дроссельные шайбы");
    EXPECT_EQ(page.GetCurrentResultPart(), nullptr);
}

TEST(ResultsPage, ABigListPaintsOnlyTheVisibleRows)
{
    TPageFixture f;
    TResultFixture r(&f.doc.Mine());
    // Row 1 starts and ends at a device, so every copy draws two glyphs whenever it is painted.
    const THydroBranch* model = r.rows->GetItem(1); // starts and ends at a device
    for (int i = 0; i < 50000; ++i)
        r.rows->Add(new THydroBranch(model->Part(), model->Branch(), model->StartDevice(),
                                     model->EndDevice()));
    f.Inject(r, false);
    TResultsPage page(f.doc, f.Services());
    page.resize(900, 400);
    page.show();
    EXPECT_EQ(page.HydroModel().rowCount(), 50004);
    f.glyphs.clear();
    page.HydroBranchGrid()->viewport()->grab();
    EXPECT_GT(f.glyphs.size(), 0);
    // With 50004 rows in a 400 px view, fewer than 100 glyph calls show that painting touches only
    // the rows in view.
    EXPECT_LT(f.glyphs.size(), 100);
}
