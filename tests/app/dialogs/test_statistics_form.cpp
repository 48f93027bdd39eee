#include "app/dialogs/StatisticaUnit.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include "tests/support/FakeShellDocument.h"

#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

TEST(StatisticaForm, ListsTheRowsBoldWhereMarkedAndRebuildsOnEachShow)
{
    QLocale::setDefault(QLocale::c());
    TFakeShellDocument doc;
    TStatisticaForm form(doc);
    EXPECT_EQ(form.windowTitle(), "Информация о шахте");
    form.show();
    QTableWidget* list = form.List();
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_TRUE(list->horizontalHeader()->isHidden());
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->columnWidth(0), 200);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    ASSERT_EQ(list->rowCount(), 30);
    EXPECT_EQ(list->item(0, 0)->text(), "Шахта");
    EXPECT_TRUE(list->item(0, 0)->font().bold());
    EXPECT_TRUE(list->item(0, 1)->font().bold());
    EXPECT_EQ(list->item(1, 1)->text(), "Без названия.tnv");
    EXPECT_FALSE(list->item(1, 0)->font().bold());
    EXPECT_EQ(list->item(2, 1)->text(), "1.17");
    EXPECT_EQ(list->item(3, 0)->text(), "");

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
