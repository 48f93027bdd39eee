/*
 * Shows a modal dialog with three radio choices in a group box, and OK and Cancel buttons placed
 * by hand under the layout. The constructor builds the controls with default texts. Setup then
 * sets the caption, group title and texts, clears the mark and shows or hides Cancel, so it must
 * run before exec. OK is enabled only while a choice is marked, and the button group's idToggled
 * signal keeps this current. PlaceButtons runs again on every show and resize, and showEvent also
 * centres the dialog on its screen.
 */
#include "schema2d/dialogs/SelectUnit.h"

#include "app/common/Help.h"
#include "app/common/WindowFurniture.h"
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/WideRadioButton.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Horizontal gap in pixels between OK and Cancel when both are shown.
constexpr int ButtonGap = 8;

} // namespace

TFormSelect::TFormSelect(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Обновление схемы"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetHelpContext(this, HelpContext);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_group = new QGroupBox(QStringLiteral(" Обновить... "), this);
    m_group->setMinimumWidth(240);
    auto* gl = new QVBoxLayout(m_group);
    m_buttons = new QButtonGroup(this);
    // Default texts only; Setup replaces all three.
    static const char* const design[3] = {"Всю схему", "Только порядок ветвей", "Номера и результаты"};
    for (int i = 0; i < 3; ++i) {
        m_items[i] = new TWideRadioButton(QString::fromUtf8(design[i]), m_group);
        // Using the index as the id lets checkedId return the choice index directly, or -1 when
        // nothing is marked.
        m_buttons->addButton(m_items[i], i);
        gl->addWidget(m_items[i]);
    }
    layout->addWidget(m_group);

    m_ok = new QPushButton(QStringLiteral("&ОК"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"), this);
    // At least 80 pixels wide at the size hint's height; the sizes are fixed now, so the spacing
    // below can reserve room for them.
    for (QPushButton* b : {m_ok, m_cancel})
        b->setFixedSize(b->sizeHint().expandedTo(QSize(80, 0)));
    // The buttons sit below the layout, placed by hand so OK can be centred.
    layout->addSpacing(m_ok->height() + 4);

    connect(m_ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Any toggle, including the uncheck done in SetItemIndex, re-evaluates whether OK is enabled.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this] { UpdateOk(); });
    UpdateOk();
}

void TFormSelect::Setup(const QString& caption, const QString& groupCaption, bool showCancel,
                        const QString& text0, const QString& text1, const QString& text2)
{
    setWindowTitle(caption);
    // The caption whole in a window manager's title bar.
    const QMargins margins = layout()->contentsMargins();
    // Example: caption room 300 with margins 11 and 11 gives a group minimum of 278; a short
    // caption keeps the floor of 240.
    m_group->setMinimumWidth(std::max(240, CaptionRoomWidth(*this) - margins.left() - margins.right()));
    m_group->setTitle(groupCaption);
    const QString texts[3] = {text0, text1, text2};
    for (int i = 0; i < 3; ++i)
        m_items[i]->setText(texts[i]);
    // Whether Cancel is hidden decides which branch PlaceButtons takes.
    m_cancel->setVisible(showCancel);
    // The dialog opens with no choice marked, so OK starts disabled.
    SetItemIndex(-1);
    PlaceButtons();
}

int TFormSelect::ItemIndex() const
{
    return m_buttons->checkedId();
}

void TFormSelect::SetItemIndex(int index)
{
    // Any index outside 0..2, such as -1, clears the mark instead.
    if (index >= 0 && index < 3) {
        m_items[index]->setChecked(true);
    } else if (QAbstractButton* b = m_buttons->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // dropped for the uncheck and then restored.
        m_buttons->setExclusive(false);
        b->setChecked(false);
        m_buttons->setExclusive(true);
    }
    UpdateOk();
}

void TFormSelect::UpdateOk()
{
    m_ok->setEnabled(ItemIndex() >= 0);
}

void TFormSelect::PlaceButtons()
{
    // The buttons go into the spacing reserved at the bottom of the layout, just above the bottom
    // margin.
    const int y = height() - m_ok->height() - layout()->contentsMargins().bottom();
    if (m_cancel->isHidden()) {
        m_ok->move((width() - m_ok->width()) / 2, y);
        return;
    }
    // Example: OK 80, gap 8 and Cancel 80 give 168; in a width of 300 OK sits at 66 and Cancel at
    // 154.
    const int both = m_ok->width() + ButtonGap + m_cancel->width();
    const int left = (width() - both) / 2;
    m_ok->move(left, y);
    m_cancel->move(left + m_ok->width() + ButtonGap, y);
}

void TFormSelect::reject()
{
    done(mrCancel);
}

void TFormSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The final size is known at show, so the buttons are placed again.
    PlaceButtons();
    // The frame is centred on the whole screen geometry, taskbars included.
    if (QScreen* s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->geometry().center());
        move(r.topLeft());
    }
}

void TFormSelect::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceButtons();
}

int ExecuteSelectForm(int& index, const QString& caption, const QString& groupCaption, bool showCancel,
                      const QString& text0, const QString& text1, const QString& text2, QWidget* parent)
{
    TFormSelect form(parent);
    form.Setup(caption, groupCaption, showCancel, text0, text1, text2);
    const int result = form.exec();
    // The index is copied whatever the result, so after Cancel it still reports the last mark.
    index = form.ItemIndex();
    return result;
}
