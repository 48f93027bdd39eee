/*
 * Builds the read-only widgets of the properties windows and shows in each edit whether it holds a
 * value. SetField paints the base in the window or button colour and records which on the edit,
 * for FieldIsEmptyFace to read back; FitScrollExtent sizes list items to the widest line.
 */
#include "editors/properties/PropFields.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>

#include <algorithm>

QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

QCheckBox* PictureBox(QWidget* parent, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    // A picture, not a control: clicks and keys do not reach it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

void SetField(QLineEdit* edit, const QString& text, bool filled)
{
    edit->setText(text);
    // Shows the text from its start when it is wider than the edit.
    edit->setCursorPosition(0);
    QPalette palette = edit->palette();
    const QPalette standard = edit->style() ? QPalette() : palette;
    palette.setColor(QPalette::Base,
                     filled ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    edit->setPalette(palette);
    // Lets FieldIsEmptyFace read the state without comparing colours.
    edit->setProperty("emptyFace", !filled);
}

bool FieldIsEmptyFace(const QLineEdit* edit)
{
    return edit->property("emptyFace").toBool();
}

void FitScrollExtent(QListWidget* list)
{
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()) + 4);
    // The view's content is as wide as its items' hints.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSizeHint(QSize(widest, metrics.height() + 2));
}
