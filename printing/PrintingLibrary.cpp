/*
 * Connects the shell's print commands to the printing dialogs. Each command builds a set of
 * services from the printer and message service given at construction, then runs one dialog. The
 * tables, devices and schema commands make Qt print dialogs on the stack for the length of the
 * call; Print uses the Dialogs member instead when it is set. ShowLegend opens the legend window
 * with an auto-detect callback that first checks that the owner window still exists. CanPrint
 * warns and answers false when the printer lists no printers.
 */
#include "printing/PrintingLibrary.h"

#include "app/ports/DocumentWindow.h"
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/printing/Legend.h"
#include "printing/LegendaUnit.h"
#include "printing/NewPrinters.h"
#include "printing/PrintDevicesForm.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintTablesForm.h"
#include "printing/schema/PrintSchemaForm.h"

#include <QApplication>
#include <QPointer>

TPrintingLibrary::TPrintingLibrary(TPrinter& printer, IMessageService& messages)
    : m_printer(printer), m_messages(messages)
{
}

bool TPrintingLibrary::CanPrint()
{
    if (m_printer.Printers().isEmpty()) {
        m_messages.Warning(ProgramCaption(), NoPrinterText());
        return false;
    }
    return true;
}

void TPrintingLibrary::Print(IFrameWindow& frame, IDocumentWindow& document)
{
    // These Qt dialogs live only for this call, so the services holding their address must not
    // outlive it; the tables dialog runs and ends before the function returns.
    TQtPrintDialogs dialogs(QApplication::activeWindow());
    TPrintTablesServices services;
    services.Messages = &m_messages;
    services.Dialogs = &dialogs;
    services.Printer = &m_printer;
    if (Dialogs)
        services.Dialogs = Dialogs;
    ExecutePrintTablesForm(document, services, QApplication::activeWindow());
}

void TPrintingLibrary::PrintDevices(IDocumentWindow& document, const TDevicePrintout& printout)
{
    TQtPrintDialogs dialogs(QApplication::activeWindow());
    TPrintDevicesServices services;
    services.Messages = &m_messages;
    services.Dialogs = &dialogs;
    services.Printer = &m_printer;
    services.BusyCounter = &document.BusyCounter();
    TPrintDevicesForm form(document.Mine(), document.FileName(), printout, services,
                           QApplication::activeWindow());
    form.exec();
}

void TPrintingLibrary::ShowLegend(const TSchemaPrintSource& source, QWidget* owner)
{
    // The legend window may call auto-detect after the owner is gone; the QPointer is then null
    // and the callback returns without touching the document. The document pointer may be null
    // itself, and a null mine is then passed on. The pipe kind is captured by value.
    QPointer<QWidget> alive(owner);
    TDocumentState* doc = source.Document();
    TLegendPipeKind schema;
    schema.Kind = int(source.Value.PipeKind);
    ShowLegendForm(
        true,
        [alive, doc, schema](TLegendSymbols& table) {
            if (!alive)
                return;
            AutoDetectLegend(doc ? &doc->Mine() : nullptr, &schema, table);
        },
        owner);
}

void TPrintingLibrary::PrintSchema(const TSchemaPrintSource& source, QWidget* owner)
{
    TQtPrintDialogs dialogs(owner);
    TPrintSchemaServices services;
    services.Messages = &m_messages;
    services.Printer = &m_printer;
    services.Dialogs = &dialogs;
    ShowPrintSchemaForm(source, std::move(services), owner);
}
