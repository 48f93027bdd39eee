#include "app/common/QtMessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

IMessageService& ProgramMessages()
{
    static TQtMessageService service;
    return service;
}

TMessageAnswer TQtMessageService::Show(const QString& caption, const QString& text, TMessageIcon icon,
                                       TMessageButtons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    QString shown = text;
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
    return ok ? TMessageAnswer::Ok : (cancel ? TMessageAnswer::Cancel : TMessageAnswer::No);
}
