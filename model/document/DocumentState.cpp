/*
 * Holds the document state beside its mine and keeps the observer list that the windows register
 * in. A change of the mine reaches MineChanged through the mine's callback, which counts it, sets
 * the flags and tells every observer. The setters store only real changes, mark the document
 * modified where the file holds the value, and then notify. Notify walks a snapshot of the list
 * under a depth counter, so observers can come and go while they are told. TDocumentObservation
 * reaches the same list through a weak pointer and unregisters when it dies, unless the document
 * went first.
 */
#include "model/document/DocumentState.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

// Removal during a notification leaves a gap, swept once the outermost
// notification is done: the loops go by index and never meet a freed
// observer.
struct TDocumentObserverList {
    // Registration order, which is also the order of telling; a removed slot becomes null while
    // Depth is above 0.
    std::vector<IDocumentObserver*> Items;
    // Count of Notify calls under way, nested ones included; only the outermost sweeps the gaps.
    int Depth = 0;
    bool HasGaps = false;

    // Erases at once when no notification runs. Otherwise it nulls the slot so indexes held by
    // running loops stay valid; an observer that is not listed is ignored.
    void Remove(IDocumentObserver* observer)
    {
        const auto it = std::find(Items.begin(), Items.end(), observer);
        if (it == Items.end())
            return;
        if (Depth > 0) {
            *it = nullptr;
            HasGaps = true;
        } else {
            Items.erase(it);
        }
    }
};

// Reaches the private list through friendship; AddObserver ignores an observer that is already
// listed.
TDocumentObservation::TDocumentObservation(TDocumentState& state, IDocumentObserver& observer)
    : m_list(state.m_observers), m_observer(&observer)
{
    state.AddObserver(&observer);
}

// The source is left with an empty weak pointer and a null observer, so its destructor removes
// nothing.
TDocumentObservation::TDocumentObservation(TDocumentObservation&& other) noexcept
    : m_list(std::move(other.m_list)), m_observer(std::exchange(other.m_observer, nullptr))
{
}

TDocumentObservation& TDocumentObservation::operator=(TDocumentObservation&& other) noexcept
{
    if (this != &other) {
        // The observer held before is unregistered first, or it would stay in the list with
        // nothing left to remove it.
        Reset();
        m_list = std::move(other.m_list);
        m_observer = std::exchange(other.m_observer, nullptr);
    }
    return *this;
}

void TDocumentObservation::Reset()
{
    // The lock fails once the document and its list are gone, and then there is nothing to remove.
    if (const std::shared_ptr<TDocumentObserverList> list = m_list.lock())
        list->Remove(m_observer);
    m_list.reset();
    m_observer = nullptr;
}

TDocumentState::TDocumentState(const TDocumentOptions& options)
    : m_mine(std::make_unique<TMine>(UntitledMineName())),
      m_schemaBranches(std::make_unique<TInfoBranchList>(m_mine.get())),
      m_format(CurrentFormat()),
      m_fileName(UntitledFileName()),
      m_observers(std::make_shared<TDocumentObserverList>())
{
    // The lambda captures this; the destructor detaches it before the mine is freed.
    m_mine->SetOnChange([this](TMine*, int kind) { MineChanged(kind); });
    m_mine->SetDefaultKoefR(options.DefaultKoefR);
    m_pixPerMetre = options.PixPerMetre;
    // A null width function falls back to PlainTextWidth.
    ResetColumns(options.TextWidth ? options.TextWidth : TTextWidthFunc(PlainTextWidth));
}

TDocumentState::~TDocumentState()
{
    // From here MineChanged and Notify return at once, so the mine freeing its objects tells
    // nobody.
    m_destroying = true;
    // A notification under way tells nobody after this.
    m_observers->Items.clear();
    m_mine->SetOnChange(nullptr);
    // The draw list goes before the mine it refers to.
    m_schemaBranches.reset();
    m_mine.reset();
}

void TDocumentState::SetFormatVersion(int version)
{
    // A version out of range keeps the current record instead of indexing past the table.
    if (version >= 0 && version < FormatVersionCount)
        m_format = FormatVersions()[size_t(version)];
}

void TDocumentState::AddObserver(IDocumentObserver* observer)
{
    auto& items = m_observers->Items;
    if (observer && std::find(items.begin(), items.end(), observer) == items.end())
        items.push_back(observer);
}

void TDocumentState::RemoveObserver(IDocumentObserver* observer)
{
    m_observers->Remove(observer);
}

