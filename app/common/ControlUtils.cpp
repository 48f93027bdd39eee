/*
 * Helpers on Qt controls. They size a combo's drop-down list, draw a colour swatch into a button
 * icon, enable a group box's controls together and filter number-edit keys through
 * FilterNumberKey.
 */
#include "app/common/ControlUtils.h"

#include "model/base/NumberText.h"
#include "model/canvas/Canvas2D.h"
#include "model/canvas/PainterCanvas.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QWidget>

#include <algorithm>

int SetComboDropWidth(QComboBox* Combo, int Extra)
{
    if (!Combo)
        return 0;
    const QFontMetrics metrics(Combo->font());
    int widest = 0;
    for (int i = 0; i < Combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(Combo->itemText(i)));
    QStyle* style = Combo->style();
    // Example: a widest item of 120, a frame width of 1 and Extra 0 give 126. The scroll bar
    // extent is added when the combo holds more items than maxVisibleItems.
    int width = widest + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Combo) + Extra + 5;
    if (Combo->count() > Combo->maxVisibleItems())
        width += style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Combo);
    Combo->view()->setMinimumWidth(width);
    return width;
}

void PaintColorButtonGlyph(QAbstractButton* Button, int Margin, TColor Color)
{
    if (!Button || Button->width() <= 0 || Button->height() <= 0)
        return;
    QImage image(Button->width(), Button->height(), QImage::Format_RGB32);
    {
        // The canvas is destroyed at the end of this block, before the image becomes the icon.
        TImageCanvas canvas(image);
        PaintColorGlyph(canvas, image.width(), image.height(), Margin, Color);
    }
    Button->setIcon(QPixmap::fromImage(image));
    Button->setIconSize(image.size());
}

void EnableGroupControls(QGroupBox* Box, bool Enabled, QWidget* Except1, bool ClearEdits, QWidget* Except2)
{
    if (!Box)
        return;
    Box->setEnabled(Enabled);
    // The box's own controls; what they hold follows them.
    for (QWidget* w : Box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == Except1 || w == Except2)
            continue;
        w->setEnabled(Enabled);
        if (ClearEdits && !Enabled)
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->clear();
    }
}

bool IsAltDown()
{
    return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
}

QFont ClassicInterfaceFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    return f;
}

bool FilterNumberKeyPress(QLineEdit* Edit, const QKeyEvent* Event, bool AllowDecimal, const QString& Extra)
{
    const QString text = Event->text();
    // Only one printable character without Ctrl or Alt is filtered; anything else returns false
    // and goes on.
    if (text.size() != 1 || !text[0].isPrint() || (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = FilterNumberKey(text[0], AllowDecimal, Extra);
    // A null result refuses the key, which is then swallowed.
    if (c.isNull())
        return true;
    // An unchanged character is typed normally, while a replaced one is inserted at the cursor
    // here.
    if (c == text[0] || !Edit)
        return false;
    Edit->insert(QString(c));
    return true;
}
