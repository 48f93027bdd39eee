/*
 * Builds the schema window's QActions from the action table and places them in the window's
 * existing menus, toolbars, drop-down buttons and context menus. It keeps their enabled and
 * checked states current. State() reads a fresh snapshot of the window and UpdateActions applies
 * every rule from it. ScheduleUpdate folds repeated requests into one zero-delay timer, fed by an
 * application-wide event filter, by menus opening and by window activation. The dialog hooks are
 * std::function members given defaults in the constructor so callers can replace them. Actions
 * must exist before the menus and toolbars are built, since the builders fetch them from the set.
 */
#include "schema2d/commands/SchemaActions.h"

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
#include "model/settings/Config.h"
#include "schema2d/commands/FindCommands.h"
#include "schema2d/commands/OptionsCommand.h"
#include "schema2d/commands/SchemaPrinting.h"
#include "schema2d/commands/SchemaIcons.h"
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
#include <QDir>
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

using S = TSchemaAction;
// An empty optional: AddItems and the toolbar builder turn it into a separator.
const TSchemaEntry Sep;

} // namespace

// ---- creation ------------------------------------------------------------------------------------------

TSchemaActions::TSchemaActions(TShema2DForm& form) : QObject(&form), m_form(form)
{
    // The dialog opens in ExportFolder; while that is empty it opens in the user's images folder
    // under the documents folder, which mkpath creates along with any missing parents.
    SaveFileName = [this](QWidget* parent, const QString& title, const QString& filter, const QString& ext) {
        int index = 1;
        QString folder = ExportFolder;
        if (folder.isEmpty()) {
            // The user's own, made at its first use.
            folder = UserImagesFolder(EnvironmentInForce().DocumentsFolder);
            QDir().mkpath(folder);
        }
        return ChooseSaveFileNameIn(parent, title, filter, ext, index, folder);
    };
    ExportDialog = [this](const TSchemaPrintSource& source, const QString& fileName, const TRect& visibleRect,
                          const TRect& wholeRect, TImageKind kind, IMessageService& messages, QWidget* parent) {
        // The window may have no frame; the export then runs without the frame's progress display.
        IFrameWindow* frame = m_form.Frame();
        return ShowExportDialog(source, fileName, visibleRect, wholeRect, kind, messages, parent,
                                frame ? &frame->FrameProgress() : nullptr);
    };
    RestoreChoice = [this] {
        int index = -1;
        const int result = ExecuteSelectForm(index, QStringLiteral("Восстановление данных"),
                                             QStringLiteral("Восстановить..."), true,
                                             QStringLiteral("Все данные"), QStringLiteral("Порядок ветвей"),
                                             QStringLiteral("Номера и результаты"), &m_form);
        // Any result other than OK gives -1, the cancelled value, so callers need not know the
        // dialog's result codes.
        return result == mrOk ? index : -1;
    };
    SelectAllChoice = [this](const QPoint& at) {
        int choice = -1;
        // Same pattern: the choice is returned only on OK, otherwise -1.
        return ExecuteSelectAllForm(choice, at, &m_form) == mrOk ? choice : -1;
    };
    EditCurrentTextBlock = [this](const QPoint& at) {
        TTextBlock2D* block = m_form.CurrentTextBlock();
        // With no current text block the editor is not opened and the result is false.
        return block &&
               EditTextBlock(at, *block, &m_form, &Messages(), &m_form.Paint().BackBuffer.Canvas()) == mrOk;
    };
    // Order matters: CreateActions fills the set that the three builders then read through
    // Action().
    CreateActions();
    BuildMenus();
    BuildToolBars();
    BuildContextMenus();
    connect(&form, &TShema2DForm::Activated, this, &TSchemaActions::FormActivate);
    // The filter hands the window its status tips (the menu bar's too, when
    // it had the focus): it goes before the window's members do.
    connect(&form, &TShema2DForm::Destroying, this, [this] {
        qApp->removeEventFilter(this);
        disconnect(&m_form, nullptr, this, nullptr);
        // A timer already queued by ScheduleUpdate checks m_updatePending, so clearing it here
        // stops a pending update from touching the window after it is destroyed.
        m_updatePending = false;
    });
    // The window's keys and clicks: the rules follow each of them.
    qApp->installEventFilter(this);
}