// Example: with [A,B,C], B removes A; slot 0 turns null, C is still told at index 2, and on
// leaving the list becomes [B,C]. An observer added during the loop sits past count and is not
// told this time.
template <class Call>
void TDocumentState::Notify(const Call& call)
{
    if (m_destroying)
        return;
    // Held so that an observer that frees the document cannot free the list
    // under the loop.
    const std::shared_ptr<TDocumentObserverList> list = m_observers;
    // Those added while told come after `count`.
    const size_t count = list->Items.size();
    ++list->Depth;
    struct TLeave {
        TDocumentObserverList& List;
        ~TLeave()
        {
            // This runs in a destructor, so the depth is also undone and the gaps swept when an
            // observer throws.
            if (--List.Depth == 0 && List.HasGaps) {
                std::erase(List.Items, nullptr);
                List.HasGaps = false;
            }
        }
    } leave{*list};
    // The size check matters because the document's destructor clears Items while a loop may still
    // be running.
    for (size_t i = 0; i < count && i < list->Items.size(); ++i)
        if (IDocumentObserver* observer = list->Items[i])
            call(*observer);
}

void TDocumentState::NotifyUzelCoordsChanged(TUzel* node, bool x, bool y)
{
    Notify([&](IDocumentObserver& o) { o.UzelCoordsChanged(node, x, y); });
}

void TDocumentState::NotifyBranchChanged(TBranch* working)
{
    Notify([&](IDocumentObserver& o) { o.BranchChanged(working); });
}

void TDocumentState::NotifyUzelAdded(TUzel* node)
{
    Notify([&](IDocumentObserver& o) { o.UzelAdded(node); });
}

void TDocumentState::NotifyCurrentBranchChanged(TBranch* working)
{
    Notify([&](IDocumentObserver& o) { o.CurrentBranchChanged(working); });
}

void TDocumentState::NotifyViewsChanged(unsigned changes)
{
    if (changes != 0)
        Notify([&](IDocumentObserver& o) { o.ViewsChanged(changes); });
}

void TDocumentState::MineChanged(int kind)
{
    if (m_destroying)
        return;
    // Moves on every change, kind 0 included.
    ++m_mineChangeCount;
    SetModified(true);
    // Kind 0 marks the document modified only; any other kind also outdates the results.
    if (kind != 0)
        SetResultsOutdated(true);
    Notify([](IDocumentObserver& o) { o.MineEdited(); });
}

void TDocumentState::SetModified(bool value)
{
    if (value == m_modified)
        return;
    m_modified = value;
    // The document's flag is cleared first and then the mine's, so both read unmodified when the
    // observers hear of it.
    if (!value)
        m_mine->SetModified(false, 0);
    Notify([&](IDocumentObserver& o) { o.ModifiedChanged(value); });
}

void TDocumentState::SetResultsOutdated(bool value)
{
    if (value == m_resultsOutdated)
        return;
    m_resultsOutdated = value;
    Notify([&](IDocumentObserver& o) { o.ResultsOutdatedChanged(value); });
}

void TDocumentState::ResetColumns(const TTextWidthFunc& textWidth)
{
    for (TColumnArray* a : {&UzelCols, &BranchCols, &HydroBranchCols}) {
        a->InitColumns();
        a->InitColumnCaptions();
        a->ComputeColumnWidths(textWidth);
    }
}

void TDocumentState::SetBranchColorMode(TBranchColorMode mode)
{
    if (mode == m_branchColorMode)
        return;
    m_branchColorMode = mode;
    // The colour mode is stored in the file, so it marks the document modified as well as telling
    // the observers.
    SetModified(true);
    Notify([](IDocumentObserver& o) { o.BranchColorModeChanged(); });
}

void TDocumentState::SetDummyZ(std::int32_t value)
{
    if (value == m_dummyZ)
        return;
    m_dummyZ = value;
    SetModified(true);
}

void TDocumentState::SetUseProjectedPipes(std::uint8_t value)
{
    if (value == m_useProjectedPipes)
        return;
    m_useProjectedPipes = value;
    SetModified(true);
}

void TDocumentState::SetBranchOnSchema(bool add, TBranch* working, bool redraw)
{
    // Redraw is only passed on; the draw list changes at once, and whether the view redraws is
    // left to the observers.
    if (add)
        m_schemaBranches->Add(working);
    else
        m_schemaBranches->Extract(working);
    Notify([&](IDocumentObserver& o) { o.BranchOnSchemaChanged(add, working, redraw); });
}

void TDocumentState::SetSchemaOffset(TSchemaAxis axis, float value)
{
    float* target =
        axis == TSchemaAxis::X ? &m_schemaOffsetX : (axis == TSchemaAxis::Y ? &m_schemaOffsetY : nullptr);
    // Compared by value; a NaN never equals and is stored like any change.
    if (!target || *target == value)
        return;
    *target = value;
    SetModified(true);
}

void TDocumentState::SetFileName(const QString& name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    // The caption is worked out once for all the observers; for "maps/east.tnv" it is "east.tnv".
    const QString title = Title();
    Notify([&](IDocumentObserver& o) { o.FileNameChanged(title); });
}

QString TDocumentState::Title() const
{
    return QFileInfo(m_fileName).fileName();
}
