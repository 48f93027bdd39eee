/*
 * Implements the dialog that chooses what the tables report prints: rows of the node and branch
 * tables, the results table and its extras, copies, page numbers and a title page. Choices live in
 * a function-local static for the rest of the run: the destructor stores them and the next
 * constructor restores them, except on the first opening, which keeps the constructor's defaults.
 * Preview and Print build a TTablesReport from the controls and the document in CollectRows and
 * pass it to ShowTablesReport, which draws it through RunReportForm. Printing and printer choice
 * first check that a printer exists.
 */
#include "printing/PrintTablesForm.h"

#include "app/common/QtMessageService.h"

#include "app/common/Help.h"
#include "app/ports/DocumentWindow.h"
#include "model/base/MessageService.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/printing/TablesReport.h"
#include "model/results/HydroUnit.h"
#include "model/results/ResultLists.h"
#include "printing/NewPrinters.h"
#include "printing/PrevForm.h"
#include "printing/PrintDevicesForm.h"
#include "printing/PrintDialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// What a later opening in the same run shows again.
struct TRememberedChoices {
    // Cleared by the first constructor; while it is set the fields below are not applied.
    bool FirstOpening = true;
    int Uzels = rrSelected;
    int Branches = rrSelected;
    int Results = rrResultsAll;
    bool Cranes = false;
    bool Lowers = false;
    bool Messages = false;
    bool TitlePage = false;
};

TRememberedChoices& Remembered()
{
    // One instance for the whole run, so the choices outlive each dialog; ForgetChoices resets it
    // to the first-opening defaults.
    static TRememberedChoices choices;
    return choices;
}

// Button ids are the item positions, so checkedId gives the chosen item's position, or -1 when
// none is checked. CollectRows converts these ids straight to TReportRows and the results choice,
// so the caption order decides what each button stands for.
QButtonGroup* RadioGroup(QWidget* parent, QVBoxLayout* layout, const QStringList& items)
{
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], parent);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return group;
}

QGroupBox* RadioBox(QWidget* parent, const QString& caption, const QStringList& items, QButtonGroup*& group)
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    group = RadioGroup(box, layout, items);
    return box;
}

// An id with no button, such as -1 stored when nothing was checked, changes nothing.
void Check(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

// Keeps only the items that are TCrane, in list order; a missing list adds nothing.
void AddCranes(const TInfoDeviceList* list, std::vector<const TCrane*>& dest)
{
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i)
        if (const auto* crane = dynamic_cast<const TCrane*>(list->GetItem(i)))
            dest.push_back(crane);
}

} // namespace

void TPrintTablesForm::ForgetChoices()
{
    Remembered() = TRememberedChoices();
}

TPrintTablesForm::TPrintTablesForm(IDocumentWindow& document, TPrintTablesServices services, QWidget* parent)
    : QDialog(parent), m_document(document), m_services(std::move(services))
{
    // Messages is replaced by GivenMessages's result, and the later calls dereference it without a
    // null check.
    m_services.Messages = &GivenMessages(m_services.Messages, "PrintTablesForm");
    setObjectName(QStringLiteral("PrintTablesForm"));
    setWindowTitle(QStringLiteral("Печать"));
    SetHelpContext(this, HelpContext);
    const QStringList rows{QStringLiteral("Полностью"), QStringLiteral("Выделенные строки"),
                           QStringLiteral("Не печатать")};
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* tables = new QHBoxLayout;
    tables->addWidget(RadioBox(this, QStringLiteral(" Таблица узлов  "), rows, m_uzels));
    tables->addWidget(RadioBox(this, QStringLiteral(" Таблица выработок "), rows, m_branches));
    left->addLayout(tables);

    m_resultsGroup = new QGroupBox(QStringLiteral("Таблица результатов расчета "), this);
    auto* rl = new QHBoxLayout(m_resultsGroup);
    rl->addWidget(RadioBox(m_resultsGroup, QStringLiteral("Участки трубопровода "),
                           {QStringLiteral("Полностью"), QStringLiteral("Выделенные ветви"),
                            QStringLiteral("В конце, в начале и в потребителях"),
                            QStringLiteral("С движением воды (в конце, в начале)"),
                            QStringLiteral("С движением воды (полностью)"), QStringLiteral("Не печатать")},
                           m_results));
    auto* checks = new QVBoxLayout;
    m_cranes = new QCheckBox(QStringLiteral("Дроссельные шайбы"), m_resultsGroup);
    m_lowers = new QCheckBox(QStringLiteral("Недостаток давления"), m_resultsGroup);
    m_messagesBox = new QCheckBox(QStringLiteral("Сообщения и рекомендации"), m_resultsGroup);
    checks->addWidget(m_cranes);
    checks->addWidget(m_lowers);
    checks->addWidget(m_messagesBox);
    checks->addStretch();
    rl->addLayout(checks);
    left->addWidget(m_resultsGroup);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Копии"), this));
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("CopyNumEdit"));
    // 0 is refused: the minimum is 1.
    m_copies->setRange(1, 999);
    m_copies->setValue(1);
    bottom->addWidget(m_copies);
    m_numbers = new QCheckBox(QStringLiteral("Номера страниц"), this);
    m_numbers->setChecked(true);
    m_title = new QCheckBox(QStringLiteral("Титульный лист"), this);
    bottom->addSpacing(12);
    bottom->addWidget(m_numbers);
    bottom->addWidget(m_title);
    bottom->addStretch();
    left->addLayout(bottom);
    layout->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    m_preview = new QPushButton(QStringLiteral("П&росмотр"), this);
    m_print = new QPushButton(QStringLiteral("&Печать..."), this);
    m_print->setDefault(true);
    m_printer = new QPushButton(QStringLiteral("Прин&тер..."), this);
    auto* cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    auto* help = new QPushButton(QStringLiteral("&Справка"), this);
    for (QPushButton* b : {m_preview, m_print, m_printer, cancel, help}) {
        // Width is the caption's plus 28 pixels.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 28);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    // The results group works only when hydraulic branches exist and the list is not empty;
    // disabled, its choices stay out of the report.
    const bool results =
        m_document.Results().HydroBranches() && m_document.Results().HydroBranches()->Count() > 0;
    m_resultsGroup->setEnabled(results);
    // Defaults first; from the second opening on, remembered choices override them. Copies and
    // page numbers are not remembered and start at 1 and checked each time.
    Check(m_uzels, rrSelected);
    Check(m_branches, rrSelected);
    Check(m_results, rrResultsAll);
    TRememberedChoices& r = Remembered();
    if (!r.FirstOpening) {
        Check(m_uzels, r.Uzels);
        Check(m_branches, r.Branches);
        Check(m_results, r.Results);
        m_cranes->setChecked(r.Cranes);
        m_lowers->setChecked(r.Lowers);
        m_messagesBox->setChecked(r.Messages);
        m_title->setChecked(r.TitlePage);
    }
    r.FirstOpening = false;

    connect(m_preview, &QPushButton::clicked, this, [this] { Run(true); });
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (Run(false))
            accept();
    });
    connect(m_printer, &QPushButton::clicked, this, [this] { ChoosePrinter(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });
}

