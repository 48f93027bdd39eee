#pragma once
// What pasting and importing need of a document, so that both work without
// the document window: its mine, its list of workings on the 2D schema, its
// working columns and its file state. The document window implements it.
#include <QString>

class TMine;
class TBranch;
class TMineObject;

class IExchangeDocument {
public:
    virtual ~IExchangeDocument() = default;

    virtual TMine& DocumentMine() = 0;
    // Puts the working on the document's schema list (Add) or takes it off,
    // and tells the 2D schema.
    virtual void SetBranchOnSchema(bool Add, TBranch* Branch, bool Redraw) = 0;
    // Every column of the working grid becomes visible.
    virtual void ShowAllBranchColumns() = 0;
    virtual void SetFileName(const QString& FileName) = 0;
    virtual void SetHasFile(bool Value) = 0;
    virtual void SetModified(bool Value) = 0;
    virtual void SetResultsOutdated(bool Value) = 0;
    // Column captions and layout, grid row counts and status panels after
    // the model was filled in one go.
    virtual void RefreshAfterLoad() {}
};

// The frame window's side of an import: a new document that it owns, freed
// again when the import fails, and the lock of its drawing meanwhile.
class IExchangeHost {
public:
    virtual ~IExchangeHost() = default;

    virtual IExchangeDocument* NewDocument() = 0;
    virtual void DiscardDocument(IExchangeDocument* Document) = 0;
    virtual void LockDrawing() {}
    virtual void UnlockDrawing() {}
};

// The document's handling of each object that a paste created: a working
// goes on the schema list without a redraw and loses its seam and plan
// position, which belong to the mine it was copied from.
void PastedBranchAdded(IExchangeDocument& Document, TMineObject* Object);
