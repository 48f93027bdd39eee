/*
 * Lists the gaps in node and working numbering as free-number lines of the message list.
 * FindFreeNumbers replaces the old free-number lines and selects the first new one.
 * CollectFreeNumbers copies each list, sorts it and passes it to ListNumberGaps, which writes the
 * free numbers under a header line.
 */
#include "model/checks/CheckMessages.h"
#include "model/checks/CheckSupport.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <climits>

void TDocumentChecks::FindFreeNumbers()
{
    int first = 0;
    {
        // The update closes at the end of this block, so the new lines reach the views before line
        // first is selected.
        TMessageUpdate update(m_messages);
        if (m_host)
            m_host->ShowTopologyPage();
        m_messages.ClearFreeNumberMessages();
        first = m_messages.Count();
        CollectFreeNumbers();
    }
    if (m_host) {
        if (!m_host->MessagePanelVisible())
            m_host->ShowMessagePanel();
        m_host->SelectMessageLine(first);
    }
}

void TDocumentChecks::CollectFreeNumbers()
{
    const int n = m_mine.Uzels().Count();
    const int b = m_mine.Branches().Count();
    TProgressEnd progressEnd(m_progress);
    if (m_progress) {
        // One step per node and one per working; the sum is formed in 64 bits and capped at
        // INT_MAX.
        m_progress->StartProgress(QStringLiteral("Сбор информации ..."), 0, 2,
                                  int(std::min<qint64>(qint64(n) + b, INT_MAX)));
        progressEnd.Arm();
    }
    const QString none = QStringLiteral(" .. разрывов в нумерации не найдено");
    {
        TInfoUzelList uzels(&m_mine);
        uzels.Assign(m_mine.Uzels());
        m_messages.AddFreeNumberLine(QStringLiteral("Номера узлов ..."), nullptr, -1);
        uzels.SortBy(0, false);
        // Zero breaks: the suffix goes onto the header line just written.
        if (ListNumberGaps(uzels) == 0)
            m_messages.AppendToLastLine(none);
    }
    Step(n);
    {
        TInfoBranchList branches(&m_mine);
        branches.Assign(m_mine.Branches());
        m_messages.AddFreeNumberLine(QStringLiteral("Номера ветвей ..."), nullptr, -1);
        branches.SortBy(0, false);
        if (ListNumberGaps(branches) == 0)
            m_messages.AppendToLastLine(none);
    }
    Step(b);
    progressEnd.End();
    // An empty line separates this output from whatever follows it.
    m_messages.AddFreeNumberLine(QString(), nullptr, -1);
}

// The gap before each number that is not the next expected one; four or
// more missing numbers make one range line. Numbers below 1 are never
// offered, and a repeated number breaks the sequence without a line.
int TDocumentChecks::ListNumberGaps(const TMineObjectList& List)
{
    qint64 expected = 1;
    int breaks = 0;
    const auto& items = List.Raw();
    for (size_t i = 0; i < items.size(); ++i) {
        const qint64 n = items[i]->Number();
        if (n != expected) {
            // The line is about the object before the gap, or about the first object when the list
            // begins with a gap.
            TMineObject* below = items[i == 0 ? 0 : i - 1];
            const qint64 lo = std::max<qint64>(expected, 1);
            if (n - lo > 3) {
                m_messages.AddFreeNumberLine(
                    CheckText(" - найдены свободные номера %lld - %lld", lo, n - 1), below, int(lo));
            } else {
                for (qint64 k = lo; k < n; ++k)
                    m_messages.AddFreeNumberLine(CheckText(" - найден свободный номер %lld", k),
                                                 below, int(k));
            }
            // A repeated number, as in 1, 1, leaves n below lo, so no line is written, yet it
            // still counts as a break.
            expected = n;
            ++breaks;
        }
        ++expected;
    }
    return breaks;
}
