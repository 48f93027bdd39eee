/*
 * Builds the schema window's commands from the shared action table and keeps their states current.
 * The constructor creates one QAction per table row, reusing the window's own editor action for
 * one of them. It then places the actions in the main menus, toolbars, drop-down buttons and
 * context menus, and finally wires up what each one does. UpdateActions recomputes enabled,
 * checked, caption and picture states from a State() snapshot. It runs when a menu opens, or once
 * through ScheduleUpdate after any click, key release, show or hide inside the window, which an
 * application-wide event filter catches. m_actions must stay in table order, because UpdateActions
 * pairs table rows with actions by index.
 */
#include "schema2d/commands/ShemaActions.h"

#include "app/common/Help.h"
#include "app/common/QtMessageService.h"
#include "app/dialogs/ImpExpResults.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/FrameWindow.h"
#include "app/ports/Libraries.h"
#include "model/base/MessageService.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/BranchOrder.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaSelection.h"
#include "model/settings/Colors2D.h"
#include "schema2d/commands/FindCommands.h"
#include "schema2d/commands/OptionsCommand.h"
#include "schema2d/commands/SchemaPrinting.h"
#include "schema2d/commands/ShemaIcons.h"
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/SaveBmpUnit.h"
#include "schema2d/dialogs/SelectAllUnit.h"
#include "schema2d/dialogs/SelectUnit.h"
#include "schema2d/dialogs/TextBlockUnit.h"
#include "schema2d/map/MapForm.h"
#include "schema2d/window/Shema2DForm.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Falls back to a function-local default settings object while the global Params2D is null, so
// callers can always read and write through a reference; in that case their writes land in the
// fallback object.
TParams2D& Params()
{
    static TParams2D defaults;
    return ::Params2D ? *::Params2D : defaults;
}

// The order matches TSchemaCommandState::ToolBarVisible, which State() fills index by index from
// this array; the tools bar is not among them.
const char* const ToolBarNames[6] = {"ToolBarFile",  "ToolBarEdit",   "ToolBarView",
                                     "ToolBarScale", "ToolBarWindow", "ToolBarMine"};

// The ten values of the results, by bit.
const char* const ResultActions[10] = {"ActQ",  "ActV", "ActR",    "Act100i",      "ActDP",
                                       "ActDZ", "ActH", "ActH1H2", "ActManometer", "ActZ"};

// Hint holds the short and the long hint separated by '|': for "a|b" this gives "a", and a hint
// without '|' is all short hint.
QString ShortHint(const TSchemaActionRow& row)
{
    return QString::fromUtf8(row.Hint).section(u'|', 0, 0);
}
// Everything after the first '|', further separators included: "a|b|c" gives "b|c", and a hint
// without '|' gives an empty long hint.
QString LongHint(const TSchemaActionRow& row)
{
    return QString::fromUtf8(row.Hint).section(u'|', 1);
}

} // namespace

// ---- creation ------------------------------------------------------------------------------------------

TShemaActions::TShemaActions(TShema2DForm& form) : QObject(&form), m_form(form)
{
    // The default file prompt always starts on the first filter entry; only the file name comes
    // back, and the chosen filter index stays local.
    SaveFileName = [](QWidget* parent, const QString& title, const QString& filter, const QString& ext) {
        int index = 1;
        return ChooseSaveFileName(parent, title, filter, ext, index);
    };
    ExportDialog = ShowExportDialog;
    // Returns the picked restore option, 0 to 2 in the dialog's listed order, or -1 when the
    // dialog ends without OK; Restore treats anything outside 0 to 2 as "do nothing".
    RestoreChoice = [this] {
        int index = -1;
        const int result = ExecuteSelectForm(index, QStringLiteral("Восстановление данных"),
                                             QStringLiteral("Восстановить..."), true,
                                             QStringLiteral("Все данные"), QStringLiteral("Порядок ветвей"),
                                             QStringLiteral("Номера и результаты"), &m_form);
        return result == mrOk ? index : -1;
    };
    // Returns the select-all choice only when the dialog ends with OK, otherwise -1; at is the
    // screen point the dialog opens at.
    SelectAllChoice = [this](const QPoint& at) {
        int choice = -1;
        return ExecuteSelectAllForm(choice, at, &m_form) == mrOk ? choice : -1;
    };
    // False when there is no current text block or its editor was not confirmed; TBProp measures
    // and repaints only on true.
    EditCurrentTextBlock = [this](const QPoint& at) {
        TTextBlock2D* block = m_form.CurrentTextBlock();
        return block && EditTextBlock(at, *block, &m_form, &Messages()) == mrOk;
    };
    // The order matters: menus, toolbars and context menus look the actions up by name, so every
    // action must exist first, and the effects are connected last to the finished set.
    CreateActions();
    BuildMenus();
    BuildToolBars();
    BuildContextMenus();
    ConnectEffects();
    // The window's keys and clicks: the rules follow each of them.
    qApp->installEventFilter(this);
}

