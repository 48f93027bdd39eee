#pragma once
// The small borderless window that moves the printed title block up or down
// from the schema print dialog: up, down, back to its place, the position
// typed in cm from the content's top, close.
#include <QDialog>
#include <QSize>

#include <functional>

class QLineEdit;
class QToolButton;
class TSchemaPrintLayout;

class TShapkaParamsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize ClientSize{132, 25};

    // Moves the block of the layout; Moved runs after every move, for the
    // owner to lay the sheets out and repaint them.
    TShapkaParamsForm(TSchemaPrintLayout& layout, std::function<void()> moved, QWidget* parent);

    // Half a centimetre up (raising the block) or down.
    void MoveStamp(bool up);
    void ResetStampOffset();
    // The block's top shown with one decimal, without the change handler.
    void RefreshStampPositionEdit();

    QToolButton* BtnUp() const { return m_up; }
    QToolButton* BtnDown() const { return m_down; }
    QToolButton* SpeedButton3() const { return m_reset; }
    QLineEdit* EditTop() const { return m_edit; }
    QToolButton* BtnClose() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetOffset(double offset);
    void EditChanged();

    TSchemaPrintLayout& m_layout;
    std::function<void()> m_moved;
    bool m_writing = false;
    QToolButton* m_up;
    QToolButton* m_down;
    QToolButton* m_reset;
    QLineEdit* m_edit;
    QToolButton* m_close;
};

// Shows the window modally with its top-left corner at the screen point.
int ShowShapkaParams(TSchemaPrintLayout& layout, std::function<void()> moved, QWidget* parent,
                     const QPoint& screenPoint);
