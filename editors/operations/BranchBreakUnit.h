#pragma once
// "Разбить ветвь": plans the split nodes and pieces of the current working
// in two grids and on a draggable position strip, and on OK builds them.
#include "model/operations/BranchSplit.h"

#include <QDialog>
#include <QWidget>

class IMessageService;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTableWidget;
class TBranch;
class IDocumentWindow;

// The strip: the working from its begin to its end node, its water pipes
// with their devices, the pieces and the split nodes, which the mouse drags.
class TBreakStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int Margin = 10; // left and right
    static constexpr int EdgeMargin = 20; // top and bottom
    static constexpr int PickDistance = 5;

    explicit TBreakStrip(QWidget* parent = nullptr);

    void SetPlan(TBranchSplitPlan* plan);
    // The x of a fraction of the working.
    int XOf(double fraction) const;
    // The split node whose line is under the point; -1 when none.
    int NodeAt(const QPoint& point) const;
    int DragIndex() const { return m_drag; }
    int HoverIndex() const { return m_hover; }

Q_SIGNALS:
    // A split node was dragged to a new position.
    void PositionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetHover(int index);

    TBranchSplitPlan* m_plan = nullptr;
    int m_drag = -1;
    int m_hover = -1;
};

class TBranchBreakForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 56;

    TBranchBreakForm(IDocumentWindow& document, TBranch& working, QWidget* parent = nullptr);
    ~TBranchBreakForm() override;

    const TBranchSplitPlan& Plan() const { return m_plan; }
    QSpinBox* UzelCountEdit() const { return m_count; }
    QComboBox* UzNumBox() const { return m_uzNum; }
    QComboBox* BrNumBox() const { return m_brNum; }
    QTableWidget* UzelGrid() const { return m_uzelGrid; }
    QTableWidget* BranchGrid() const { return m_branchGrid; }
    TBreakStrip* Strip() const { return m_strip; }
    QWidget* StripPanel() const { return m_panel; }
    QScrollBar* SizeBar() const { return m_size; }
    QScrollBar* DeltaBar() const { return m_delta; }
    QLabel* DeltaLabel() const { return m_deltaLabel; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The plan again from the count and both numbering boxes.
    void Replan();
    // A number typed into a grid's number column (row from 0 below the
    // header); false with the error box when it is not a whole number.
    bool SetNumberText(QTableWidget* grid, int row, const QString& text);
    // OK: the checks, the gas-pipe question, then the split; false while
    // the dialog has to stay open.
    bool Apply();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillGrids();
    void LayoutStrip();

    IDocumentWindow& m_document;
    TBranch& m_working;
    IMessageService& m_messages;
    TBreakNumberBase m_base;
    TBranchSplitPlan m_plan;
    QSpinBox* m_count = nullptr;
    QComboBox* m_uzNum = nullptr;
    QComboBox* m_brNum = nullptr;
    QTableWidget* m_uzelGrid = nullptr;
    QTableWidget* m_branchGrid = nullptr;
    QWidget* m_panel = nullptr;
    TBreakStrip* m_strip = nullptr;
    QScrollBar* m_size = nullptr;
    QScrollBar* m_delta = nullptr;
    QLabel* m_deltaLabel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    int m_baseStripWidth = 0;
};

// True when the working was split.
bool ShowBranchBreakDialog(IDocumentWindow& document, TBranch& working);
// The frame's command on the document's current working: a working without
// both end nodes is refused with a message, without the dialog.
bool BreakCurrentBranch(IDocumentWindow& document);