TSchemaActions::~TSchemaActions()
{
    qApp->removeEventFilter(this);
}

IMessageService& TSchemaActions::Messages() const
{
    // Dereferences the window's message service, which must be set before any effect that calls
    // this.
    return *m_form.Services().Messages;
}

void TSchemaActions::CreateActions()
{
    TActionLook look;
    look.Icon = SchemaActionIcon;
    look.Image = SchemaImage;
    look.IconTextFromHint = true;
    look.CheckMarkInMenus = true;
    // The editor mode exists with the window: the mouse tools read it.
    m_actions.Create(
        ActionTable(), m_form, *this, look, [this] { ScheduleUpdate(); },
        [this](TSchemaAction id) { return id == S::Editor ? m_form.ActEditor() : nullptr; });
    // The result values are the window's own, not the settings'.
    for (int r = 0; r < SchemaResultCount; ++r)
        ResultAction(TSchemaResult(r))->setChecked(m_form.ResultBits & SchemaResultBit(TSchemaResult(r)));
    // The toggles of the settings take their check marks from their rules.
    m_actions.Update(State());
}

void TSchemaActions::AddItems(QMenu* menu, std::initializer_list<TSchemaEntry> entries) const
{
    for (const TSchemaEntry& entry : entries) {
        // An empty entry, such as Sep, becomes a separator.
        if (!entry)
            menu->addSeparator();
        else
            menu->addAction(Action(*entry));
    }
    // The rules are fresh whenever a menu opens.
    if (!menu->property("Updates").toBool()) {
        menu->setProperty("Updates", true);
        // const_cast is needed because AddItems is const while connect needs a non-const receiver
        // for the slot.
        connect(menu, &QMenu::aboutToShow, const_cast<TSchemaActions*>(this), &TSchemaActions::UpdateActions);
    }
}

void TSchemaActions::BuildMenus()
{
    auto add = [this](QMenu* menu, std::initializer_list<TSchemaEntry> entries) { AddItems(menu, entries); };
    // The window made "Выход" and the seam menus; the frame's save action is
    // put in front of the schema menu by the window.
    QMenu* schema = m_form.MainMenu(TSchemaMenu::Schema);
    // The window added the exit item last; taking it out and adding it back keeps it at the
    // bottom, after the new items. value() gives null on an empty menu.
    QAction* exit = schema->actions().value(schema->actions().size() - 1);
    schema->removeAction(exit);
    add(schema, {S::SavePicture, S::PrintSchema, Sep, S::Refresh, S::Options, S::Find, Sep});
    schema->addAction(exit);

    QMenu* edit = m_form.MainMenu(TSchemaMenu::Edit);
    // The window's editor action is removed so that add puts it first in the edit menu.
    edit->removeAction(m_form.ActEditor());
    add(edit, {S::Editor, S::SelectAll, Sep, S::ShowHideNumUz, S::ShowHideResUz, S::ShowHideNumBr,
               S::ShowHideResBr, Sep, S::Front, S::Forward, S::Backvard, S::Back});

    QMenu* view = m_form.MainMenu(TSchemaMenu::View);
    // Layers and PLF are taken out and added back after the new colours submenu. The view menu
    // then reads colours, layers, PLF, a separator, then the toggles.
    view->removeAction(m_form.ItemLayers()->menuAction());
    view->removeAction(m_form.ItemPLF()->menuAction());
    QMenu* colours = view->addMenu(QStringLiteral("&Цветовая подсветка"));
    colours->setObjectName(QStringLiteral("ItemColors"));
    add(colours, {S::StandartColors, Sep, S::LayerColors, S::ColorsPLF, S::ColorsFromP});
    view->addMenu(m_form.ItemLayers());
    view->addMenu(m_form.ItemPLF());
    view->addSeparator();
    add(view, {S::BranchNapr, S::ThickBranch, S::Grid, S::TextBlocksVisible, Sep});
    QMenu* panels = view->addMenu(QStringLiteral("&Панели инструментов"));
    panels->setObjectName(QStringLiteral("ItemPanels"));
    add(panels, {S::AllPanels, S::NoPanels, Sep, S::SchemaPanel, S::EditPanel, S::ViewPanel, S::ScalePanel,
                 S::WindowPanel, S::MinePanel});

    QMenu* mine = m_form.MainMenu(TSchemaMenu::Mine);
    m_infoSubmenu = mine->addMenu(QStringLiteral("Информация об участках шахты"));
    m_infoSubmenu->setObjectName(QStringLiteral("ItemInfo"));
    add(m_infoSubmenu, {S::UzelsNum, Sep, S::BrNum, S::Len, S::Angle, Sep, S::Comment, Sep, S::DevNums,
                        S::DevPPZ, S::DevModels, S::DevParams});
    m_resultsSubmenu = mine->addMenu(QStringLiteral("Результаты расчета"));
    m_resultsSubmenu->setObjectName(QStringLiteral("ItemResults"));
    add(m_resultsSubmenu,
        {S::All, S::No, Sep, S::Q, S::V, S::R, S::Hydro100i, S::DP, S::DZ, S::H, Sep, S::H1H2, S::Manometer});
    mine->addSeparator();
    QMenu* pipe = mine->addMenu(QStringLiteral("Трубопровод"));
    pipe->setObjectName(QStringLiteral("ItemPipe"));
    add(pipe, {S::FirePipe, S::WaterPipe, S::AirPipe, S::DegazPipe, Sep, S::NonePipe});
    add(mine, {S::Devices, S::QArrow, S::AirNapr});

    add(m_form.MainMenu(TSchemaMenu::Window), {S::ToMainWindow, S::InfoWindow, S::Legend, S::Map, Sep,
                                               S::BranchUzProperties, Sep, S::DevicesWindow, S::EditPipe});
    add(m_form.MainMenu(TSchemaMenu::Help), {S::HelpTechno});
}