// Removing the application-wide filter stops eventFilter from being called on a destroyed object.
TShemaActions::~TShemaActions()
{
    qApp->removeEventFilter(this);
}

// Prefers the message service injected into the window and falls back to the program-wide one when
// none is set.
IMessageService& TShemaActions::Messages() const
{
    return m_form.Services().Messages ? *m_form.Services().Messages : ProgramMessages();
}

// Linear search by object name that returns null for an unknown name; every name used in this file
// must therefore be in the action table, since the results are used directly.
QAction* TShemaActions::Action(const QString& name) const
{
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TShemaActions::CreateActions()
{
    const TParams2D& params = Params();
    for (const TSchemaActionRow& row : SchemaActionTable()) {
        const QString name = QString::fromLatin1(row.Name);
        // The editor mode exists with the window: the mouse tools read it.
        QAction* a = name == QLatin1String("ActEditor") ? m_form.ActEditor() : new QAction(&m_form);
        a->setObjectName(name);
        QString caption = QString::fromUtf8(row.Caption);
        // The shown key only decorates the caption after a tab, which menus align in their
        // shortcut column; the working shortcut comes from the separate Shortcut field.
        if (*row.ShownKey)
            caption += u'\t' + QString::fromLatin1(row.ShownKey);
        a->setText(caption);
        a->setIconText(ShortHint(row));
        if (*row.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(row.Shortcut)));
        // With WindowShortcut the keys work anywhere inside the schema window, but not while
        // another top-level window is active.
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(ShortHint(row));
        a->setStatusTip(LongHint(row));
        // Tag and Category stay on the action as dynamic properties that can be read back by name
        // through property().
        a->setProperty("Tag", row.Tag);
        a->setProperty("Category", QString::fromUtf8(row.Category));
        // The toggle commands are: rows the table marks as self-checking, every colouring and
        // pipe-kind row, panel rows with a tag below 6, by-tag rows except tags 4, 8, 19 and 40,
        // and the map and info-window commands.
        const bool checkable = row.SelfCheck || row.Rule == TSchemaRule::Colouring ||
                               row.Rule == TSchemaRule::PipeKind ||
                               (row.Rule == TSchemaRule::Panel && row.Tag < 6) ||
                               (row.Rule == TSchemaRule::ByTag && row.Tag != 4 && row.Tag != 8 &&
                                row.Tag != 19 && row.Tag != 40) ||
                               name == QLatin1String("ActMap") || name == QLatin1String("ActInfoWindow");
        a->setCheckable(checkable);
        // A menu shows the check mark only without the picture.
        a->setIconVisibleInMenu(!checkable);
        // When the picture table has no picture for the name, the icon is null and the action
        // stays without one.
        const QIcon icon = ShemaActionIcon(name);
        if (!icon.isNull())
            a->setIcon(icon);
        // Adding the action to the form lets its shortcut fire even for actions that are placed in
        // no menu or toolbar.
        m_form.addAction(a);
        m_actions << a;
    }
    // The states the settings keep.
    Action(QStringLiteral("ActBranchNapr"))->setChecked(params.BranchArrowVisible);
    // Inverted: the action is checked while ThickBranch is false, and its effect in ConnectEffects
    // writes the negation back.
    Action(QStringLiteral("ActThickBranch"))->setChecked(!params.ThickBranch);
    Action(QStringLiteral("ActGrid"))->setChecked(params.GridVisible);
    Action(QStringLiteral("ActTextBlocksVisible"))->setChecked(params.TextBlockVisible);
    Action(QStringLiteral("ActUzelsNum"))->setChecked(params.VisibleObjects & TParams2D::VisibleUzelNumbers);
    Action(QStringLiteral("ActComment"))->setChecked(params.VisibleObjects & TParams2D::VisibleComments);
    // Devices show as checked only while a pipe kind is chosen; -1 means no pipe, which matches
    // SetPipeKind clearing devices for -1.
    Action(QStringLiteral("ActDevices"))->setChecked(params.DevVisible && params.PipeIndex != -1);
    Action(QStringLiteral("ActOnlyDuct"))->setChecked(params.OnlyDuct);
    Action(QStringLiteral("ActAirNapr"))->setChecked(params.QArrow);
    // The pipe button's default action shows the picture of the stored pipe kind, mapped through
    // PipeKindImage.
    Action(QStringLiteral("ActPipe"))->setIcon(ShemaImage(PipeKindImage(params.PipeIndex)));
    // Bit i of ResultBits checks ResultActions[i]: for example, ResultBits 5 (binary 101) checks
    // ActQ and ActR and unchecks the other eight.
    for (int bit = 0; bit < 10; ++bit)
        Action(QString::fromLatin1(ResultActions[bit]))->setChecked(m_form.ResultBits & (1u << bit));
}

