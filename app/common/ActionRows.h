#pragma once
// One kind of action row for every window: a row holds an action's id, object
// name, texts, keys, picture, whether it is checkable, the rule that enables,
// checks and captions it from a snapshot of the window, and what it does. A
// window keeps its rows in a TActionSet, which makes the actions in the order
// of the id enum and applies every rule at once; menus, toolbars and the code
// name an action by its id. The object names stay for stored layouts and for
// the items the tests list.
#include "model/base/ActionState.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

#include <concepts>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// What an action does when triggered: a plain call, one that takes the
// action's tag (a sort key, a colour mode, a toolbar), or one that takes the
// tag and the check mark the trigger left.
class TActionHandler {
public:
    TActionHandler() = default;
    template<std::invocable F>
    requires(!std::same_as<F, TActionHandler>) TActionHandler(F run)
        : m_run([run = std::move(run)](int, bool) { run(); })
    {
    }
    template<std::invocable<int> F>
    requires(!std::invocable<F> && !std::same_as<F, TActionHandler>) TActionHandler(F run)
        : m_run([run = std::move(run)](int tag, bool) { run(tag); })
    {
    }
    template<std::invocable<int, bool> F>
    requires(!std::invocable<F> && !std::invocable<F, int> && !std::same_as<F, TActionHandler>)
        TActionHandler(F run)
        : m_run(std::move(run))
    {
    }
    explicit operator bool() const { return bool(m_run); }
    void operator()(int tag, bool checked = false) const
    {
        if (m_run)
            m_run(tag, checked);
    }

private:
    std::function<void(int, bool)> m_run;
};

// A row's rule: reads the snapshot, or the snapshot and the row's tag (a
// window whose rows share a rule told apart by their tags).
template<class TSnapshot> class TActionRule {
public:
    using TPlain = TActionState (*)(const TSnapshot& snapshot);
    using TTagged = TActionState (*)(const TSnapshot& snapshot, int tag);
    constexpr TActionRule() = default;
    constexpr TActionRule(std::nullptr_t) { }
    constexpr TActionRule(TPlain rule) : m_plain(rule) { }
    constexpr TActionRule(TTagged rule) : m_tagged(rule) { }
    // A lambda without captures.
    template<class F>
    requires(std::convertible_to<F, TPlain> && !std::same_as<F, TPlain>) constexpr TActionRule(F rule)
        : m_plain(rule)
    {
    }
    template<class F>
    requires(std::convertible_to<F, TTagged> && !std::same_as<F, TTagged>) constexpr TActionRule(F rule)
        : m_tagged(rule)
    {
    }
    explicit operator bool() const { return m_plain || m_tagged; }
    TActionState operator()(const TSnapshot& snapshot, int tag) const
    {
        return m_plain ? m_plain(snapshot) : m_tagged(snapshot, tag);
    }

private:
    TPlain m_plain = nullptr;
    TTagged m_tagged = nullptr;
};

template<class TId, class TSnapshot> struct TActionRow {
    TId Id = TId::Count;
    const char* Name = ""; // object name
    const char* Caption = ""; // UTF-8
    const char* Keys = ""; // portable key text ("Ctrl+O"), empty for none
    const char* Hint = ""; // "short|long", or one text serving as both
    int HelpContext = 0;
    bool Checkable = false;
    int Tag = 0;
    const char* Icon = ""; // a picture name of the window, empty for none
    // Where the action belongs among the window's commands, empty for none.
    const char* Category = "";
    // A key shown in the menu item without being owned.
    const char* ShownKey = "";
    TActionRule<TSnapshot> Rule;
    TActionHandler Run;
    // While the window is busy the action is disabled and its rule waits;
    // an action outside the lock follows its rule even then.
    bool Locked = true;
};

// How a window shows its rows.
struct TActionLook {
    // The window's pictures by name: the row's Icon, else its object name.
    QIcon (*Icon)(const QString& name) = nullptr;
    // The window's numbered pictures (TActionState::Image).
    QIcon (*Image)(int number) = nullptr;
    // The short hint is also the text of a toolbar button.
    bool IconTextFromHint = false;
    // A menu shows a checkable action's check mark, not its picture.
    bool CheckMarkInMenus = false;
    // The tool tip names the key: "Caption (Ctrl+G)".
    bool KeysInToolTip = false;
};