QToolButton* TSchemaActions::DropDownButton(const char* name, QMenu*& menu, const char* menuName, bool instant)
{
    auto* button = new QToolButton(&m_form);
    button->setObjectName(QString::fromLatin1(name));
    // An instant button opens its menu on any click; the other mode runs the button's action and
    // opens the menu only from its arrow.
    button->setPopupMode(instant ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    // The menu is parented to its button and is deleted with it; the caller receives it through
    // the reference.
    menu = new QMenu(button);
    menu->setObjectName(QString::fromLatin1(menuName));
    button->setMenu(menu);
    return button;
}

void TSchemaActions::ReopenAfter(QMenu* menu, QToolButton* button)
{
    // Several entries in a row: the list opens again under its button after
    // a choice made in it. Its actions pass through its triggered signal from
    // the main menu and their keys as well; a choice in the list closes the
    // list first, so that only then is it marked as just closed.
    connect(menu, &QMenu::aboutToHide, this, [menu] {
        menu->setProperty("JustClosed", true);
        // The zero-delay timer clears the flag on the next event-loop turn. A triggered signal in
        // the same turn as the hide, which is a choice made in this list, still sees it set. A
        // trigger from the main menu or a key comes in a later turn and sees it cleared.
        QTimer::singleShot(0, menu, [menu] { menu->setProperty("JustClosed", false); });
    });
    connect(menu, &QMenu::triggered, this, [button, menu](QAction* a) {
        // Actions of other menus that reach this signal are ignored as well.
        if (!menu->property("JustClosed").toBool() || !menu->actions().contains(a))
            return;
        menu->setProperty("JustClosed", false);
        // The popup is deferred so the closing menu finishes first; it is skipped if the button
        // was hidden or lost its menu meanwhile.
        QTimer::singleShot(0, button, [button] {
            if (button->isVisible() && button->menu())
                button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
        });
    });
}

void TSchemaActions::BuildToolBars()
{
    auto add = [this](QToolBar* bar, std::initializer_list<TSchemaEntry> entries) {
        for (const TSchemaEntry& entry : entries) {
            if (!entry)
                bar->addSeparator();
            else
                bar->addAction(Action(*entry));
        }
    };
    add(m_form.ToolBar(TSchemaToolBar::File),
        {S::SavePicture, S::PrintSchema, Sep, S::Refresh, S::Options, S::Find});
    add(m_form.ToolBar(TSchemaToolBar::Edit),
        {S::Editor, S::SelectAll, Sep, S::Front, S::Forward, S::Backvard, S::Back});

    QToolBar* view = m_form.ToolBar(TSchemaToolBar::View);
    m_coloursButton = DropDownButton("BtnColors", m_coloursMenu, "ColorsMenu", true);
    m_coloursButton->setToolTip(QStringLiteral("Цветовая подсветка"));
    // The starting icon follows the current colouring; UpdateActions later records it in the
    // button's "Image" property.
    m_coloursButton->setIcon(SchemaImage(ColouringImage(m_form.Params().ColorPaint)));
    AddItems(m_coloursMenu, {S::StandartColors, Sep, S::LayerColors, S::ColorsPLF, S::ColorsFromP});
    view->addWidget(m_coloursButton);
    add(view, {Sep, S::BranchNapr, S::ThickBranch, S::Grid, S::TextBlocksVisible});

    // The zoom box stands first on its toolbar already.
    QToolBar* scale = m_form.ToolBar(TSchemaToolBar::Scale);
    // Inserting before the zoom box puts the two auto-scale actions in front of it; add then
    // appends the remaining scale actions after it.
    QAction* box = scale->actions().value(0);
    for (TSchemaAction id : {S::IncScaleAuto, S::DecScaleAuto})
        scale->insertAction(box, Action(id));
    add(scale, {S::PageScale, S::PreviousScale, S::SelectionScale});

    // Two rows: the window and mine bars do not fit beside the others.
    m_form.insertToolBarBreak(m_form.ToolBar(TSchemaToolBar::Window));
    add(m_form.ToolBar(TSchemaToolBar::Window), {S::ToMainWindow, S::InfoWindow, S::Legend, S::Map, Sep,
                                                 S::BranchUzProperties, S::DevicesWindow, S::EditPipe});

    // The seam and plan-position buttons stand on it already.
    QToolBar* mine = m_form.ToolBar(TSchemaToolBar::Mine);
    // Everything below is inserted before the seams entry: the three buttons, a separator,
    // Devices, QArrow and a second separator, all ahead of the seams controls.
    QAction* seams = mine->actions().value(0);
    m_infoButton = DropDownButton("BtnInfo", m_infoMenu, "InfoMenu", true);
    m_infoButton->setToolTip(QStringLiteral("Информация об участках шахты"));
    m_infoButton->setIcon(SchemaActionIcon(QStringLiteral("BtnInfo")));
    AddItems(m_infoMenu, {S::UzelsNum, Sep, S::BrNum, S::Len, S::Angle, Sep, S::Comment, Sep, S::DevNums,
                          S::DevPPZ, S::DevModels, S::DevParams});
    m_resultsButton = DropDownButton("BtnResults", m_resultsMenu, "ResultsMenu", false);
    // A plain click on the results and pipe buttons runs the Results and Pipe actions; only their
    // arrows open the lists.
    m_resultsButton->setDefaultAction(Action(S::Results));
    AddItems(m_resultsMenu, {S::No, S::All, Sep, S::Q, S::V, S::R, S::Hydro100i, S::DP, S::DZ, S::H, Sep,
                             S::H1H2, S::Manometer, S::Z});
    m_pipeButton = DropDownButton("BtnPipe", m_pipeMenu, "PipeMenu", false);
    m_pipeButton->setDefaultAction(Action(S::Pipe));
    AddItems(m_pipeMenu, {S::NonePipe, S::FirePipe, S::WaterPipe, S::AirPipe, S::DegazPipe});
    // setDefaultAction took the menu away: the drop-downs come back.
    m_resultsButton->setMenu(m_resultsMenu);
    m_pipeButton->setMenu(m_pipeMenu);
    for (QToolButton* b : {m_infoButton, m_resultsButton, m_pipeButton})
        mine->insertWidget(seams, b);
    mine->insertSeparator(seams);
    mine->insertAction(seams, Action(S::Devices));
    mine->insertAction(seams, Action(S::QArrow));
    mine->insertSeparator(seams);
    // Only the info and results lists reopen after a choice; the pipe list closes normally.
    ReopenAfter(m_infoMenu, m_infoButton);
    ReopenAfter(m_resultsMenu, m_resultsButton);

    add(m_form.ToolBar(TSchemaToolBar::Tools),
        {S::Arrow, S::Move, S::IncScale, S::DecScale, Sep, S::TextBlock});
}

void TSchemaActions::BuildContextMenus()
{
    IFrameWindow* frame = m_form.Frame();
    // With no frame, the frame's actions are left out of the context menus.
    auto frameAction = [frame](TFrameAction id) { return frame ? frame->FrameAction(id) : nullptr; };
    auto add = [this](QMenu* menu, const QList<QAction*>& items) {
        for (QAction* a : items) {
            if (a)
                menu->addAction(a);
            else
                menu->addSeparator();
        }
    };
    // A null item is the local add's separator marker.
    QAction* sep = nullptr;
    auto act = [this](TSchemaAction id) { return Action(id); };
    QMenu* branch = m_form.ContextMenu(TSchemaContextMenu::Branch);
    add(branch,
        {act(S::ShowHideNumUz), act(S::ShowHideResUz), act(S::ShowHideNumBr), act(S::ShowHideResBr), sep});
    if (QAction* split = frameAction(TFrameAction::BranchBreak))
        branch->addAction(split);
    add(branch, {act(S::EditPipe), sep, act(S::BranchUzProperties)});

    QMenu* uzel = m_form.ContextMenu(TSchemaContextMenu::Uzel);
    if (QAction* surface = frameAction(TFrameAction::SurfacedUzel)) {
        uzel->addAction(surface);
        uzel->addSeparator();
    }
    add(uzel, {act(S::ShowHideNumUz), act(S::ShowHideResUz), act(S::UpdateUzel), sep});
    // The same command under the node's own caption.
    QAction* props = uzel->addAction(QStringLiteral("Свойства узла..."));
    props->setObjectName(QStringLiteral("ItemUzelProperties"));
    QAction* common = act(S::BranchUzProperties);
    props->setShortcut(common->shortcut());
    props->setShortcutContext(Qt::WidgetShortcut);
    connect(props, &QAction::triggered, common, &QAction::trigger);
    connect(common, &QAction::changed, props, [props, common] { props->setEnabled(common->isEnabled()); });

    AddItems(m_form.ContextMenu(TSchemaContextMenu::Device), {S::DevProp, S::ShowHideDevRes});
    AddItems(m_form.ContextMenu(TSchemaContextMenu::TextBlock), {S::TBProp, S::TBDelete, S::TBReset});
    // An empty list adds no items; it only hooks the branch and node menus, filled by the local
    // add, to the update on opening.
    for (TSchemaContextMenu menu : {TSchemaContextMenu::Branch, TSchemaContextMenu::Uzel})
        AddItems(m_form.ContextMenu(menu), {});
}

QMenu* TShema2DForm::createPopupMenu()
{
    // QMainWindow calls this for its toolbar context menu, shows the new menu and deletes it
    // afterwards.
    return m_actions->CreatePanelsMenu(this);
}

QMenu* TSchemaActions::CreatePanelsMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    AddItems(menu, {S::AllPanels, S::NoPanels, Sep, S::SchemaPanel, S::EditPanel, S::ViewPanel, S::ScalePanel,
                    S::WindowPanel, S::MinePanel});
    return menu;
}