// A "-" entry becomes a separator, and every other entry must be a known action name.
void TShemaActions::AddItems(QMenu* menu, const QStringList& names) const
{
    for (const QString& n : names) {
        if (n == QLatin1String("-"))
            menu->addSeparator();
        else
            menu->addAction(Action(n));
    }
    // The rules are fresh whenever a menu opens.
    if (!menu->property("Updates").toBool()) {
        // The property keeps one menu from being connected twice; an empty name list, as
        // BuildContextMenus passes, only hooks the update onto a menu filled elsewhere.
        menu->setProperty("Updates", true);
        // The const_cast is needed because AddItems is const, while the slot it connects changes
        // the actions.
        connect(menu, &QMenu::aboutToShow, const_cast<TShemaActions*>(this), &TShemaActions::UpdateActions);
    }
}

void TShemaActions::BuildMenus()
{
    auto add = [this](QMenu* menu, const QStringList& names) { AddItems(menu, names); };
    // The window made "Выход" and the seam menus; the frame's save action is
    // put in front of the schema menu by the window.
    QMenu* schema = m_form.MainMenu(QStringLiteral("mnuShema"));
    // The window's exit entry is the last item: it is taken out and put back so that the new
    // entries land above it.
    QAction* exit = schema->actions().value(schema->actions().size() - 1);
    schema->removeAction(exit);
    add(schema, {"ActSavePicture", "ActPrintShema", "-", "ActRefresh", "ActOptions", "ActFind", "-"});
    schema->addAction(exit);

    QMenu* edit = m_form.MainMenu(QStringLiteral("mnuEdit"));
    // The window's editor action is removed and added again so that it comes first among this
    // menu's new items.
    edit->removeAction(m_form.ActEditor());
    add(edit, {"ActEditor", "ActSelectAll", "-", "ActShowHideNumUz", "ActShowHideResUz", "ActShowHideNumBr",
               "ActShowHideResBr", "-", "ActFront", "ActForward", "ActBackvard", "ActBack"});

    QMenu* view = m_form.MainMenu(QStringLiteral("mnuView"));
    // The layer and plan-position submenus are taken out and added back after the new colouring
    // submenu, which fixes their order.
    view->removeAction(m_form.ItemLayers()->menuAction());
    view->removeAction(m_form.ItemPLF()->menuAction());
    QMenu* colours = view->addMenu(QStringLiteral("&Цветовая подсветка"));
    colours->setObjectName(QStringLiteral("ItemColors"));
    add(colours, {"ActStandartColors", "-", "ActLayerColors", "ActColorsPLF", "ActColorsFromP"});
    view->addMenu(m_form.ItemLayers());
    view->addMenu(m_form.ItemPLF());
    view->addSeparator();
    add(view, {"ActBranchNapr", "ActThickBranch", "ActGrid", "ActTextBlocksVisible", "-"});
    QMenu* panels = view->addMenu(QStringLiteral("&Панели инструментов"));
    panels->setObjectName(QStringLiteral("ItemPanels"));
    add(panels, {"ActAllPanels", "ActNoPanels", "-", "ActShemaPanel", "ActEditPanel", "ActViewPanel",
                 "ActScalePanel", "ActWindowPanel", "ActMinePanel"});

    QMenu* mine = m_form.MainMenu(QStringLiteral("mnuMine"));
    m_infoSubmenu = mine->addMenu(QStringLiteral("Информация об участках шахты"));
    m_infoSubmenu->setObjectName(QStringLiteral("ItemInfo"));
    add(m_infoSubmenu, {"ActUzelsNum", "-", "ActBrNum", "ActLen", "ActAngle", "-", "ActComment", "-",
                        "ActDevNums", "ActDevPPZ", "ActDevModels", "ActDevParams"});
    // Kept in a member so that RefreshResultsSubmenu can enable or disable the whole submenu
    // later.
    m_resultsSubmenu = mine->addMenu(QStringLiteral("Результаты расчета"));
    m_resultsSubmenu->setObjectName(QStringLiteral("ItemResults"));
    add(m_resultsSubmenu, {"ActAll", "ActNo", "-", "ActQ", "ActV", "ActR", "Act100i", "ActDP", "ActDZ",
                           "ActH", "-", "ActH1H2", "ActManometer"});
    mine->addSeparator();
    QMenu* pipe = mine->addMenu(QStringLiteral("Трубопровод"));
    pipe->setObjectName(QStringLiteral("ItemPipe"));
    add(pipe, {"ActFirePipe", "ActWaterPipe", "ActAirPipe", "ActDegazPipe", "-", "ActNonePipe"});
    add(mine, {"ActDevices", "ActQArrow", "ActAirNapr"});

    add(m_form.MainMenu(QStringLiteral("mnuWindow")),
        {"ActToMainWindow", "ActInfoWindow", "ActLegend", "ActMap", "-", "ActBranchUzProperties", "-",
         "ActDevicesWindow", "ActEditPipe"});
    add(m_form.MainMenu(QStringLiteral("mnuHelp")), {"ActHelpTechno"});
}

