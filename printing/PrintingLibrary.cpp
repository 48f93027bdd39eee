#include "printing/PrintingLibrary.h"

#include "model/base/MessageService.h"
#include "printing/NewPrinters.h"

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

void TPrintingLibrary::Print(TMainForm& frame, IFrameDocument& document)
{
    if (!CanPrint())
        return;
    if (Report)
        Report(frame, document, m_printer);
}