// The parts of a hint: before "|" (tool tips) and after it (status bar);
// a hint without "|" is both.
QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);
// The short hint, else the caption; with the key after it when given.
QString RowToolTip(const QString& caption, const QString& hint, const QString& keys);

// A rule's decision onto its action: a locked action while busy is only
// disabled.
void ApplyActionState(QAction& action, const TActionState& state, bool locked, bool busy,
                      QIcon (*image)(int number) = nullptr);

// The texts, keys, picture and properties of a row onto its action.
template<class TRow> void DressRowAction(QAction& action, const TRow& row, const TActionLook& look)
{
    const QString caption = QString::fromUtf8(row.Caption);
    const QString hint = QString::fromUtf8(row.Hint);
    const QString keys = QString::fromLatin1(row.Keys);
    action.setObjectName(QString::fromLatin1(row.Name));
    action.setText(*row.ShownKey ? caption + u'\t' + QString::fromLatin1(row.ShownKey) : caption);
    if (look.IconTextFromHint)
        action.setIconText(ShortHint(hint));
    if (!keys.isEmpty())
        action.setShortcut(QKeySequence(keys, QKeySequence::PortableText));
    action.setToolTip(RowToolTip(caption, hint, look.KeysInToolTip ? keys : QString()));
    action.setStatusTip(LongHint(hint));
    action.setProperty("hint", hint);
    if (row.HelpContext)
        action.setProperty("helpContext", row.HelpContext);
    action.setCheckable(row.Checkable);
    action.setData(row.Tag);
    action.setProperty("Tag", row.Tag);
    action.setProperty("Category", QString::fromUtf8(row.Category));
    if (look.CheckMarkInMenus)
        action.setIconVisibleInMenu(!row.Checkable);
    if (look.Icon) {
        const QIcon icon = look.Icon(QString::fromLatin1(*row.Icon ? row.Icon : row.Name));
        if (!icon.isNull())
            action.setIcon(icon);
    }
}

template<class TId, class TSnapshot> class TActionSet {
public:
    using TRow = TActionRow<TId, TSnapshot>;
    static constexpr int Count = int(TId::Count);

    // One action per row on the window, in the order of the ids; adopt may
    // hand over an action the window made already. After each handler,
    // afterRun.
    void Create(std::vector<TRow> rows, QWidget& window, QObject& context, const TActionLook& look,
                std::function<void()> afterRun = {}, const std::function<QAction*(TId)>& adopt = {})
    {
        m_rows = std::move(rows);
        m_look = look;
        for (const TRow& row : m_rows) {
            // The enum names an action by its place in the table.
            if (int(row.Id) != int(m_actions.size()))
                qFatal("The action table is out of the order of its ids at %s", row.Name);
            QAction* a = adopt ? adopt(row.Id) : nullptr;
            if (!a)
                a = new QAction(&window);
            DressRowAction(*a, row, look);
            if (row.Run)
                QObject::connect(a, &QAction::triggered, &context,
                                 [run = row.Run, tag = row.Tag, afterRun](bool checked) {
                                     run(tag, checked);
                                     if (afterRun)
                                         afterRun();
                                 });
            window.addAction(a);
            m_actions << a;
        }
        if (m_actions.size() != Count)
            qFatal("The action table has %d rows", int(m_actions.size()));
    }

    QAction* Action(TId id) const { return m_actions[int(id)]; }
    const TRow& Row(TId id) const { return m_rows[size_t(id)]; }
    const QList<QAction*>& Actions() const { return m_actions; }
    bool Created() const { return !m_actions.isEmpty(); }

    // Every rule applied at once.
    void Update(const TSnapshot& snapshot, bool busy = false) const
    {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const TRow& row = m_rows[i];
            if (row.Rule)
                ApplyActionState(*m_actions[qsizetype(i)], row.Rule(snapshot, row.Tag), row.Locked, busy,
                                 m_look.Image);
        }
    }

private:
    std::vector<TRow> m_rows; // beside m_actions
    QList<QAction*> m_actions;
    TActionLook m_look;
};
