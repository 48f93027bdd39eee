#pragma once
// Controls the device kind pages share: number edits that take only what a
// number of theirs may hold, an edit with spin arrows that steps within
// limits, and the direction, switched-off and manometer block of pumps and
// reducers.
#include <QAbstractSpinBox>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The keystrokes of a number edit: digits, Backspace and, with a decimal,
// the locale's separator (typed as "," or "."); other characters are
// swallowed, and so is a character beyond maxLength (0: no limit). A line
// edit or a TStepEdit. The limit is kept here rather than in the edit, which
// would cut a longer stored value when it is shown.
void FilterNumberEdit(QWidget* edit, bool allowDecimal, int maxLength = 0);

// A decimal edit whose arrows and Up and Down keys add Step within [Lo, Hi];
// a text that is no number only beeps.
class TStepEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    TStepEdit(double step, double lo, double hi, QWidget* parent = nullptr);
    QString Text() const;
    void SetText(const QString& text);
    QLineEdit* Edit() const { return lineEdit(); }
    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    void fixup(QString&) const override { }
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    double m_step;
    double m_lo;
    double m_hi;
};

// "Направление напора:" with its two buttons, "Отключен" and the two
// manometers, whose labels follow the direction.
class TDirectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit TDirectionPanel(QWidget* parent);

    bool TowardsBegin() const;
    void SetTowardsBegin(bool towardsBegin);
    QCheckBox* OffBox() const { return m_off; }
    QLineEdit* Manometer(int index) const { return index == 1 ? m_manometer1 : m_manometer2; }
    QRadioButton* DirectionButton(bool towardsBegin) const
    {
        return towardsBegin ? m_towardsBegin : m_towardsEnd;
    }
    // "до" and "после" in the direction of the head, each control 4 pixels
    // after the one before it.
    void LayOutManometers();

protected:
    // The labels are measured in the font they are shown with.
    void showEvent(QShowEvent* event) override;

private:
    QRadioButton* m_towardsBegin = nullptr;
    QRadioButton* m_towardsEnd = nullptr;
    QCheckBox* m_off = nullptr;
    QWidget* m_row = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLineEdit* m_manometer1 = nullptr;
    QLineEdit* m_manometer2 = nullptr;
};
