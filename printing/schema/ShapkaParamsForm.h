#pragma once
// The small borderless window that moves the printed title block up or down
// from the schema print dialog: up, down, back to its place, the position
// typed in cm from the content's top, close.
#include <QDialog>
#include <QSize>

class QLineEdit;
class QToolButton;
class TPrintForm;

class TShapkaParamsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize ClientSize{132, 25};

    explicit TShapkaParamsForm(TPrintForm& owner);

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

    TPrintForm& m_owner;
    bool m_writing = false;
    QToolButton* m_up;
    QToolButton* m_down;
    QToolButton* m_reset;
    QLineEdit* m_edit;
    QToolButton* m_close;
};

// Shows the window modally with its top-left corner at the screen point.
int ShowShapkaParams(TPrintForm& owner, const QPoint& screenPoint);