// Saves the choices as the dialog goes, whichever button closed it.
TPrintTablesForm::~TPrintTablesForm()
{
    TRememberedChoices& r = Remembered();
    r.Uzels = m_uzels->checkedId();
    r.Branches = m_branches->checkedId();
    r.Results = m_results->checkedId();
    r.Cranes = m_cranes->isChecked();
    r.Lowers = m_lowers->isChecked();
    r.Messages = m_messagesBox->isChecked();
    r.TitlePage = m_title->isChecked();
}

// Reads the document's column widths before FillTablesReport reads its state. Node and branch rows
// follow their radio choice; the results rows, Washers, Lowers and analysis messages come in only
// when the results group is enabled and, for the last three, their box is checked. The results
// caption is the chosen button's text, and the time is the service clock's if given, else now.
TTablesReport TPrintTablesForm::CollectRows()
{
    m_document.ReadColumnWidths();
    TTablesReport r;
    FillTablesReport(m_document.State(), r, TReportRows(m_uzels->checkedId()),
                     TReportRows(m_branches->checkedId()));
    // Disabled choices print nothing: without results there is nothing to print.
    if (m_resultsGroup->isEnabled()) {
        const TResultLists& results = m_document.Results();
        if (results.HydroBranches())
            CollectResultRows(*results.HydroBranches(), m_results->checkedId(), r.Results);
        if (QAbstractButton* b = m_results->checkedButton())
            r.ResultsCaption = b->text();
        if (m_cranes->isChecked())
            AddCranes(results.Washers(), r.Washers);
        if (m_lowers->isChecked())
            AddCranes(results.Lowers(), r.Lowers);
        if (m_messagesBox->isChecked())
            for (const TAnalysisMessage& m : results.AnalysisList())
                r.Messages << m.Text;
    }
    r.TitlePage = m_title->isChecked();
    r.PageNumbers = m_numbers->isChecked();
    r.Now = m_services.Clock ? m_services.Clock() : QDateTime::currentDateTime();
    return r;
}

// True with a printer service that lists at least one printer; otherwise shows the no-printer
// error and returns false.
bool TPrintTablesForm::HasPrinter()
{
    if (m_services.Printer && !m_services.Printer->Printers().isEmpty())
        return true;
    m_services.Messages->Error(ProgramCaption(), ReportNoPrinterText());
    return false;
}

// On true the print button's handler closes the dialog, while preview leaves it open; the
// document's busy counter goes along with the report.
bool TPrintTablesForm::Run(bool preview)
{
    // Preview works on the report window's printer too, but opens without one.
    if (!preview && !HasPrinter())
        return false;
    ShowTablesReport(CollectRows(), preview, m_copies->value(), *m_services.Messages, *m_services.Dialogs,
                     this, &m_document.BusyCounter());
    return true;
}

// The choice is written into the services' printer; a cancelled choice changes nothing.
void TPrintTablesForm::ChoosePrinter()
{
    if (HasPrinter())
        m_services.Dialogs->ExecutePrinterChoice(*m_services.Printer);
}

// Accepted comes back only after a successful print, since that handler alone calls accept.
int ExecutePrintTablesForm(IDocumentWindow& document, TPrintTablesServices services, QWidget* parent)
{
    TPrintTablesForm form(document, std::move(services), parent);
    return form.exec();
}

void ShowTablesReport(const TTablesReport& report, bool preview, int copies, IMessageService& messages,
                      IPrintDialogs& dialogs, QWidget* parent, int* busyCounter)
{
    // The copy gets the event processing and is captured by value, so the drawing callback keeps
    // its own report after this function returns; the form's file name, page numbers and title
    // page are taken from the report as given.
    TTablesReport r = report;
    r.ProcessEvents = ReportEvents();
    RunReportForm({report.FileName, report.PageNumbers, report.TitlePage, copies,
                   [r](TPreviewDocument& doc) { DrawTablesDocument(doc, r); }, busyCounter},
                  preview, messages, dialogs, parent);
}
