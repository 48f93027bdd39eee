#pragma once
// Fixture of the grid tests: the Russian locale, a shown test document,
// caught error boxes, and clicks and keys on cells.
#include "app/common/Application.h"
#include "model/mine/Layers.h"
#include "model/mine/MineLists.h"
#include "tests/support/GridTestDocument.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class GridFixture : public ::testing::Test {
protected:
    std::unique_ptr<TGridTestDocument> D;
    QStringList Errors;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        SetExceptionReporter([this](const QString& text) { Errors << text; });
        ResetSortDirections();
        D = std::make_unique<TGridTestDocument>();
    }
    void TearDown() override
    {
        D.reset();
        SetExceptionReporter({});
        QLocale::setDefault(QLocale::c());
        ResetSortDirections();
    }

    TMine& Mine() { return D->Doc.Mine(); }

    // Under a bare X server nothing activates windows: pictures only need
    // them on screen.
    void Show(bool active = true)
    {
        D->show();
        QApplication::setActiveWindow(D.get());
        if (active)
            ASSERT_TRUE(QTest::qWaitForWindowActive(D.get()));
        else
            ASSERT_TRUE(QTest::qWaitForWindowExposed(D.get()));
    }

    // Nodes 1..4 on a line 100 m apart (node 3 a surface node), workings
    // 1: 1-2, 2: 2-3 (fire pipe laid), 3: 3-4.
    void Sample()
    {
        GridNode(Mine(), 1, 0, 0);
        GridNode(Mine(), 2, 100, 0);
        GridNode(Mine(), 3, 200, 0)->SetSurface(true);
        GridNode(Mine(), 4, 300, 0, 30);
        new TBranch(&Mine(), 1, 1, 2);
        LaidWorking(Mine(), 2, 2, 3);
        new TBranch(&Mine(), 3, 3, 4);
        D->Refill();
    }

    static QPoint CellCentre(TMineGrid* grid, int row, int col)
    {
        return grid->visualRect(grid->model()->index(row - 1, col - 1)).center();
    }
    static void Click(TMineGrid* grid, int row, int col, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, CellCentre(grid, row, col));
    }
    // Keys go where the focus is: the grid, or its open editor.
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }
    static void Type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1() ? c.toLatin1() : 'x');
    }
    static QString Text(TMineGrid* grid, int row, int col) { return grid->CellText(row, col); }
};
