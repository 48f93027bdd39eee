#pragma once
// The document state as pasting and importing see it. The document window
// wraps its state in one of these; tools use it without a window.
#include "model/document/DocumentState.h"
#include "model/files/ExchangeDocument.h"

#include <memory>

class TStateExchangeDocument : public IExchangeDocument {
public:
    explicit TStateExchangeDocument(TDocumentState& State) : m_state(State) {}

    TDocumentState& State() { return m_state; }

    TMine& DocumentMine() override;
    void SetBranchOnSchema(bool Add, TBranch* Branch, bool Redraw) override;
    void ShowAllBranchColumns() override;
    void SetFileName(const QString& FileName) override;
    void SetHasFile(bool Value) override;
    void SetModified(bool Value) override;
    void SetResultsOutdated(bool Value) override;

private:
    TDocumentState& m_state;
};

// A sibling file imported into a new document state, without a window: the
// tools' way in. Errors as ImportSiblingFile.
std::unique_ptr<TDocumentState> ImportSiblingFileToState(const QString& FileName,
                                                         const TDocumentOptions& Options = {});
