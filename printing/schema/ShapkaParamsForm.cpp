/*
 * A small frameless window that moves the title block in the layout: up or down by 0.5 cm, back to
 * offset 0, or to a typed position in cm. Each change goes to the layout first, then the optional
 * moved callback lets the owner redraw. The edit is rewritten from the layout's StampTop while
 * m_writing is set, so its own textChanged is ignored. ShowShapkaParams places the window at a
 * screen point and runs it modally; the X button accepts.
 */
#include "printing/schema/ShapkaParamsForm.h"

#include "app/common/ControlUtils.h"
#include "app/common/Help.h"
#include "app/common/HelpPlaces.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/printing/SchemaPrintLayout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

namespace {

// Square 21-pixel auto-raised buttons, the same height as the position edit.
QToolButton* FlatButton(const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(21, 21);
    return b;
}

} // namespace

TShapkaParamsForm::TShapkaParamsForm(TSchemaPrintLayout& layout, std::function<void()> moved, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_layout(layout), m_moved(std::move(moved))
{
    SetHelpContext(this, HelpContexts::TitleBlockPlace);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    m_up = FlatButton(QStringLiteral("▲"), QStringLiteral("Вверх"), frame);
    m_down = FlatButton(QStringLiteral("▼"), QStringLiteral("Вниз"), frame);
    m_reset = FlatButton(QStringLiteral("↺"), QStringLiteral("Восстановить"), frame);
    m_edit = new QLineEdit(frame);
    m_edit->setToolTip(QStringLiteral("Позиция, см"));
    m_edit->setFixedHeight(21);
    m_edit->setTextMargins(0, 0, 0, 0);
    m_close = FlatButton(QStringLiteral("X"), QStringLiteral("Закрыть"), frame);
    // The order here is the left-to-right order in the row.
    for (QWidget* w : std::initializer_list<QWidget*>{m_up, m_down, m_reset, m_edit, m_close})
        row->addWidget(w);
    connect(m_up, &QToolButton::clicked, this, [this] { MoveStamp(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { MoveStamp(false); });
    connect(m_reset, &QToolButton::clicked, this, [this] { ResetStampOffset(); });
    connect(m_close, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { EditChanged(); });
    // Routes the edit's key presses through eventFilter, so only number keys reach it.
    m_edit->installEventFilter(this);
    // The client area of the window the block was moved with.
    setFixedSize(ClientSize);
    // The edit shows the current top on opening; m_writing keeps this from reaching the layout.
    RefreshStampPositionEdit();
}

bool TShapkaParamsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Digits and the decimal sign ("," and "." both go in as the locale's).
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        FilterNumberKeyPress(m_edit, static_cast<QKeyEvent*>(event), true, QString()))
        return true;
    // Other keys and other objects get the default handling.
    return QDialog::eventFilter(watched, event);
}

void TShapkaParamsForm::SetOffset(double offset)
{
    // A refused offset leaves the block where it was; the edit shows it.
    m_layout.SetStampOffset(offset);
    // The callback runs even when the layout refused the offset.
    if (m_moved)
        m_moved();
}

void TShapkaParamsForm::MoveStamp(bool up)
{
    // An offset of 1.0 becomes 1.5 going up and 0.5 going down; the edit then shows the resulting
    // StampTop, not the offset.
    SetOffset(m_layout.StampOffset + (up ? 0.5 : -0.5));
    RefreshStampPositionEdit();
}

void TShapkaParamsForm::ResetStampOffset()
{
    SetOffset(0);
    RefreshStampPositionEdit();
}

void TShapkaParamsForm::RefreshStampPositionEdit()
{
    // Suppresses EditChanged so writing the value back does not set it again.
    m_writing = true;
    m_edit->setText(FormatNumber(double(m_layout.StampTop), 1));
    m_writing = false;
}

void TShapkaParamsForm::EditChanged()
{
    if (m_writing)
        return;
    double v = 0;
    try {
        // Text that does not parse, such as an empty edit, leaves the layout unchanged and the
        // text as typed.
        v = ReadNumber(m_edit->text().trimmed());
    } catch (const EConvertError&) {
        return;
    }
    TSchemaPrintLayout& l = m_layout;
    const bool taken = l.SetStampTop(v);
    if (m_moved)
        m_moved();
    // What was typed stays; a refused position, or one above the content's
    // top, shows where the block stands.
    if (!taken || std::fabs(l.StampTop - v) > 1e-3)
        RefreshStampPositionEdit();
}

int ShowShapkaParams(TSchemaPrintLayout& layout, std::function<void()> moved, QWidget* parent,
                     const QPoint& screenPoint)
{
    TShapkaParamsForm form(layout, std::move(moved), parent);
    form.adjustSize();
    form.move(screenPoint);
    // Blocks until the window closes: Accepted from the X button, Rejected on Escape.
    return form.exec();
}
