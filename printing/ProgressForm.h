#pragma once
// The small caption-less window that says which page of a report is being
// prepared, while the mouse shows the hourglass. There is at most one; it is
// not the frame window's status-bar progress, which the checks drive.
#include <QRect>
#include <QWidget>

class QLabel;

class TProgressForm : public QWidget {
    Q_OBJECT
public:
    TProgressForm();
    ~TProgressForm() override;

    QLabel* MessageLabel() const { return m_label; }
    // The primary screen's available geometry when the window was made.
    QRect WorkArea() const { return m_workArea; }
    // Sizes the window round its label and centres it in the work area.
    void FitAndCenter();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    QRect m_workArea;
    // The text's width when the label was last sized: pages count up one by
    // one, and sizing a label costs more than laying out a page.
    int m_fittedAdvance = -1;
};

// Shows Text, making the window on first use; a window already shown only
// takes the new text.
void ShowProgress(const QString& Text);
// Closes and frees the window; nothing happens when there is none.
void HideProgress();
// The window while it exists.
TProgressForm* ProgressForm();
