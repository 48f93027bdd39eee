/*
 * Holds the controls shared by the kind pages. A key filter limits what can be typed into a number
 * edit. TStepEdit is a spin box whose arrows rewrite its text by a fixed step within bounds.
 * TDirectionPanel offers the flow direction, an off switch and two manometer edits whose
 * "до"/"после" labels swap with the direction. Each manometer row is placed by hand and placed
 * again on every direction change and on every show.
 */
#include "editors/devices/pages/PageControls.h"

#include "app/common/QtInputService.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/operations/DeviceKindValues.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Pixel sizes for the hand-placed manometer row: each edit is 64 wide, and every control is
// followed by a 4-pixel gap.
constexpr int ManometerEditWidth = 64;
constexpr int ManometerGap = 4;

} // namespace

// ---- number edits --------------------------------------------------------------------------

namespace {

// Filters what is typed, not what is there: a loaded text that the filter
// would not let through stays editable.
class TNumberKeyFilter : public QObject {
public:
    TNumberKeyFilter(bool allowDecimal, int maxLength, QObject* parent)
        : QObject(parent), m_decimal(allowDecimal), m_maxLength(maxLength)
    {
    }

protected:
    // Only printable key presses are judged, so Backspace, arrows and shortcuts always pass.
    // FilterNumberKey returns null to reject a character, or else the character to insert.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.isEmpty() || !text[0].isPrint())
            return false;
        const QChar c = FilterNumberKey(text[0], m_decimal);
        if (c.isNull())
            return true;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // For a spin box such as TStepEdit the filter sits on the box, and the text lives in its
        // child line edit.
        if (!edit)
            edit = watched->findChild<QLineEdit*>();
        if (!edit)
            return false;
        // The selection is subtracted because typing replaces it. For example, with a limit of 5
        // and "12345" holding "45" selected, 5 - 2 = 3 < 5, so the key goes through.
        if (m_maxLength > 0 && edit->text().size() - edit->selectedText().size() >= m_maxLength)
            return true;
        // An unchanged character takes the normal key path; a mapped one is inserted here and the
        // original key is swallowed.
        if (c == text[0])
            return false;
        edit->insert(QString(c));
        return true;
    }

private:
    bool m_decimal;
    int m_maxLength;
};

} // namespace

void FilterNumberEdit(QWidget* edit, bool allowDecimal, int maxLength)
{
    // The filter is parented to the edit, so it is destroyed along with it.
    edit->installEventFilter(new TNumberKeyFilter(allowDecimal, maxLength, edit));
}

TStepEdit::TStepEdit(double step, double lo, double hi, QWidget* parent)
    : QAbstractSpinBox(parent), m_step(step), m_lo(lo), m_hi(hi)
{
    // The text is read when the dialog applies, never corrected on the way.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // Text changes are reported on every key, not only when editing finishes.
    setKeyboardTracking(true);
}

QString TStepEdit::Text() const
{
    return lineEdit()->text();
}

void TStepEdit::SetText(const QString& text)
{
    lineEdit()->setText(text);
}

void TStepEdit::stepBy(int steps)
{
    // Asks StepEditValue for the text moved by steps × m_step and kept within m_lo..m_hi. For
    // example, one step down with a step of 10 asks for -10. With no result the edit beeps and
    // keeps its text.
    const std::optional<QString> next = StepEditValue(Text(), steps * m_step, m_lo, m_hi, NumberDecimalSign());
    if (!next) {
        Beep();
        return;
    }
    lineEdit()->setText(*next);
    // The new text is left unselected, with the cursor at its end.
    lineEdit()->deselect();
    lineEdit()->setCursorPosition(next->size());
}

// ---- direction and manometers ---------------------------------------------------------------

TDirectionPanel::TDirectionPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* direction = new QHBoxLayout;
    direction->addWidget(new QLabel(QStringLiteral("Направление напора:"), this));
    m_towardsBegin = new QRadioButton(QStringLiteral("к начальному узлу &<<"), this);
    m_towardsBegin->setObjectName(QStringLiteral("TowardsBeginButton"));
    m_towardsEnd = new QRadioButton(QStringLiteral(">&> к конечному узлу"), this);
    m_towardsEnd->setObjectName(QStringLiteral("TowardsEndButton"));
    // A new panel points towards the end node.
    m_towardsEnd->setChecked(true);
    direction->addWidget(m_towardsBegin);
    direction->addWidget(m_towardsEnd);
    direction->addStretch();
    m_off = new QCheckBox(QStringLiteral("Отключен"), this);
    m_off->setObjectName(QStringLiteral("OffBox"));
    direction->addWidget(m_off);
    layout->addLayout(direction);

    // Placed by hand: the labels change their texts with the direction.
    m_row = new QWidget(this);
    m_caption = new QLabel(QStringLiteral("Показания манометров, м:"), m_row);
    m_caption->setObjectName(QStringLiteral("ManometersLabel"));
    m_label1 = new QLabel(m_row);
    m_label1->setObjectName(QStringLiteral("Manometer1Label"));
    m_label2 = new QLabel(m_row);
    m_label2->setObjectName(QStringLiteral("Manometer2Label"));
    m_manometer1 = new QLineEdit(m_row);
    m_manometer1->setObjectName(QStringLiteral("Manometer1Edit"));
    m_manometer2 = new QLineEdit(m_row);
    m_manometer2->setObjectName(QStringLiteral("Manometer2Edit"));
    m_label1->setBuddy(m_manometer1);
    m_label2->setBuddy(m_manometer2);
    // The row's children are placed with setGeometry, not by a layout, so the row's height is
    // fixed to one edit's height.
    m_row->setFixedHeight(m_manometer1->sizeHint().height());
    layout->addWidget(m_row);
    // The two radio buttons are exclusive, so every direction change toggles m_towardsEnd and this
    // one connection catches it.
    connect(m_towardsEnd, &QRadioButton::toggled, this, [this] { LayOutManometers(); });
    LayOutManometers();
}

bool TDirectionPanel::TowardsBegin() const
{
    return m_towardsBegin->isChecked();
}

void TDirectionPanel::SetTowardsBegin(bool towardsBegin)
{
    (towardsBegin ? m_towardsBegin : m_towardsEnd)->setChecked(true);
    // Placed again directly, since setChecked on an already checked button emits no toggled.
    LayOutManometers();
}

void TDirectionPanel::LayOutManometers()
{
    const bool towardsEnd = m_towardsEnd->isChecked();
    // Towards the end the first edit is "до" and the second "после"; towards the beginning they
    // swap. The label widths change, so the row is placed again.
    m_label1->setText(towardsEnd ? QStringLiteral("до") : QStringLiteral("после"));
    m_label2->setText(towardsEnd ? QStringLiteral("после") : QStringLiteral("до"));
    const int h = m_row->height();
    int x = 0;
    for (QWidget* w : {static_cast<QWidget*>(m_caption), static_cast<QWidget*>(m_label1),
                       static_cast<QWidget*>(m_manometer1), static_cast<QWidget*>(m_label2),
                       static_cast<QWidget*>(m_manometer2)}) {
        const bool edit = w == m_manometer1 || w == m_manometer2;
        // Edits take their fixed width and labels their size hint. x sums each width plus its gap,
        // and the row's minimum width becomes that total, so the row is never squeezed.
        const int width = edit ? ManometerEditWidth : w->sizeHint().width();
        w->setGeometry(x, 0, width, h);
        x += width + ManometerGap;
    }
    m_row->setMinimumWidth(x);
}

void TDirectionPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placed again on each show so the positions follow the labels' current size hints.
    LayOutManometers();
}
