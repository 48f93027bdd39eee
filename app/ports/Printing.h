#pragma once
// What the shell expects of printing (printing/). Nothing happens by
// default, so that the shell runs while the library is not built.
class IDocumentWindow;
class IFrameWindow;
struct TDevicePrintout;

class IPrinting {
public:
    virtual ~IPrinting() = default;

    // The print dialog and preview of the active document.
    virtual void Print(IFrameWindow& frame, IDocumentWindow& document) { }
    // The device list printout of the document's equipment list.
    virtual void PrintDevices(IDocumentWindow& document, const TDevicePrintout& printout) { }
};
