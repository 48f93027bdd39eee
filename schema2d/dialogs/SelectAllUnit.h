#pragma once
// "Выделить все...": the small popup under the select-all button that asks
// what to select and returns at the first click.
#include <QDialog>
#include <QPoint>

class QRadioButton;

class TSelectAllForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectAllForm(QWidget* parent = nullptr);

    // Top to bottom: Tag 0, 1, 2.
    QRadioButton* RGBranchesUzels() const { return m_branchesUzels; }
    QRadioButton* RBBranches() const { return m_branches; }
    QRadioButton* RGUzels() const { return m_uzels; }
    static int Tag(const QRadioButton* button);

    // The Tag of the clicked choice; -1 until one is clicked.
    int Choice() const { return m_choice; }

    void reject() override;

private:
    QRadioButton* AddChoice(const QString& text, int tag);

    QRadioButton* m_branchesUzels = nullptr;
    QRadioButton* m_branches = nullptr;
    QRadioButton* m_uzels = nullptr;
    int m_choice = -1;
};

// Shows the popup modally with its top-left corner at the screen point.
// Choice is assigned only for mrOk (a choice was clicked); Esc gives
// mrCancel.
int ExecuteSelectAllForm(int& choice, const QPoint& screenPoint, QWidget* parent = nullptr);
