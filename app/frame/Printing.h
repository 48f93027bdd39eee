#pragma once
// What the shell expects of printing (printing/). Nothing happens by
// default, so that the shell runs while the library is not built.
class IFrameDocument;
class TMainForm;

class IPrinting {
public:
    virtual ~IPrinting() = default;

    // The print dialog and preview of the active document.
    virtual void Print(TMainForm& frame, IFrameDocument& document) { }
};
