/*
 * Forwards each request to the document state held in m_state, which does the work.
 */
#include "StateExchangeDocument.h"

#include "DocumentState.h"

TMine& TStateExchangeDocument::DocumentMine()
{
    return m_state.Mine();
}

void TStateExchangeDocument::SetBranchOnSchema(bool Add, TBranch* Branch, bool Redraw)
{
    m_state.SetBranchOnSchema(Add, Branch, Redraw);
}

// Marks every branch column visible by writing each column directly, not through a state setter.
void TStateExchangeDocument::ShowAllBranchColumns()
{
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
