/*
 * Runs the topology check of a mine document, first the node and working numbers and then the
 * network itself, writing errors into the shared message list and stepping an optional progress
 * bar. CheckTopology wraps RunTopology in a message update and a raised busy count, and afterwards
 * may bring the message panel forward. The numbering pass over each list is the only walk over the
 * objects. Besides collecting numbers, it resets each object's order and records, in the lazily
 * created scratch, the indices of faulty ends, zero lengths, isolated workings and badly connected
 * nodes. The later sections only report those recorded indices, so CheckNumbering must run for
 * both lists before CheckZeroLengths and CheckConnections.
 */
#include "model/checks/CheckMessages.h"
#include "model/checks/CheckPipes.h"
#include "model/checks/CheckSupport.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <climits>

// Formats like printf into a QString; every numbered message below is built with it.
QString CheckText(const char* Format, ...)
{
    va_list ap;
    va_start(ap, Format);
    QString s = QString::vasprintf(Format, ap);
    va_end(ap);
    return s;
}

TDocumentChecks::TDocumentChecks(TMine& Mine, TMessageList& Messages, int& BusyCount)
    : m_mine(Mine), m_messages(Messages), m_busyCount(BusyCount)
{
}

TDocumentChecks::~TDocumentChecks() = default;

// Created on first use and then kept for the life of the checks object, together with the index
// vectors it holds.
TCheckScratch& TDocumentChecks::Scratch()
{
    if (!m_scratch)
        m_scratch = std::make_unique<TCheckScratch>();
    return *m_scratch;
}

// Without a progress object the steps are dropped, and a zero step makes no call.
void TDocumentChecks::Step(int Delta)
{
    if (m_progress && Delta != 0)
        m_progress->StepProgress(Delta);
}

// After a run started by the user: its first line selected and the panel
// shown when it found something and the panel is hidden.
void TDocumentChecks::FinishRun()
{
    if (!m_host || m_messages.ErrorCount() + m_messages.WarningCount() == 0)
        return;
    if (m_host->MessagePanelVisible())
        return;
    m_host->SelectMessageLine(m_runFirstLine);
    m_host->ShowMessagePanel();
}

// Extra is the number of progress steps a caller will add after the topology; only a run with none
// finishes itself by showing the panel. The inner block ends the message update and the busy count
// before FinishRun looks at the messages.
void TDocumentChecks::CheckTopology(int Extra)
{
    {
        TMessageUpdate update(m_messages);
        TCountRaise busy(m_busyCount);
        RunTopology(Extra, false);
    }
    if (Extra == 0)
        FinishRun();
}

void TDocumentChecks::RunTopology(int Extra, bool Nested)
{
    m_messages.ClearCheckMessages();
    if (m_host)
        m_host->ShowTopologyPage();
    // Taken after clearing, so it points at the first line this run adds; FinishRun selects that
    // line.
    m_runFirstLine = m_messages.Count();

    const TUzelList& uzels = m_mine.Uzels();
    const TBranchList& branches = m_mine.Branches();
    // An empty list stops the run before any progress starts, and it also means the numbering
    // checks below never see an empty list.
    if (uzels.IsEmpty() || branches.IsEmpty()) {
        m_messages.AddError(QStringLiteral("Топология шахты определена не полностью"));
        return;
    }

    // A nested run, or one that a caller follows with Extra steps, leaves the progress open for
    // that caller.
    const bool ends = !Nested && Extra == 0;
    TProgressEnd progressEnd(ends ? m_progress : nullptr);
    if (m_progress) {
        // One step per object per pass: nodes are stepped twice by numbering and once by
        // CheckConnections, workings twice by numbering, once by CheckZeroLengths and once by
        // CheckConnections. With 10 nodes, 12 workings and Extra 5 the range is 30 + 48 + 5 = 83;
        // the 64-bit sum is clamped to int.
        const qint64 max = 3 * qint64(uzels.Count()) + 4 * qint64(branches.Count()) + Extra;
        m_progress->StartProgress(QStringLiteral("Проверка номеров узлов ... "), 0, 1,
                                  int(std::clamp<qint64>(max, 0, INT_MAX)));
        progressEnd.Arm();
    }

    m_messages.AddCheckLine(QStringLiteral("Проверка номеров узлов ... "));
    m_messages.CloseCheckSection(CheckNumbering(uzels, false));

    m_messages.AddCheckLine(QStringLiteral("Проверка номеров выработок ... "));
    m_messages.CloseCheckSection(CheckNumbering(branches, true));

    // These two only report what the numbering passes over both lists recorded, so they must come
    // after them.
    m_messages.AddCheckLine(QStringLiteral("Проверка топологической сети ... "));
    CheckZeroLengths();
    CheckConnections();
    m_messages.CloseCheckSection(m_messages.ErrorCount() == 0);

    if (ends)
        progressEnd.End();
}

