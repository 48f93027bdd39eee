#pragma once
// Printing as the shell reaches it.
#include "app/frame/Printing.h"

class IMessageService;
class IPrintDialogs;
class TPrinter;

class TPrintingLibrary : public IPrinting {
public:
    TPrintingLibrary(TPrinter& printer, IMessageService& messages);
    // The document report's "Печать" dialog.
    void Print(TMainForm& frame, IFrameDocument& document) override;
    // The equipment list's "Печать..." dialog.
    void PrintDevices(IFrameDocument& document, const TDevicePrintout& printout) override;
    // Says so when no printer is listed.
    bool CanPrint();
    // The print dialogs the reports use; the program's own when null.
    IPrintDialogs* Dialogs = nullptr;

private:
    TPrinter& m_printer;
    IMessageService& m_messages;
};
