#pragma once
// A whole-number spin edit without limits: the arrows and the keys step by
// a fixed increment, typing takes only digits and "-", and the text is read
// only when a dialog applies it, so a text that is not a number is reported
// instead of being quietly replaced.
#include <QAbstractSpinBox>

class TIntSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TIntSpinEdit(QWidget* parent = nullptr, int increment = 50);

    void SetValue(int value);
    // False when the text is not a whole number in range.
    bool TryValue(int& value) const;
    // Throws EConvertError "Неверно указано число".
    int Value() const;

    int Increment() const { return m_increment; }
    // The text as typed.
    QLineEdit* Edit() const { return lineEdit(); }

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString&) const override {}
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    int m_increment;
};
