/*
 * Implements the Qt print dialogs and the print-with-dialog flow. Each dialog is a modal QDialog
 * built on the stack and filled from the TPrinter it is given. It writes its choices back into
 * that printer, and for printing into a TPrintRequest, only when accepted, so a cancelled dialog
 * leaves the printer as it was. PrintWithDialog prepares the preview, passes its page count to
 * ExecutePrint, then turns the answer into a page range and copy count for TPrintPreview::Print.
 */
#include "printing/PrintDialogs.h"

#include "printing/NewPrinters.h"
#include "printing/PrintPreview.h"

#include <algorithm>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Lists the printer's printers and selects its current one; a negative PrinterIndex selects the
// first entry instead.
QComboBox* PrinterBox(TPrinter& printer, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems(printer.Printers());
    box->setCurrentIndex(std::max(0, printer.PrinterIndex()));
    box->setMinimumContentsLength(28);
    return box;
}

// Buttons of our own text: the toolkit's standard ones bring the theme's
// tick and cross, which no other dialog of the program shows.
QDialogButtonBox* Buttons(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// First and Last arrive as zero-based indexes and the spin boxes show them one-based. With "all
// pages" or "current page" the range written back is the whole document; CurrentPage is left for
// the caller to turn into a single page.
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
    // One-based display: a request of First 0 and Last 4 shows "1 по 5"; Last is -1 for an empty
    // document, and the box then shows 1.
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
    // Back to zero-based: pages 2 to 4 give First 1 and Last 3.
    if (range->isChecked()) {
        request.First = from->value() - 1;
        request.Last = to->value() - 1;
    } else {
        request.First = 0;
        request.Last = pageCount - 1;
    }
    return true;
}

namespace {

// The size's name and its millimetres turned into centimetres with up to four significant digits
// in the default locale, e.g. A4 gives 21 x 29.7, with that locale's decimal sign.
QString PaperSizeText(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    const QLocale locale;
    return QStringLiteral("%1 (%2 x %3 см)")
        .arg(size.name(), locale.toString(mm.width() / 10, 'g', 4), locale.toString(mm.height() / 10, 'g', 4));
}

// Reads the sizes by switching the printer object to the given index and back, so the printer
// keeps its former index and the dialog can browse printers without changing the choice before OK.
QList<QPageSize> OfferedPaperSizes(TPrinter& printer, int index)
{
    const int kept = printer.PrinterIndex();
    printer.SetPrinterIndex(index);
    QList<QPageSize> sizes = printer.PaperSizes();
    printer.SetPrinterIndex(kept);
    // A printer that tells nothing still takes the common paper.
    if (sizes.isEmpty())
        sizes << QPageSize(QPageSize::A4);
    return sizes;
}

// The setup's caption and its printer group, which every setup opens with.
QComboBox* SetupHead(QDialog& dialog, TPrinter& printer, QVBoxLayout*& root)
{
    dialog.setWindowTitle(QStringLiteral("Настройка печати"));
    root = new QVBoxLayout(&dialog);
    auto* printerGroup = new QGroupBox(QStringLiteral("Принтер"), &dialog);
    auto* printerForm = new QFormLayout(printerGroup);
    QComboBox* printers = PrinterBox(printer, printerGroup);
    printerForm->addRow(QStringLiteral("&Имя:"), printers);
    root->addWidget(printerGroup);
    return printers;
}

} // namespace