bool TDocumentChecks::CheckNumbering(const TMineObjectList& List, bool Branches)
{
    // One walk over a big mine's objects: the numbers for both checks here,
    // and what the later sections report, so that they need no walk of
    // their own.
    const auto& items = List.Raw();
    // Each fact list is cleared before it is refilled, so indices from an earlier run never mix
    // in.
    auto& facts = Scratch().Topology;
    std::vector<int> numbers(items.size());
    if (Branches) {
        facts.EndFaults.clear();
        facts.ZeroLengths.clear();
        facts.Isolated.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            // Asks for the object 16 ahead, and for the nodes of the working 8 ahead, so their
            // memory is loaded by the time the loop reaches them; no result depends on it.
            if (i + 16 < items.size())
                AskForObject(static_cast<const TBranch*>(items[i + 16]));
            if (i + 8 < items.size()) {
                // The length reads the nodes' coordinates.
                const auto* ahead = static_cast<const TBranch*>(items[i + 8]);
                AskForPlace(ahead->BeginNode());
                AskForPlace(ahead->EndNode());
            }
            auto* b = static_cast<TBranch*>(items[i]);
            // Order is reset to 0 here; CheckNumbersUnique then sets 1 on the repeats.
            b->SetOrder(0);
            numbers[i] = b->Number();
            const TUzel* a = b->BeginNode();
            const TUzel* e = b->EndNode();
            // A working whose ends share a number, or that lacks a node; CheckBranchEnds tells
            // which.
            if (b->BeginNumber() == b->EndNumber() || !a || !e)
                facts.EndFaults.push_back(std::int32_t(i));
            if (b->Length() == 0)
                facts.ZeroLengths.push_back(std::int32_t(i));
            // Both ends exist, differ, and touch no other working.
            if (a && e && a != e && a->BranchCount() == 1 && e->BranchCount() == 1)
                facts.Isolated.push_back(std::int32_t(i));
        }
    } else {
        facts.NodeFaults.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            if (i + 16 < items.size())
                PrefetchLine(items[i + 16]);
            auto* u = static_cast<TUzel*>(items[i]);
            u->SetOrder(0);
            numbers[i] = u->Number();
            const int count = u->BranchCount();
            // A node with no workings, with more than six, or a surface node with more than one.
            if (count == 0 || count > 6 || (count > 1 && u->Surface()))
                facts.NodeFaults.push_back(std::int32_t(i));
        }
    }
    CheckNumbersPositive(List, Branches, numbers);
    CheckNumbersUnique(List, Branches, numbers);
    if (Branches)
        CheckBranchEnds();
    return m_messages.ErrorCount() == 0;
}

void TDocumentChecks::CheckNumbersPositive(const TMineObjectList& List, bool Branches,
                                           const std::vector<int>& Numbers)
{
    const QString text = Branches ? QStringLiteral("неверный номер ветви")
                                  : QStringLiteral("неверный номер узла");
    for (size_t i = 0; i < Numbers.size(); ++i)
        if (Numbers[i] <= 0)
            m_messages.AddError(text, List.Raw()[i]);
    Step(List.Count());
}

