// The frame's five toolbars: making them, and their layout, restored from
// the settings and written back there.
#include "app/frame/MainUnit.h"

#include "app/frame/FrameStatusBar.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

using A = TFrameAction;
// A menu or toolbar entry: an action, or a separator when empty.
using TEntry = std::optional<TFrameAction>;
const TEntry Sep;

// The layout store on the program's settings, key "...\Interface".
class TSettingsLayoutStore : public IToolbarLayoutStore {
public:
    // m_store is declared before m_key, so it is constructed first; that order matters because
    // m_key is built on it.
    TSettingsLayoutStore() : m_key(m_store, TConfig::RegistryKey() + QStringLiteral("\\Interface")) {}
    bool KeyExists() override { return m_key.Exists(); }
    TLayoutValue ReadValue(const QString& name) override
    {
        // Maps the store's type: None becomes Missing, Binary becomes Binary with its bytes, and
        // any other type, such as a string value, becomes Other.
        const TStoreValue v = m_key.Value(name);
        TLayoutValue r;
        if (v.Type == TStoreType::None)
            r.Kind = TLayoutValue::TKind::Missing;
        else if (v.Type == TStoreType::Binary) {
            r.Kind = TLayoutValue::TKind::Binary;
            r.Bytes = v.Bytes;
        } else
            r.Kind = TLayoutValue::TKind::Other;
        return r;
    }
    bool CreateKey() override { return m_key.Create(); }
    bool WriteValue(const QString& name, const QByteArray& bytes) override
    {
        return m_key.WriteBinary(name, bytes);
    }
    // Writes pass through m_store, so Flush goes to the same store.
    bool Flush() override { return m_store.Flush(); }

private:
    TSettingsStore m_store;
    TStoreKey m_key;
};

} // namespace

std::unique_ptr<IToolbarLayoutStore> SettingsLayoutStore()
{
    // Each call makes a new store on its own settings object.
    return std::make_unique<TSettingsLayoutStore>();
}

