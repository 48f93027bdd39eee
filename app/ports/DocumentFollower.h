#pragma once
// A library whose windows follow the active document and close with it (the
// schema windows, the 3D windows, the pipe editor). Nothing happens by
// default.
class IDocumentWindow;

class IDocumentFollower {
public:
    virtual ~IDocumentFollower() = default;

    // The document became the active one.
    virtual void DocumentActivated(IDocumentWindow& document) { }
    // The document closes; `last` when no other document stays.
    virtual void DocumentClosing(IDocumentWindow& document, bool last) { }
};