// With instant set, any click on the button opens the menu; otherwise the button runs its default
// action and only its arrow opens the menu. The menu is parented to the button and handed back
// through menu.
QToolButton* TShemaActions::DropDownButton(const char* name, QMenu*& menu, const char* menuName, bool instant)
{
    auto* button = new QToolButton(&m_form);
    button->setObjectName(QString::fromLatin1(name));
    button->setPopupMode(instant ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    menu = new QMenu(button);
    menu->setObjectName(QString::fromLatin1(menuName));
    button->setMenu(menu);
    return button;
}

// names lists the entries after which the menu opens again, so several of them can be toggled in a
// row.
void TShemaActions::ReopenAfter(QMenu* menu, QToolButton* button, const QStringList& names)
{
    // Several entries in a row: the list opens again under its button.
    connect(menu, &QMenu::triggered, this, [this, button, names](QAction* a) {
        if (!names.contains(a->objectName()))
            return;
        // A zero timer defers the reopening until the menu has finished closing; the button's
        // visibility and menu are checked again at that point, and the timer does nothing once the
        // button is gone.
        QTimer::singleShot(0, button, [button] {
            if (button->isVisible() && button->menu())
                button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
        });
    });
}

void TShemaActions::BuildToolBars()
{
    // Works like AddItems but hooks no update, since a toolbar has no opening signal.
    auto add = [this](QToolBar* bar, const QStringList& names) {
        for (const QString& n : names) {
            if (n == QLatin1String("-"))
                bar->addSeparator();
            else
                bar->addAction(Action(n));
        }
    };
    add(m_form.ToolBar(QStringLiteral("ToolBarFile")),
        {"ActSavePicture", "ActPrintShema", "-", "ActRefresh", "ActOptions", "ActFind"});
    add(m_form.ToolBar(QStringLiteral("ToolBarEdit")),
        {"ActEditor", "ActSelectAll", "-", "ActFront", "ActForward", "ActBackvard", "ActBack"});

    QToolBar* view = m_form.ToolBar(QStringLiteral("ToolBarView"));
    m_coloursButton = DropDownButton("BtnColors", m_coloursMenu, "ColorsMenu", true);
    m_coloursButton->setToolTip(QStringLiteral("Цветовая подсветка"));
    // The button's picture follows the stored colouring; UpdateActions and SetColouring keep it in
    // step later.
    m_coloursButton->setIcon(ShemaImage(ColouringImage(Params().ColorPaint)));
    AddItems(m_coloursMenu, {"ActStandartColors", "-", "ActLayerColors", "ActColorsPLF", "ActColorsFromP"});
    view->addWidget(m_coloursButton);
    add(view, {"-", "ActBranchNapr", "ActThickBranch", "ActGrid", "ActTextBlocksVisible"});

    // The zoom box stands first on its toolbar already.
    QToolBar* scale = m_form.ToolBar(QStringLiteral("ToolBarScale"));
    // The new zoom buttons are inserted in front of this box; if the bar were empty, the null
    // anchor would make insertAction append them instead.
    QAction* box = scale->actions().value(0);
    for (const char* n : {"ActIncScaleAuto", "ActDecScaleAuto"})
        scale->insertAction(box, Action(QString::fromLatin1(n)));
    add(scale, {"ActPageScale", "ActPreviousScale", "ActSelectionScale"});

    // Two rows: the window and mine bars do not fit beside the others.
    m_form.insertToolBarBreak(m_form.ToolBar(QStringLiteral("ToolBarWindow")));
    add(m_form.ToolBar(QStringLiteral("ToolBarWindow")),
        {"ActToMainWindow", "ActInfoWindow", "ActLegend", "ActMap", "-", "ActBranchUzProperties",
         "ActDevicesWindow", "ActEditPipe"});

    // The seam and plan-position buttons stand on it already.
    QToolBar* mine = m_form.ToolBar(QStringLiteral("ToolBarMine"));
    // The anchor for everything inserted below: each widget and action goes in front of it, in
    // call order.
    QAction* seams = mine->actions().value(0);
    m_infoButton = DropDownButton("BtnInfo", m_infoMenu, "InfoMenu", true);
    m_infoButton->setToolTip(QStringLiteral("Информация об участках шахты"));
    m_infoButton->setIcon(ShemaActionIcon(QStringLiteral("BtnInfo")));
    const QStringList info = {"ActUzelsNum", "-", "ActBrNum",   "ActLen",    "ActAngle",     "-",
                              "ActComment",  "-", "ActDevNums", "ActDevPPZ", "ActDevModels", "ActDevParams"};
    AddItems(m_infoMenu, info);
    m_resultsButton = DropDownButton("BtnResults", m_resultsMenu, "ResultsMenu", false);
    // The main part of the button runs ActResults, and only its arrow opens the list, because of
    // MenuButtonPopup.
    m_resultsButton->setDefaultAction(Action(QStringLiteral("ActResults")));
    const QStringList results = {"ActNo", "ActAll", "-",    "ActQ", "ActV",    "ActR",         "Act100i",
                                 "ActDP", "ActDZ",  "ActH", "-",    "ActH1H2", "ActManometer", "ActZ"};
    AddItems(m_resultsMenu, results);
    m_pipeButton = DropDownButton("BtnPipe", m_pipeMenu, "PipeMenu", false);
    m_pipeButton->setDefaultAction(Action(QStringLiteral("ActPipe")));
    AddItems(m_pipeMenu, {"ActNonePipe", "ActFirePipe", "ActWaterPipe", "ActAirPipe", "ActDegazPipe"});
    // setDefaultAction took the menu away: the drop-downs come back.
    m_resultsButton->setMenu(m_resultsMenu);
    m_pipeButton->setMenu(m_pipeMenu);
    // Each insertion goes in front of the same anchor, so the buttons read info, results, pipe
    // from left to right.
    for (QToolButton* b : {m_infoButton, m_resultsButton, m_pipeButton})
        mine->insertWidget(seams, b);
    mine->insertSeparator(seams);
    mine->insertAction(seams, Action(QStringLiteral("ActDevices")));
    mine->insertAction(seams, Action(QStringLiteral("ActQArrow")));
    mine->insertSeparator(seams);
    // Separators are dropped from the reopen lists, since only real action names can match a
    // triggered action.
    QStringList infoNames = info;
    infoNames.removeAll(QStringLiteral("-"));
    QStringList resultNames = results;
    resultNames.removeAll(QStringLiteral("-"));
    // Only the info and results lists reopen; the pipe and colouring menus close after a single
    // pick.
    ReopenAfter(m_infoMenu, m_infoButton, infoNames);
    ReopenAfter(m_resultsMenu, m_resultsButton, resultNames);

    add(m_form.ToolBar(QStringLiteral("ToolBarTools")),
        {"ActArrow", "ActMove", "ActIncScale", "ActDecScale", "-", "ActTextBlock"});
}

// In the local add, a null entry stands for a separator; frame actions are added only when there
// is a frame and it provides them.
void TShemaActions::BuildContextMenus()
{
    IFrameWindow* frame = m_form.Frame();
    auto frameAction = [frame](const char* name) {
        return frame ? frame->FrameAction(QString::fromLatin1(name)) : nullptr;
    };
    auto add = [this](QMenu* menu, const QList<QAction*>& items) {
        for (QAction* a : items) {
            if (a)
                menu->addAction(a);
            else
                menu->addSeparator();
        }
    };
    // A named null, so that the item lists read clearly where a separator goes.
    QAction* sep = nullptr;
    auto act = [this](const char* n) { return Action(QString::fromLatin1(n)); };
    QMenu* branch = m_form.ContextMenu(QStringLiteral("ContextMenuBranch"));
    add(branch, {act("ActShowHideNumUz"), act("ActShowHideResUz"), act("ActShowHideNumBr"),
                 act("ActShowHideResBr"), sep});
    // The frame's own action object is added, so choosing it runs the frame's effect.
    if (QAction* split = frameAction("actBranchBreak"))
        branch->addAction(split);
    add(branch, {act("ActEditPipe"), sep, act("ActBranchUzProperties")});

    QMenu* uzel = m_form.ContextMenu(QStringLiteral("ContextMenuUzel"));
    if (QAction* surface = frameAction("actSurfacedUzel")) {
        uzel->addAction(surface);
        uzel->addSeparator();
    }
    add(uzel, {act("ActShowHideNumUz"), act("ActShowHideResUz"), act("ActUpdateUzel"), sep});
    // The same command under the node's own caption.
    QAction* props = uzel->addAction(QStringLiteral("Свойства узла..."));
    props->setObjectName(QStringLiteral("ItemUzelProperties"));
    QAction* common = act("ActBranchUzProperties");
    // The copy gets the common shortcut only for the widget it sits on (WidgetShortcut), so the
    // key is not claimed twice in the window.
    props->setShortcut(common->shortcut());
    props->setShortcutContext(Qt::WidgetShortcut);
    // Triggering the copy forwards to the common action, and the copy's enabled state follows
    // every change of that action.
    connect(props, &QAction::triggered, common, &QAction::trigger);
    connect(common, &QAction::changed, props, [props, common] { props->setEnabled(common->isEnabled()); });

    AddItems(m_form.ContextMenu(QStringLiteral("ContextMenuDevice")), {"ActDevProp", "ActShowHideDevRes"});
    AddItems(m_form.ContextMenu(QStringLiteral("ContextMenuTB")), {"ActTBProp", "ActTBDelete", "ActTBReset"});
    // Hooks the update onto the two menus filled above without adding any items.
    for (const char* name : {"ContextMenuBranch", "ContextMenuUzel"})
        AddItems(m_form.ContextMenu(QString::fromLatin1(name)), {});
}

// QMainWindow asks for this menu on a right-click over its toolbars or docks; a new menu is built
// on each request.
QMenu* TShema2DForm::createPopupMenu()
{
    return m_actions->CreatePanelsMenu(this);
}

// The menu is parented to parent, and AddItems also connects its update to the menu's opening.
QMenu* TShemaActions::CreatePanelsMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    AddItems(menu, {"ActAllPanels", "ActNoPanels", "-", "ActShemaPanel", "ActEditPanel", "ActViewPanel",
                    "ActScalePanel", "ActWindowPanel", "ActMinePanel"});
    return menu;
}

