#pragma once
// Printing as the shell reaches it.
#include "app/frame/Printing.h"

#include <functional>

class IMessageService;
class TPrinter;

class TPrintingLibrary : public IPrinting {
public:
    TPrintingLibrary(TPrinter& printer, IMessageService& messages);
    // The reports come here once they are built; until then a print request
    // only tells whether there is anything to print on.
    void Print(TMainForm& frame, IFrameDocument& document) override;
    // The equipment list's "Печать..." dialog.
    void PrintDevices(IFrameDocument& document, const TDevicePrintout& printout) override;
    // Says so when no printer is listed.
    bool CanPrint();
    std::function<void(TMainForm&, IFrameDocument&, TPrinter&)> Report;

private:
    TPrinter& m_printer;
    IMessageService& m_messages;
};
