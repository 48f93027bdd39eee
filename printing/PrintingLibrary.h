#pragma once
// Printing as the shell reaches it.
#include "app/ports/Printing.h"
#include "schema2d/commands/SchemaPrinting.h"

class IMessageService;
class IPrintDialogs;
class TPrinter;

// Also the schema window's print command and legend.
class TPrintingLibrary : public IPrinting, public ISchemaPrinting {
public:
    TPrintingLibrary(TPrinter& printer, IMessageService& messages);
    // The document report's "Печать" dialog.
    void Print(IFrameWindow& frame, IDocumentWindow& document) override;
    // The equipment list's "Печать..." dialog.
    void PrintDevices(IDocumentWindow& document, const TDevicePrintout& printout) override;
    // "Условные обозначения" to look at, ticked for the schema's document
    // by "А&вто".
    void ShowLegend(const TSchemaPrintSource& source, QWidget* owner) override;
    // "Печать технологической схемы" for the window's document.
    void PrintSchema(const TSchemaPrintSource& source, QWidget* owner) override;
    // Says so when no printer is listed.
    bool CanPrint();
    // The print dialogs the reports use; the program's own when null.
    IPrintDialogs* Dialogs = nullptr;

private:
    TPrinter& m_printer;
    IMessageService& m_messages;
};