// ---- the update ----------------------------------------------------------------------------------------

TSchemaCommandState TShemaActions::State() const
{
    // A snapshot of everything the table's rules read. The document fields keep their defaults
    // without a document, and the current-object fields are set only while such an object is
    // current.
    const TParams2D& params = Params();
    TSchemaCommandState s;
    IDocumentWindow* child = m_form.ChildForm();
    // A document needs both a child window and a document in the view.
    s.HasDocument = child && m_form.View().Document();
    if (s.HasDocument) {
        const TMine& mine = child->Mine();
        s.HasResults = child->HasResults();
        s.MineHasSeams = mine.Layers().Count() > 0;
        s.MineHasPLF = mine.PLFPositions().Count() > 0;
        // True only when the selection counts other objects and at least one branch.
        s.SelectionHasWorking =
            mine.Selection().OtherCount() > 0 && mine.Selection().CountClass<TBranch>() > 0;
    }
    s.Editor = m_form.ActEditor()->isChecked();
    s.Tool = m_form.Tool;
    s.PipeKind = m_form.PipeKind;
    // The devices state is read from the action's check mark, not from the settings.
    s.DevicesChecked = Action(QStringLiteral("ActDevices"))->isChecked();
    s.MapShown = MapFormShown();
    // isVisibleTo(&m_form) ignores whether the window itself is shown, so these values hold while
    // the window is hidden.
    s.InfoPanelVisible = m_form.InfoPanel()->isVisibleTo(&m_form);
    s.PartResultsShown = PartResultsShown(m_form.ResultBits);
    s.UzelResultsShown = UzelResultsShown(m_form.ResultBits);
    s.VisibleObjects = params.VisibleObjects;
    s.BranchInfo = params.BranchInfo;
    s.DevInfo = params.DevInfo;
    s.ColorPaint = params.ColorPaint;
    if (TBranch* w = m_form.CurrentBranch()) {
        s.HasWorking = true;
        s.WorkingLabelHidden = w->LabelHidden();
        s.WorkingResultShown = w->ResultShown();
    }
    if (TUzel* u = m_form.CurrentUzel()) {
        s.HasNode = true;
        s.NodeLabelHidden = u->LabelHidden();
        s.NodeResultShown = u->ResultShown();
    }
    if (TDevice* d = m_form.CurrentDevice()) {
        s.HasDevice = true;
        s.DeviceLabelHidden = d->LabelHidden();
    }
    // Only the six named bars are read, in ToolBarNames order.
    for (int i = 0; i < 6; ++i)
        s.ToolBarVisible[i] = m_form.ToolBar(QString::fromLatin1(ToolBarNames[i]))->isVisibleTo(&m_form);
    return s;
}

