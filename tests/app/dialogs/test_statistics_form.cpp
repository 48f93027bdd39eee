/*
 * Tests TStatisticaForm, the mine information window that lists captions and values in a
 * two-column table. The first test checks the table's setup, which rows are bold, the first
 * values, that the rows are rebuilt from the mine on every show, and that Escape closes the
 * window. The second test checks that every cell fits its column on one line and that both columns
 * fit the viewport. It can also save a screenshot when an environment variable names a folder.
 */
#include "app/dialogs/StatisticaUnit.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include "tests/support/FakeDocumentWindow.h"

#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

TEST(StatisticaForm, ListsTheRowsBoldWhereMarkedAndRebuildsOnEachShow)
{
    // The default locale is set to C so the numbers in the table do not depend on the machine's
    // locale.
    QLocale::setDefault(QLocale::c());
    TFakeDocumentWindow doc;
    TStatisticaForm form(doc);
    EXPECT_EQ(form.windowTitle(), "Информация о шахте");
    form.show();
    QTableWidget* list = form.List();
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_TRUE(list->horizontalHeader()->isHidden());
    EXPECT_TRUE(list->showGrid());
    // Column 0 is at least 200 wide and grows when a caption needs more.
    EXPECT_GE(list->columnWidth(0), 200); // wider when a caption needs it
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Rows 0 and 1 are checked as a header row and a plain row; row 3 has an empty caption.
    ASSERT_EQ(list->rowCount(), 30);
    EXPECT_EQ(list->item(0, 0)->text(), "Шахта");
    EXPECT_TRUE(list->item(0, 0)->font().bold());
    EXPECT_TRUE(list->item(0, 1)->font().bold());
    EXPECT_EQ(list->item(1, 1)->text(), "Без названия.tnv");
    EXPECT_FALSE(list->item(1, 0)->font().bold());
    EXPECT_EQ(list->item(2, 1)->text(), "1.17");
    EXPECT_EQ(list->item(3, 0)->text(), "");

    // Nodes and a working are added while the form is hidden. The changed counts on the next show
    // prove the rows are rebuilt at show time, not at construction.
    form.hide();
    new TUzel(&doc.Mine(), 1);
    new TUzel(&doc.Mine(), 2);
    new TBranch(&doc.Mine(), 1, 1, 2);
    form.show();
    EXPECT_EQ(list->item(6, 1)->text(), "2");
    EXPECT_EQ(list->item(9, 1)->text(), "1");

    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// Every caption and value on one line, whole, and the window wide enough to
// show both columns without scrolling sideways.
TEST(StatisticaForm, ColumnsAndWindowSizeToTheirTexts)
{
    // A long mine name forces column 1 wider than its default.
    TFakeDocumentWindow doc;
    doc.Mine().SetName(QStringLiteral("Шахта имени первооткрывателей Севера"));
    TStatisticaForm form(doc);
    form.show();
    // Lets the table finish its layout and resizing before widths are measured.
    QCoreApplication::processEvents();
    QTableWidget* list = form.List();
    const QFontMetrics fm(list->font());
    for (int row = 0; row < list->rowCount(); ++row)
        for (int col = 0; col < 2; ++col) {
            const QTableWidgetItem* item = list->item(row, col);
            // Each item's own font is used, because bold rows are wider than the list font.
            const QFontMetrics m(item->font());
            EXPECT_LE(m.horizontalAdvance(item->text()), list->columnWidth(col))
                << item->text().toStdString();
        }
    for (int row = 0; row < list->rowCount(); ++row)
        EXPECT_LT(list->rowHeight(row), 2 * fm.lineSpacing()) << row;
    EXPECT_FALSE(list->wordWrap());
    // Both columns together must fit the viewport, so no horizontal scrolling is needed.
    EXPECT_LE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
    // For people to look at, when TNV_SCREENSHOT_DIR names a folder.
    if (const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR"); !folder.isEmpty())
        form.grab().save(folder + QStringLiteral("/statistics.png"));
}