// ---- the update ----------------------------------------------------------------------------------------

TSchemaCommandState TSchemaActions::State() const
{
    const TParams2D& params = m_form.Params();
    TSchemaCommandState s;
    IDocumentWindow* child = m_form.ChildForm();
    // Document-dependent fields are read only with both a child window and a document; otherwise
    // they keep their defaults.
    s.HasDocument = child && m_form.View().Document();
    if (s.HasDocument) {
        const TMine& mine = child->Mine();
        s.HasResults = child->HasResults();
        s.MineHasSeams = mine.Layers().Count() > 0;
        s.MineHasPLF = mine.PLFPositions().Count() > 0;
        // Requires at least one TBranch in the selection, on top of OtherCount being above zero.
        s.SelectionHasWorking =
            mine.Selection().OtherCount() > 0 && mine.Selection().CountClass<TBranch>() > 0;
    }
    s.Editor = m_form.ActEditor()->isChecked();
    s.Tool = m_form.ToolKind();
    s.PipeKind = int(m_form.View().PipeKind);
    s.MapShown = MapFormShown();
    // isVisibleTo the window gives the panel's and toolbars' own visibility, unaffected by whether
    // the window itself is shown.
    s.InfoPanelVisible = m_form.InfoPanel()->isVisibleTo(&m_form);
    s.PartResultsShown = PartResultsShown(m_form.ResultBits);
    s.UzelResultsShown = UzelResultsShown(m_form.ResultBits);
    s.Params = params;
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
    for (int i = 0; i < SchemaPanelCount; ++i)
        s.ToolBarVisible[i] = m_form.ToolBar(TSchemaToolBar(i))->isVisibleTo(&m_form);
    return s;
}