void TShemaActions::UpdateActions()
{
    // The pending flag is cleared first, so a timer scheduled before this direct call does nothing
    // when it fires.
    m_updatePending = false;
    const TSchemaCommandState s = State();
    // The i-th table row describes m_actions[i], because CreateActions appended the actions in
    // table order.
    const auto table = SchemaActionTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const TSchemaActionUpdate u = SchemaActionUpdate(table[i], s);
        QAction* a = m_actions[int(i)];
        a->setEnabled(u.Enabled);
        // Only checkable actions take a check state, so a rule cannot make a plain command look
        // toggled.
        if (u.SetsChecked && a->isCheckable())
            a->setChecked(u.Checked);
        // An empty caption from the rule keeps the current text; a new caption also replaces the
        // tooltip and the status tip.
        if (!u.Caption.isEmpty() && a->text() != u.Caption) {
            a->setText(u.Caption);
            a->setToolTip(u.Caption);
            a->setStatusTip(u.Caption);
        }
        // The Image property remembers the last picture number, so the icon is rebuilt only when
        // that number changes; a negative number keeps the picture.
        if (u.Image >= 0 && a->property("Image").toInt() != u.Image) {
            a->setProperty("Image", u.Image);
            a->setIcon(ShemaImage(u.Image));
        }
    }
    // The toggles of the display settings show them, whoever set them last
    // (the options dialog, a colour profile).
    const TParams2D& params = Params();
    const std::pair<const char*, bool> settings[] = {
        {"ActBranchNapr", params.BranchArrowVisible},
        {"ActThickBranch", !params.ThickBranch},
        {"ActGrid", params.GridVisible},
        {"ActTextBlocksVisible", params.TextBlockVisible},
        {"ActUzelsNum", (params.VisibleObjects & TParams2D::VisibleUzelNumbers) != 0},
        {"ActComment", (params.VisibleObjects & TParams2D::VisibleComments) != 0},
        {"ActOnlyDuct", params.OnlyDuct},
        {"ActAirNapr", params.QArrow},
    };
    for (const auto& [name, on] : settings)
        Action(QString::fromLatin1(name))->setChecked(on);
    // The colouring may change without its command (a new document).
    const int colouring = ColouringImage(s.ColorPaint);
    // An unset property reads as 0 through toInt, so the validity check makes the first call set
    // the icon even when the picture number is 0.
    if (m_coloursButton->property("Image").toInt() != colouring ||
        !m_coloursButton->property("Image").isValid()) {
        m_coloursButton->setProperty("Image", colouring);
        m_coloursButton->setIcon(ShemaImage(colouring));
    }
    RefreshResultsSubmenu();
}

