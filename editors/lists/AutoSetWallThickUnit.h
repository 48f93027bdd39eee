#pragma once
// "Диаметр труб и толщина стенок": the document's laid fire-fighting pipes
// grouped by diameter and wall, a new pair typed for each group, and all of
// them set at once.
#include "model/operations/WallThickness.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

class QPushButton;
class IDocumentWindow;
class TWallGroupModel;

// The group table: a header row and a fixed column 0, a row per group (one
// empty row when there is none); only columns 4 and 5 edit.
class TWallGroupTable : public QTableView {
    Q_OBJECT
public:
    static constexpr int ColumnWidths[6] = {16, 50, 55, 88, 73, 70};
    static constexpr int RowHeight = 16;

    TWallGroupTable(TWallGroups& groups, QWidget* parent = nullptr);

    // Rows again from the groups; the current cell kept where it can be.
    void Reload();
    int RowCount() const;
    QString CellText(int row, int col) const;
    int Row() const;
    int Col() const;
    void FocusCell(int row, int col);
    // The cell's rectangle in the table's own coordinates.
    QRect CellRect(int row, int col) const;
    bool EditingAllowed() const;

    QLineEdit* CellEditor() const { return m_editor.data(); }
    // Opens the editor on the current cell with its whole number.
    bool StartEdit();
    // Stores the edited number; text that is no whole number is reported,
    // the editor keeps the focus, and false comes back.
    bool CommitEdit();

    void PaintCell(QPainter& painter, const QRect& rect, int row, int col) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void CloseEditor();
    bool EditorKey(QKeyEvent* event);

    TWallGroups& m_groups;
    TWallGroupModel* m_model = nullptr;
    QPointer<QLineEdit> m_editor;
    int m_editRow = -1;
    int m_editCol = -1;
    bool m_reporting = false;
    bool m_forwarding = false; // a key of the table on its way to the editor
};

class TAutoSetWallThickForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 62;

    explicit TAutoSetWallThickForm(IDocumentWindow& document, QWidget* parent = nullptr);

    const TWallGroups& Groups() const { return m_groups; }
    TWallGroupTable* Table() const { return m_table; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* CloseButton() const { return m_close; }
    QPushButton* HelpButton() const { return m_help; }

    // "&Установить": false when a group was refused (reported, table on it).
    bool Apply();

private:
    IDocumentWindow& m_document;
    TWallGroups m_groups;
    TWallGroupTable* m_table = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_help = nullptr;
};

// The dialog on the document, modally; its result ("&Закрыть" rejects).
int ShowWallThicknessDialog(IDocumentWindow& document);