void TSchemaActions::UpdateActions()
{
    // Cleared first so that a queued timer which fires afterwards finds nothing pending and skips
    // a second pass.
    m_updatePending = false;
    const TSchemaCommandState s = State();
    m_actions.Update(s);
    // The colouring may change without its command (a new document).
    const int colouring = ColouringImage(s.Params.ColorPaint);
    // The isValid check covers the first pass, when the property is unset. For example, with
    // colouring 0, toInt() on the unset property also gives 0 and would match, but the property is
    // still invalid, so the icon is set once.
    if (m_coloursButton->property("Image").toInt() != colouring ||
        !m_coloursButton->property("Image").isValid()) {
        m_coloursButton->setProperty("Image", colouring);
        m_coloursButton->setIcon(SchemaImage(colouring));
    }
    RefreshResultsSubmenu();
}

void TSchemaActions::ScheduleUpdate()
{
    // Many events in one turn lead to one update. For example, a mouse release filtered for a
    // widget and then for each of its parents makes several calls but runs UpdateActions only
    // once.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_updatePending)
            UpdateActions();
    });
}

bool TSchemaActions::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // A status tip travels up the widget chain to the window. Returning true here keeps the
    // default status bar display from also showing it.
    case QEvent::StatusTip:
        // The long hint goes to the first panel, not over the whole bar.
        if (watched == &m_form) {
            m_form.HoverUpdate(-1, -1, static_cast<QStatusTipEvent*>(event)->tip(), nullptr, nullptr,
                               nullptr);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Show:
    case QEvent::Hide:
        // Popup menus are windows of their own, so their events do not match here; menus are
        // updated through aboutToShow instead.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == &m_form)
            ScheduleUpdate();
        break;
    default:
        break;
    }
    // Every event continues to its target; the filter only observes, apart from the status tip
    // handled above.
    return false;
}

void TSchemaActions::RefreshResultsSubmenu()
{
    // Enables or disables the whole submenu from a freshly built state rather than from the last
    // update.
    m_resultsSubmenu->setEnabled(SchemaResultsEnabled(State()));
}

void TSchemaActions::FormActivate()
{
    IDocumentWindow* child = m_form.ChildForm();
    if (child) {
        TBranch* last = nullptr;
        // The current branch becomes the last TBranch met while iterating the selection. With no
        // branch selected, the current branch is left as it was.
        for (TMineObject* o : child->Mine().Selection())
            if (auto* w = dynamic_cast<TBranch*>(o))
                last = w;
        if (last)
            m_form.Current().Branch = last->WeakRef();
    }
    // When no current branch exists after this, the object info display is cleared.
    if (!m_form.CurrentBranch())
        m_form.ShowObjectInfo(nullptr);
    RefreshResultsSubmenu();
    ScheduleUpdate();
}