// Folds any number of requests made during one event-loop turn into a single UpdateActions call.
void TShemaActions::ScheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    // The timer is tied to this object, so it never fires after the object is gone; the flag check
    // skips it when UpdateActions has already run directly.
    QTimer::singleShot(0, this, [this] {
        if (m_updatePending)
            UpdateActions();
    });
}

// Sees the events of every object in the application. It returns false except for the window's own
// status tips, so all other events still reach their targets.
bool TShemaActions::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // The long hint goes to the first panel, not over the whole bar.
        if (watched == &m_form) {
            // Only the tip text is passed on; consuming the event keeps QMainWindow from showing
            // the tip across its status bar.
            m_form.HoverUpdate(-1, -1, static_cast<QStatusTipEvent*>(event)->tip(), nullptr, nullptr,
                               nullptr);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Show:
    case QEvent::Hide:
        // Only widgets inside this window count; events of other windows and of objects that are
        // not widgets are ignored.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == &m_form)
            ScheduleUpdate();
        break;
    default:
        break;
    }
    return false;
}

// State() is rebuilt here just for the submenu's rule.
void TShemaActions::RefreshResultsSubmenu()
{
    m_resultsSubmenu->setEnabled(SchemaResultsEnabled(State()));
}

// Of the selected branches, the last one in the selection's iteration order becomes the current
// branch; with no branch selected, the current branch stays as it was.
void TShemaActions::FormActivate()
{
    IDocumentWindow* child = m_form.ChildForm();
    if (child) {
        TBranch* last = nullptr;
        for (TMineObject* o : child->Mine().Selection())
            if (auto* w = dynamic_cast<TBranch*>(o))
                last = w;
        if (last)
            m_form.m_currentBranch = last->WeakRef();
    }
    // Without a current branch, the object information is cleared.
    if (!m_form.CurrentBranch())
        m_form.ShowObjectInfo(nullptr);
    RefreshResultsSubmenu();
    ScheduleUpdate();
}
