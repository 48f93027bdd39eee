#pragma once
// A library whose windows follow the active document and close with it (the
// schema windows, the 3D windows, the pipe editor). Nothing happens by
// default.

// The document window lives above the frame (app/document); the frame only
// passes it on, so its name is enough here.
class TChildForm;

class IDocumentFollower {
public:
    virtual ~IDocumentFollower() = default;

    // The document became the active one.
    virtual void DocumentActivated(TChildForm& document) { }
    // The document closes; `last` when no other document stays.
    virtual void DocumentClosing(TChildForm& document, bool last) { }
};
