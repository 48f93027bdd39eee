#include "printing/PrintDialogs.h"

#include "printing/NewPrinters.h"
#include "printing/PrintPreview.h"

#include <algorithm>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

QComboBox* PrinterBox(TPrinter& printer, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems(printer.Printers());
    box->setCurrentIndex(std::max(0, printer.PrinterIndex()));
    box->setMinimumContentsLength(28);
    return box;
}

QDialogButtonBox* Buttons(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace

bool TQtPrintDialogs::ExecutePrint(TPrinter& printer, int pageCount, TPrintRequest& request)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    auto* form = new QFormLayout(&dialog);
    QComboBox* printers = PrinterBox(printer, &dialog);
    form->addRow(QStringLiteral("Принтер:"), printers);
    auto* all = new QRadioButton(QStringLiteral("Все страницы"), &dialog);
    auto* range = new QRadioButton(QStringLiteral("Страницы с"), &dialog);
    auto* current = new QRadioButton(QStringLiteral("Текущая страница"), &dialog);
    all->setChecked(true);
    auto* from = new QSpinBox(&dialog);
    auto* to = new QSpinBox(&dialog);
    for (QSpinBox* s : {from, to})
        s->setRange(1, std::max(1, pageCount));
    from->setValue(request.First + 1);
    to->setValue(std::max(1, request.Last + 1));
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(range);
    rangeRow->addWidget(from);
    rangeRow->addWidget(new QLabel(QStringLiteral("по"), &dialog));
    rangeRow->addWidget(to);
    form->addRow(all);
    form->addRow(rangeRow);
    form->addRow(current);
    auto* copies = new QSpinBox(&dialog);
    copies->setRange(1, 999);
    copies->setValue(std::max(1, request.Copies));
    form->addRow(QStringLiteral("Число копий:"), copies);
    form->addRow(Buttons(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printer.SetPrinterIndex(printers->currentIndex());
    request.Copies = copies->value();
    request.CurrentPage = current->isChecked();
    if (range->isChecked()) {
        request.First = from->value() - 1;
        request.Last = to->value() - 1;
    } else {
        request.First = 0;
        request.Last = pageCount - 1;
    }
    return true;
}

bool TQtPrintDialogs::ExecuteSetup(TPrinter& printer)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Настройка принтера"));
    auto* form = new QFormLayout(&dialog);
    QComboBox* printers = PrinterBox(printer, &dialog);
    form->addRow(QStringLiteral("Принтер:"), printers);
    form->addRow(Buttons(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printer.SetPrinterIndex(printers->currentIndex());
    return true;
}

bool PrintWithDialog(TPrintPreview& preview, IPrintDialogs& dialogs)
{
    TPrinter& printer = preview.PrintOn ? *preview.PrintOn : Printer();
    if (printer.Printers().isEmpty())
        throw EPrintError(NoPrinterText());
    if (!preview.Prepare())
        return false;
    TPrintRequest request{0, preview.PageCount() - 1, 1};
    if (!dialogs.ExecutePrint(printer, preview.PageCount(), request))
        return false;
    if (request.CurrentPage)
        request.First = request.Last = std::clamp(preview.PageIndex(), 0, preview.PageCount() - 1);
    preview.Print(request.Copies, request.First, request.Last);
    return true;
}