void TMainForm::CreateToolBars()
{
    const struct {
        const char* caption;
        std::initializer_list<TEntry> buttons;
    } bars[] = {
        {"Стандартная", {A::FileNew, A::FileOpen, A::FileSave, Sep, A::FilePrint}},
        {"Редактирование", {A::CutToClipboard, A::CopyToClipboard, A::PasteFromClipboard, Sep, A::Goto}},
        {"Узлы", {A::AddUzel, A::DelUzel, A::SurfacedUzel}},
        {"Ветви", {A::AddBranch, A::DelBranch, Sep, A::EditPipe, A::AllDevices}},
        {"Шахта", {A::CheckTopology, Sep, A::TopologyChema, A::TechnoChema}},
    };
    // Tags run 0 to 4 in array order. The tag is stored both in the object name, through
    // ToolBarName, and in the "tag" property. Every bar starts docked at the top, in one row, in
    // tag order, and may dock only at the top or bottom.
    int tag = 0;
    for (const auto& b : bars) {
        auto* tb = new QToolBar(QString::fromUtf8(b.caption), this);
        tb->setObjectName(ToolBarName(tag));
        tb->setProperty("tag", tag);
        tb->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
        tb->setIconSize(QSize(16, 16));
        tb->setFloatable(true);
        tb->setMovable(true);
        for (const TEntry& entry : b.buttons) {
            if (!entry)
                tb->addSeparator();
            else
                tb->addAction(Action(*entry));
        }
        addToolBar(Qt::TopToolBarArea, tb);
        // Showing or hiding a bar changes the checks in the toolbars menu, so the actions are
        // refreshed.
        connect(tb, &QToolBar::visibilityChanged, this, &TMainForm::ScheduleActionUpdate);
        m_toolBars << tb;
        ++tag;
    }
    // When the open action's widget is a tool button, MenuButtonPopup makes a click run FileOpen
    // while the arrow shows the recent-files menu. The button owns that menu.
    if (auto* open = qobject_cast<QToolButton*>(m_toolBars[0]->widgetForAction(Action(A::FileOpen)))) {
        m_recentButtonMenu = new QMenu(open);
        m_recentButtonMenu->setObjectName(QStringLiteral("mnuRecentButton"));
        open->setMenu(m_recentButtonMenu);
        open->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

// --- toolbars --------------------------------------------------------------------

QToolBar* TMainForm::ToolBar(int tag) const
{
    // A tag out of range gives null.
    return (tag >= 0 && tag < m_toolBars.size()) ? m_toolBars[tag] : nullptr;
}

QMenu* TMainForm::createPopupMenu()
{
    // The caller owns and deletes the menu it gets: hand out a copy of ours.
    auto* menu = new QMenu(this);
    for (QAction* a : m_toolbarPopup->actions())
        menu->addAction(a);
    // Refreshes the checks before the copy is shown.
    UpdateActions();
    return menu;
}

QRect TMainForm::DockingBarRect(TToolBarPlace place) const
{
    const QRect central = centralWidget()->geometry();
    if (place == TToolBarPlace::Top) {
        // QRect::bottom() is top + height - 1, hence the +1. For example, a menu bar ending at 21
        // and a central widget starting at 50 give the band QRect(0, 22, width, 28).
        const int top = menuWidget() ? menuWidget()->geometry().bottom() + 1 : 0;
        return QRect(0, top, width(), central.top() - top);
    }
    const int top = central.bottom() + 1;
    // Without a visible status bar, the bottom band reaches the frame's lower edge.
    const int bottom = statusBar() && !statusBar()->isHidden() ? statusBar()->geometry().top() : height();
    return QRect(0, top, width(), bottom - top);
}

TToolBarPlace TMainForm::CurrentPlace(QToolBar* bar) const
{
    if (bar->isFloating())
        return TToolBarPlace::Floating;
    return toolBarArea(bar) == Qt::BottomToolBarArea ? TToolBarPlace::Bottom : TToolBarPlace::Top;
}

TToolBarData TMainForm::CollectToolbar(int tag) const
{
    // The tag must be in range, because ToolBar returns null otherwise.
    QToolBar* bar = ToolBar(tag);
    TToolBarData record;
    record.Name = bar->objectName();
    const TToolBarPlace place = CurrentPlace(bar);
    QRect rect = bar->geometry();
    // A docked bar is stored relative to its band, so its record survives moves and resizes of the
    // frame; a floating bar keeps its own geometry.
    if (place != TToolBarPlace::Floating)
        rect.translate(-DockingBarRect(place).topLeft());
    record.Set(!bar->isHidden(), std::uint8_t(place), rect);
    return record;
}

TToolBarLayout TMainForm::CollectToolbars() const
{
    TToolBarLayout records;
    for (int tag = 0; tag < ToolBarCount; ++tag)
        records[size_t(tag)] = CollectToolbar(tag);
    return records;
}

void TMainForm::FloatToolBar(QToolBar* bar, const QRect& stored)
{
    // A floating toolbar stays an item of the frame's layout (skipped while it
    // is a window), so the user can drag it back onto a docking bar.
    QRect rect = stored;
    // A stored rectangle with no area keeps its position but takes the bar's size hint.
    if (rect.width() <= 0 || rect.height() <= 0)
        rect.setSize(bar->sizeHint());
    // Changing the window flags hides the widget, so ApplyToolbarLayout sets visibility only after
    // floating the bars.
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar->setGeometry(rect);
}

void TMainForm::ApplyToolbarLayout(const TToolBarLayout& records)
{
    struct TDocked {
        int Tag;
        TToolBarPlace Place;
        int Top, Left;
    };
    std::vector<TDocked> docked;
    std::vector<int> floating;
    for (int tag = 0; tag < ToolBarCount; ++tag) {
        QToolBar* bar = ToolBar(tag);
        const TToolBarData& r = records[size_t(tag)];
        // A place the program does not know leaves the toolbar where it is.
        TToolBarPlace place = r.Place() <= 2 ? TToolBarPlace(r.Place()) : CurrentPlace(bar);
        bar->hide();
        if (place == TToolBarPlace::Floating)
            floating.push_back(tag);
        else
            docked.push_back({tag, place, r.Top(), r.Left()});
    }
    // Docked toolbars go into their bar row by row, and left to right in a row.
    std::stable_sort(docked.begin(), docked.end(), [](const TDocked& a, const TDocked& b) {
        if (a.Place != b.Place)
            return a.Place < b.Place;
        if (a.Top != b.Top)
            return a.Top < b.Top;
        return a.Left < b.Left;
    });
    // Removing every bar and adding them back makes the order within each area follow the sorted
    // order.
    for (QToolBar* bar : m_toolBars)
        removeToolBar(bar);
    for (size_t i = 0; i < docked.size(); ++i) {
        const TDocked& d = docked[i];
        const Qt::ToolBarArea area = d.Place == TToolBarPlace::Top ? Qt::TopToolBarArea : Qt::BottomToolBarArea;
        // A new row starts when the top differs within the same place. For example, bars 0 and 1
        // at top 0 and bar 2 at top 26 put 0 and 1 in one row, then a break, then 2. Tops are
        // compared exactly, so bars one pixel apart land in separate rows.
        if (i > 0 && docked[i - 1].Place == d.Place && docked[i - 1].Top != d.Top)
            addToolBarBreak(area);
        addToolBar(area, ToolBar(d.Tag));
    }
    for (int tag : floating) {
        QToolBar* bar = ToolBar(tag);
        // The bar is added to the layout before it is floated, so it stays one of the frame's
        // layout items.
        addToolBar(Qt::TopToolBarArea, bar);
        FloatToolBar(bar, records[size_t(tag)].Rect());
    }
    // Visibility comes last, after the hide at the start and the flag change of floating bars.
    for (int tag = 0; tag < ToolBarCount; ++tag)
        ToolBar(tag)->setVisible(records[size_t(tag)].Visible());
    ScheduleActionUpdate();
}

void TMainForm::DefaultToolbarLayout()
{
    for (QToolBar* bar : m_toolBars) {
        bar->hide();
        removeToolBar(bar);
    }
    for (QToolBar* bar : m_toolBars) {
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(true);
    }
    // Activating the layout gives the bars real geometry before they are collected.
    if (QLayout* l = layout())
        l->activate();
    // m_records now hold the default layout, and that is what the frame writes when it is
    // destroyed.
    m_records = CollectToolbars();
    m_recordsCollected = true;
    ScheduleActionUpdate();
}

void TMainForm::LoadToolbarLayout()
{
    if (QLayout* l = layout())
        l->activate();
    // The current layout is collected first as the baseline, so when there is no store or no key,
    // the records describe the bars as they are.
    m_records = CollectToolbars();
    m_recordsCollected = true;
    std::unique_ptr<IToolbarLayoutStore> store = m_hooks.LayoutStore ? m_hooks.LayoutStore() : nullptr;
    if (!store)
        return;
    // ReadToolbarLayout fills a copy, so m_records changes only when the read succeeds.
    TToolBarLayout read = m_records;
    switch (ReadToolbarLayout(*store, read)) {
    case TLayoutReadResult::NoKey:
        return;
    case TLayoutReadResult::Invalid:
        DefaultToolbarLayout();
        return;
    case TLayoutReadResult::Read:
        m_records = read;
        ApplyToolbarLayout(m_records);
        return;
    }
}

void TMainForm::SaveToolbarLayout()
{
    // Nothing is written before records were collected or when there is no store hook. What is
    // written is m_records as they stand, not a fresh collect of the current bars.
    if (!m_recordsCollected || !m_hooks.LayoutStore)
        return;
    if (std::unique_ptr<IToolbarLayoutStore> store = m_hooks.LayoutStore())
        WriteToolbarLayout(*store, m_records);
}
