/*
 * Shows a small tool popup with three stacked choices tagged 0, 1 and 2. A click on any choice
 * stores its tag and ends the dialog with mrOk at once, so it needs no OK button. Esc or the close
 * box ends it with mrCancel. ExecuteSelectAllForm sizes the popup, puts its top-left at the screen
 * point, runs it modally and copies the tag out only on mrOk.
 */
#include "schema2d/dialogs/SelectAllUnit.h"

#include "app/common/WindowFurniture.h"
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/WideRadioButton.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Dynamic property name under which each choice carries its tag; AddChoice sets it and Tag reads
// it back.
const char* const TagProperty = "Tag";

} // namespace

TSelectAllForm::TSelectAllForm(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Выделить все..."));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    // The order of these calls fixes both the top-to-bottom order and the tag of each choice.
    m_branchesUzels = AddChoice(QStringLiteral("Ветви и узлы"), 0);
    m_branches = AddChoice(QStringLiteral("Ветви"), 1);
    m_uzels = AddChoice(QStringLiteral("Узлы"), 2);
    // The caption whole in a window manager's title bar.
    const int caption = CaptionRoomWidth(*this);
    // The fixed-size layout takes its width from the choices.
    const int width =
        std::max(150, caption) - layout->contentsMargins().left() - layout->contentsMargins().right();
    // Example: caption room 200 with margins 10 and 10 gives each choice a minimum of 180; a
    // caption under 150 still gives 150 - 20 = 130.
    for (QRadioButton* b : {m_branchesUzels, m_branches, m_uzels})
        b->setMinimumWidth(width);
}

QRadioButton* TSelectAllForm::AddChoice(const QString& text, int tag)
{
    auto* button = new TWideRadioButton(text, this);
    button->setProperty(TagProperty, tag);
    layout()->addWidget(button);
    // The button is captured so Tag reads that button's own property; done ends exec at the first
    // click.
    connect(button, &QRadioButton::clicked, this, [this, button] {
        m_choice = Tag(button);
        done(mrOk);
    });
    return button;
}

int TSelectAllForm::Tag(const QRadioButton* button)
{
    // A null button gives -1, the same value Choice holds before any click.
    return button ? button->property(TagProperty).toInt() : -1;
}

void TSelectAllForm::reject()
{
    done(mrCancel);
}

int ExecuteSelectAllForm(int& choice, const QPoint& screenPoint, QWidget* parent)
{
    TSelectAllForm form(parent);
    form.adjustSize();
    form.move(screenPoint);
    const int result = form.exec();
    // On Esc or close, choice is left as the caller had it.
    if (result == mrOk)
        choice = form.Choice();
    return result;
}
