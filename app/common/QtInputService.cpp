/*
 * Supplies the program's input box, a modal dialog built anew on each call, and a beep that tests
 * can redirect through a hook held in a function-local static.
 */
#include "app/common/QtInputService.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
std::function<void()>& BeepHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

IInputService& ProgramInputs()
{
    static TQtInputService service;
    return service;
}

bool TQtInputService::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    // The dialog is parented to the active window, or to none when no window is active.
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setObjectName(QStringLiteral("InputQueryForm"));
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(prompt, &box);
    auto* edit = new QLineEdit(value, &box);
    edit->setMinimumWidth(240);
    edit->selectAll();
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(&box);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // On cancel, Escape or closing the window, value keeps whatever the caller passed in.
    if (box.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

void SetBeepHook(std::function<void()> hook)
{
    BeepHook() = std::move(hook);
}

void Beep()
{
    // An installed hook replaces the desktop beep entirely; the desktop beep is not sounded as
    // well.
    if (BeepHook())
        BeepHook()();
    else
        QApplication::beep();
}