// Each repeated number is reported at its later occurrences, grouped after
// the first occurrence in list order; the later ones keep the mark 1.
void TDocumentChecks::CheckNumbersUnique(const TMineObjectList& List, bool Branches,
                                         const std::vector<int>& Numbers)
{
    const auto& items = List.Raw();
    const int n = int(items.size());
    // next chains the indices that share a number, in list order, and isHead marks the first index
    // of each chain.
    std::vector<int> next(size_t(n), -1);
    std::vector<char> isHead(size_t(n), 0);
    int lo = INT_MAX, hi = INT_MIN;
    for (int number : Numbers) {
        lo = std::min(lo, number);
        hi = std::max(hi, number);
    }
    // Keyed over the range lo..hi of the numbers; the list is never empty here, since RunTopology
    // stops on an empty one.
    TIntMap last(static_cast<size_t>(n), lo, hi); // number -> its latest index so far
    for (int i = 0; i < n; ++i) {
        // Example: the numbers 5, 3, 5, 5 give heads at 0 and 1, next[0] = 2 and next[2] = 3, so
        // the report lists indices 2 and 3 after head 0.
        auto [latest, fresh] = last.TryEmplace(Numbers[size_t(i)], i);
        if (fresh)
            isHead[size_t(i)] = 1;
        else {
            next[size_t(*latest)] = i;
            *latest = i;
        }
    }
    const char* format = Branches ? "повторяется выработка %d" : "повторяется узел %d";
    for (int i = 0; i < n; ++i) {
        if (!isHead[size_t(i)])
            continue;
        for (int j = next[size_t(i)]; j >= 0; j = next[size_t(j)]) {
            TMineObject* o = items[size_t(j)];
            m_messages.AddError(CheckText(format, o->Number()), o);
            o->SetOrder(1);
        }
    }
    Step(n);
}

void TDocumentChecks::CheckBranchEnds()
{
    const auto& items = m_mine.Branches().Raw();
    for (const std::int32_t i : Scratch().Topology.EndFaults) {
        auto* b = static_cast<TBranch*>(items[size_t(i)]);
        // When both numbers are equal and the node is missing, the begin message already names
        // that number, so the end message is skipped.
        const bool same = b->BeginNumber() == b->EndNumber();
        if (same)
            m_messages.AddError(
                CheckText("выработка %d - одинаковые номера начального и конечного узлов",
                          b->Number()),
                b);
        if (!b->BeginNode())
            m_messages.AddError(
                CheckText("выработка %d - узел %d не определен", b->Number(), b->BeginNumber()), b);
        if (!b->EndNode() && !same)
            m_messages.AddError(
                CheckText("выработка %d - узел %d не определен", b->Number(), b->EndNumber()), b);
    }
}

void TDocumentChecks::CheckZeroLengths()
{
    const TBranchList& branches = m_mine.Branches();
    for (const std::int32_t i : Scratch().Topology.ZeroLengths) {
        auto* b = static_cast<TBranch*>(branches.Raw()[size_t(i)]);
        m_messages.AddError(CheckText("выработка %d - длина = 0", b->Number()), b);
    }
    Step(branches.Count());
}

void TDocumentChecks::CheckConnections()
{
    const TUzelList& uzels = m_mine.Uzels();
    for (const std::int32_t i : Scratch().Topology.NodeFaults) {
        auto* u = static_cast<TUzel*>(uzels.Raw()[size_t(i)]);
        const int count = u->BranchCount();
        // Checked in this order, so each node gets one message: a surface node with seven workings
        // is reported only as a surface node.
        if (count == 0)
            m_messages.AddError(CheckText("найден изолированный узел %d", u->Number()), u);
        else if (u->Surface() && count > 1)
            m_messages.AddError(
                CheckText("с поверхностным узлом №%d соединено более 1-й выработок", u->Number()),
                u);
        else if (count > 6)
            m_messages.AddError(CheckText("с узлом №%d соединено более 6-ти выработок", u->Number()),
                                u);
    }
    Step(uzels.Count());
    const TBranchList& branches = m_mine.Branches();
    for (const std::int32_t i : Scratch().Topology.Isolated) {
        TMineObject* b = branches.Raw()[size_t(i)];
        m_messages.AddError(CheckText("найдена изолированная выработка %d", b->Number()), b);
    }
    Step(branches.Count());
}
