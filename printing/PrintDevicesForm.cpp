/*
 * Runs the printing dialog for the devices table, whose controls choose all or selected rows,
 * copies, page numbers and a title page. Report gathers those choices with the mine's name, device
 * counts, the time and the screen scale into a TDevicesReport. Run hands that report to
 * ShowDevicesReport, which opens the report window with a builder that draws it. Print closes the
 * dialog after a run, while Preview leaves it open. Every run, and the printer button, first
 * checks that some printer is listed.
 */
#include "printing/PrintDevicesForm.h"

#include "app/common/QtMessageService.h"

#include "app/common/Help.h"
#include "model/base/MessageService.h"
#include "model/mine/Mine.h"
#include "model/printing/DevicesReport.h"
#include "printing/NewPrinters.h"
#include "printing/PrevForm.h"
#include "printing/PrintDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

int ScreenPixelsPerCm()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 DPI when there is no screen; 96 / 2.54 = 37.8 rounds to 38, and the result
    // is at least 1.
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96;
    return std::max(1, qRound(dpi / 2.54));
}

} // namespace

QString ReportNoPrinterText()
{
    return QStringLiteral("В системе не установлены принтеры");
}

void ShowDevicesReport(const TDevicesReport& report, const QString& fileName, bool preview, int copies,
                       IMessageService& messages, IPrintDialogs& dialogs, QWidget* parent, int* busyCounter)
{
    // A copy is taken so ProcessEvents can be set. The builder captures it by value, so it holds
    // its own report for as long as the builder lives.
    TDevicesReport r = report;
    r.ProcessEvents = ReportEvents();
    RunReportForm({fileName, report.PageNumbers, report.TitlePage, copies,
                   [r](TPreviewDocument& doc) { DrawDevicesDocument(doc, r); }, busyCounter},
                  preview, messages, dialogs, parent);
}

TPrintDevicesForm::TPrintDevicesForm(const TMine& mine, const QString& fileName, TDevicePrintout printout,
                                     TPrintDevicesServices services, QWidget* parent)
    : QDialog(parent), m_mine(mine), m_fileName(fileName), m_printout(std::move(printout)),
      m_services(services)
{
    // From here on the form sends every message through what GivenMessages answered, dereferencing
    // it in Run and HasPrinter.
    m_services.Messages = &GivenMessages(m_services.Messages, "PrintDevicesForm");
    setObjectName(QStringLiteral("PrintDevicesForm"));
    setWindowTitle(QStringLiteral("Печать"));
    // F1 as well as the button: the dialog itself carries the button's context.
    SetHelpContext(this, HelpContext);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* group = new QGroupBox(QStringLiteral(" Таблица устройств "), this);
    auto* gl = new QVBoxLayout(group);
    m_all = new QRadioButton(QStringLiteral("Таблица полностью"), group);
    m_selected = new QRadioButton(QStringLiteral("Выделенные строки"), group);
    m_all->setChecked(true);
    gl->addWidget(m_all);
    gl->addWidget(m_selected);
    left->addWidget(group);
    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("Копии"), this));
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("CopyNumEdit"));
    // 0 is refused: the minimum is 1.
    m_copies->setRange(1, 999);
    m_copies->setValue(1);
    copies->addWidget(m_copies);
    copies->addStretch();
    left->addLayout(copies);
    m_numbers = new QCheckBox(QStringLiteral("Номера страниц"), this);
    m_numbers->setChecked(true);
    m_title = new QCheckBox(QStringLiteral("Титульный лист"), this);
    m_title->setChecked(true);
    left->addWidget(m_numbers);
    left->addWidget(m_title);
    left->addStretch();
    layout->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    m_print = new QPushButton(QStringLiteral("&Печать"), this);
    m_print->setDefault(true);
    m_printer = new QPushButton(QStringLiteral("Прин&тер..."), this);
    m_preview = new QPushButton(QStringLiteral("П&росмотр..."), this);
    auto* cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    auto* help = new QPushButton(QStringLiteral("&Справка"), this);
    for (QPushButton* b : {m_print, m_printer, m_preview, cancel, help}) {
        // Each button is made at least 28 pixels wider than its text.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 28);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_print, &QPushButton::clicked, this, [this] {
        // The dialog is accepted only when Run went ahead; with no printer it stays open.
        if (Run(false))
            accept();
    });
    connect(m_preview, &QPushButton::clicked, this, [this] { Run(true); });
    connect(m_printer, &QPushButton::clicked, this, [this] { ChoosePrinter(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });
}

TDevicesReport TPrintDevicesForm::Report() const
{
    TDevicesReport r;
    r.Printout = m_printout;
    // Which rows print comes from DeviceRowsToPrint, given whether only selected rows were chosen.
    r.RowsToPrint = DeviceRowsToPrint(m_printout, m_selected->isChecked());
    r.TitlePage = m_title->isChecked();
    r.PageNumbers = m_numbers->isChecked();
    r.MineName = m_mine.Name();
    r.Counts = CountDevicesByKind(m_mine);
    // An injected clock lets tests fix the report's time.
    r.Now = m_services.Clock ? m_services.Clock() : QDateTime::currentDateTime();
    r.ScreenPixelsPerCm = ScreenPixelsPerCm();
    return r;
}

bool TPrintDevicesForm::HasPrinter()
{
    // The list includes "Файл PDF" unless it is hidden, so it is empty only when that entry is
    // hidden and the system has no printers. A missing printer service also counts as no printer.
    if (m_services.Printer && !m_services.Printer->Printers().isEmpty())
        return true;
    m_services.Messages->Error(ProgramCaption(), ReportNoPrinterText());
    return false;
}

bool TPrintDevicesForm::Run(bool preview)
{
    if (!HasPrinter())
        return false;
    // True means only that a printer was listed; the report's own outcome is not passed back.
    ShowDevicesReport(Report(), m_fileName, preview, m_copies->value(), *m_services.Messages,
                      *m_services.Dialogs, this, m_services.BusyCounter);
    return true;
}

void TPrintDevicesForm::ChoosePrinter()
{
    if (HasPrinter())
        m_services.Dialogs->ExecutePrinterChoice(*m_services.Printer);
}