bool TQtPrintDialogs::ExecuteSetup(TPrinter& printer)
{
    QDialog dialog(m_parent);
    QVBoxLayout* root = nullptr;
    QComboBox* printers = SetupHead(dialog, printer, root);

    auto* row = new QHBoxLayout;
    auto* paperGroup = new QGroupBox(QStringLiteral("Бумага"), &dialog);
    auto* paperForm = new QFormLayout(paperGroup);
    auto* papers = new QComboBox(paperGroup);
    papers->setObjectName(QStringLiteral("PaperSize"));
    papers->setMinimumContentsLength(22);
    paperForm->addRow(QStringLiteral("&Размер:"), papers);
    row->addWidget(paperGroup, 1);
    auto* orientationGroup = new QGroupBox(QStringLiteral("Ориентация"), &dialog);
    auto* orientationLayout = new QVBoxLayout(orientationGroup);
    auto* portrait = new QRadioButton(QStringLiteral("&Книжная"), orientationGroup);
    auto* landscape = new QRadioButton(QStringLiteral("&Альбомная"), orientationGroup);
    (printer.PaperOrientation == poLandscape ? landscape : portrait)->setChecked(true);
    orientationLayout->addWidget(portrait);
    orientationLayout->addWidget(landscape);
    row->addWidget(orientationGroup);
    root->addLayout(row);
    root->addWidget(Buttons(dialog));

    QList<QPageSize> offered;
    // Refills the paper list for the printer now shown, selecting the offered size equivalent to
    // wanted, else A4, else the first entry. offered stays beside the combo so a combo index maps
    // back to a QPageSize.
    const auto fillPapers = [&](const QPageSize wanted) {
        offered = OfferedPaperSizes(printer, printers->currentIndex());
        papers->clear();
        int chosen = -1, a4 = -1;
        for (int i = 0; i < offered.size(); ++i) {
            papers->addItem(PaperSizeText(offered[i]));
            if (offered[i].isEquivalentTo(wanted))
                chosen = i;
            if (offered[i].id() == QPageSize::A4)
                a4 = i;
        }
        // E.g. offered Letter, A4 and A3 with wanted A5: chosen stays -1, a4 is 1, and A4 is
        // selected; with no A4 either, index 0.
        papers->setCurrentIndex(chosen >= 0 ? chosen : std::max(a4, 0));
    };
    fillPapers(printer.Paper);
    // On a change of printer the paper picked so far is wanted in the new list; with nothing valid
    // selected, the printer's stored paper is wanted. offered must be read before fillPapers
    // replaces it.
    QObject::connect(printers, &QComboBox::currentIndexChanged, &dialog, [&] {
        const int at = papers->currentIndex();
        fillPapers(at >= 0 && at < offered.size() ? offered[at] : printer.Paper);
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printer.SetPrinterIndex(printers->currentIndex());
    // Checked against offered because the combo may be empty or unselected; the stored paper then
    // stays.
    if (papers->currentIndex() >= 0 && papers->currentIndex() < offered.size())
        printer.Paper = offered[papers->currentIndex()];
    printer.PaperOrientation = landscape->isChecked() ? poLandscape : poPortrait;
    return true;
}

// Only the printer group and the buttons; only the printer index is written back.
bool TQtPrintDialogs::ExecutePrinterChoice(TPrinter& printer)
{
    QDialog dialog(m_parent);
    QVBoxLayout* root = nullptr;
    QComboBox* printers = SetupHead(dialog, printer, root);
    root->addWidget(Buttons(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printer.SetPrinterIndex(printers->currentIndex());
    return true;
}

// Fails with EPrintError before anything is drawn when no printer exists at all; returns false
// when preparing yields no pages or the dialog is cancelled.
bool PrintWithDialog(TPrintPreview& preview, IPrintDialogs& dialogs)
{
    TPrinter& printer = preview.PrintOn ? *preview.PrintOn : Printer();
    if (printer.Printers().isEmpty())
        throw EPrintError(NoPrinterText());
    if (!preview.Prepare())
        return false;
    // The request starts as the whole document with one copy: for 5 pages, First 0 and Last 4.
    TPrintRequest request{0, preview.PageCount() - 1, 1};
    if (!dialogs.ExecutePrint(printer, preview.PageCount(), request))
        return false;
    // The shown page is clamped into the document, so a page index of -1 prints page 0.
    if (request.CurrentPage)
        request.First = request.Last = std::clamp(preview.PageIndex(), 0, preview.PageCount() - 1);
    preview.Print(request.Copies, request.First, request.Last);
    return true;
}
