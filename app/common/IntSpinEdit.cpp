/*
 * A spin box over free text: the line edit holds the number as typed, TryValue and Value parse it
 * on demand, and stepping parses the text, adds to it and writes the result back.
 */
#include "app/common/IntSpinEdit.h"

#include "model/base/Utils.h"

#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <limits>

TIntSpinEdit::TIntSpinEdit(QWidget* parent, int increment)
    : QAbstractSpinBox(parent), m_increment(increment)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    SetValue(0);
}

void TIntSpinEdit::SetValue(int value)
{
    lineEdit()->setText(QString::number(value));
}

bool TIntSpinEdit::TryValue(int& value) const
{
    bool ok = false;
    // Surrounding spaces are ignored; toInt fails on a text beyond the int range, which leaves
    // value untouched.
    const int v = text().trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

int TIntSpinEdit::Value() const
{
    int v = 0;
    if (!TryValue(v))
        RaiseInvalidNumber();
    return v;
}

void TIntSpinEdit::stepBy(int steps)
{
    int v = 0;
    // An unreadable text is stepped from zero.
    if (!TryValue(v))
        v = 0;
    // Worked in 64 bits and then clamped: 2147483600 plus one step of 50 gives 2147483647.
    const std::int64_t next = std::int64_t(v) + std::int64_t(steps) * m_increment;
    SetValue(int(std::clamp<std::int64_t>(next, std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max())));
    lineEdit()->selectAll();
}

QValidator::State TIntSpinEdit::validate(QString& input, int&) const
{
    for (QChar c : input)
        if ((c < u'0' || c > u'9') && c != u'-')
            return QValidator::Invalid;
    return QValidator::Acceptable;
}
