/*
 * Lets a sibling file be imported with no window. TStateHost creates a document state and a
 * TStateExchangeDocument wrapper around it when the importer asks for a document,
 * ImportSiblingFile fills the state through that wrapper, and Take hands the state to the caller.
 * The wrapper holds only a reference and forwards each call to the state, so the wrapper must
 * never outlive the state it refers to.
 */
#include "model/files/StateExchangeDocument.h"

#include "model/document/DocumentState.h"
#include "model/files/ImpExpKromvital.h"

namespace {

// Hands out one document state at a time and keeps it until asked for it.
class TStateHost : public IExchangeHost {
public:
    explicit TStateHost(const TDocumentOptions& Options) : m_options(Options) {}

    IExchangeDocument* NewDocument() override
    {
        // Each call builds a fresh state from the stored options; the returned pointer stays owned
        // by the host.
        m_state = std::make_unique<TDocumentState>(m_options);
        m_document = std::make_unique<TStateExchangeDocument>(*m_state);
        return m_document.get();
    }
    void DiscardDocument(IExchangeDocument*) override
    {
        // The wrapper goes first because it refers to the state.
        m_document.reset();
        m_state.reset();
    }
    std::unique_ptr<TDocumentState> Take()
    {
        // The wrapper is dropped before the state leaves, so no reference to a moved-away state
        // remains. The host is left empty, and the result is null if no document was made or it
        // was discarded.
        m_document.reset();
        return std::move(m_state);
    }

private:
    TDocumentOptions m_options;
    std::unique_ptr<TDocumentState> m_state;
    std::unique_ptr<TStateExchangeDocument> m_document;
};

} // namespace

std::unique_ptr<TDocumentState> ImportSiblingFileToState(const QString& FileName,
                                                         const TDocumentOptions& Options)
{
    TStateHost host(Options);
    ImportSiblingFile(host, FileName);
    // Null when the import never asked for a document or discarded it.
    return host.Take();
}

TMine& TStateExchangeDocument::DocumentMine()
{
    return m_state.Mine();
}

void TStateExchangeDocument::SetBranchOnSchema(bool Add, TBranch* Branch, bool Redraw)
{
    m_state.SetBranchOnSchema(Add, Branch, Redraw);
}

void TStateExchangeDocument::ShowAllBranchColumns()
{
    // Makes every branch column visible, whatever its earlier setting.
    for (int i = 0; i < m_state.BranchCols.Count(); ++i)
        m_state.BranchCols[i].Visible = 1;
}

void TStateExchangeDocument::SetFileName(const QString& FileName)
{
    m_state.SetFileName(FileName);
}

void TStateExchangeDocument::SetHasFile(bool Value)
{
    m_state.SetHasFile(Value);
}

void TStateExchangeDocument::SetModified(bool Value)
{
    m_state.SetModified(Value);
}

void TStateExchangeDocument::SetResultsOutdated(bool Value)
{
    m_state.SetResultsOutdated(Value);
}
