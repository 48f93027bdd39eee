/*
 * Shows the program's message boxes on a QMessageBox subclass that widens itself to its longest
 * line, and supplies a fallback for windows handed no message service. Show maps the program's
 * icon and button sets onto the box and maps the clicked button back to an answer. GivenMessages
 * records each window that had to fall back, so the list can be checked later.
 */
#include "app/common/QtMessageService.h"

#include "app/common/ToolIcons.h"
#include "app/common/WindowFurniture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// The toolkit wraps every text wider than 500 pixels, mid-sentence; the
// program's messages break their lines where they mean to. The box takes
// the width of its longest line while that stays within three quarters of
// the screen; only longer lines wrap.
class TSizedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // This runs after the base class has laid the box out, so the label and layout it resizes
        // already exist.
        FitToText();
    }

private:
    void FitToText()
    {
        // The label name is the toolkit's own; without that label the box keeps its default
        // sizing.
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || !layout())
            return;
        const QFontMetrics fm(label->font());
        int widest = 0;
        for (const QString& line : label->text().split(u'\n'))
            widest = std::max(widest, fm.horizontalAdvance(line));
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        // A line wider than three quarters of the available screen width leaves the toolkit's
        // wrapping in place: on a 1920-wide screen, that is any line over 1440 pixels.
        if (!s || widest > s->availableGeometry().width() * 3 / 4)
            return;
        label->setWordWrap(false);
        label->setMinimumWidth(widest + 2);
        // The size limits are cleared before the layout is recomputed, so an earlier fixed size
        // does not hold the new measurement back.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout()->invalidate();
        layout()->activate();
        setFixedSize(layout()->totalMinimumSize().expandedTo(layout()->totalSizeHint()));
    }
};

} // namespace

IMessageService& ProgramMessages()
{
    static TQtMessageService service;
    return service;
}

namespace {
QStringList& GivenNone()
{
    static QStringList windows;
    return windows;
}
} // namespace

IMessageService& GivenMessages(IMessageService* given, const char* window)
{
    if (given)
        return *given;
    const QString name = QString::fromLatin1(window);
    // Each window name is warned about and recorded only once, in the order first seen.
    if (!GivenNone().contains(name)) {
        GivenNone() << name;
        qWarning("%s was given no message service: the program's boxes stand in", window);
    }
    return ProgramMessages();
}

QStringList WindowsGivenNoMessages()
{
    return GivenNone();
}

TMessageAnswer TQtMessageService::Show(const QString& caption, const QString& text, TMessageIcon icon,
                                       TMessageButtons buttons)
{
    TSizedMessageBox box(ModalParent(nullptr));
    box.setWindowTitle(caption);
    box.setWindowIcon(ProgramIcon());
    QString shown = text;
    // The box splits the text on "\n" alone when it sizes itself, so Windows line ends are turned
    // into plain ones first.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(shown);
    switch (icon) {
    case TMessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case TMessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case TMessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    switch (buttons) {
    case TMessageButtons::Ok:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    case TMessageButtons::YesNo:
        yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
        box.setEscapeButton(no);
        break;
    case TMessageButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    }
    // For the Yes/No sets the default button is Yes.
    box.setDefaultButton(ok ? ok : yes);
    box.exec();
    const auto* clicked = box.clickedButton();
    if (clicked == ok)
        return TMessageAnswer::Ok;
    if (clicked == yes)
        return TMessageAnswer::Yes;
    if (clicked == no)
        return TMessageAnswer::No;
    if (clicked == cancel)
        return TMessageAnswer::Cancel;
    // Reached when none of the listed buttons was clicked; the answer is then Ok for an OK box,
    // Cancel when there is a Cancel button, and otherwise No.
    return ok ? TMessageAnswer::Ok : (cancel ? TMessageAnswer::Cancel : TMessageAnswer::No);
}
