/*
 * Builds the message panel of a document window. It holds a list of the lines the checks write, a
 * narrow strip with a button that hides the panel, and a popup menu that goes to a line's source
 * or schema place or clears lines. The panel owns the checks object and registers itself as both
 * its host and its progress sink. Through the panel's forwarding methods the checks reach the
 * window's grids and schema and the frame's status bar. The two go-to actions are enabled only
 * while the current line can be followed. They are recomputed when the current line changes, when
 * the model resets and when rows are removed. Each check run first copies the current options into
 * the checks.
 */
#include "app/document/ChildMessages.h"

#include "app/common/Help.h"
#include "app/common/ToolIcons.h"
#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "model/settings/Config.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TChildMessagePanel::TChildMessagePanel(TChildForm& form) : m_form(form)
{
    // The checks write into m_lines and share the window's busy count, which the frame reads as a
    // hold on input.
    m_checks = std::make_unique<TDocumentChecks>(form.Mine(), m_lines, form.BusyCounter());
    m_checks->SetHost(this);
    m_checks->SetProgress(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The narrow strip at the left edge with the button that hides the panel.
    auto* small = new QWidget;
    small->setObjectName(QStringLiteral("SmallPanel"));
    auto* column = new QVBoxLayout(small);
    column->setContentsMargins(1, 1, 1, 1);
    m_smallButton = new QToolButton;
    m_smallButton->setObjectName(QStringLiteral("SmallBtn"));
    m_smallButton->setAutoRaise(true);
    m_smallButton->setToolTip(QStringLiteral("Сообщения"));
    m_smallButton->setFixedSize(14, 14);
    // An auto-raise button shows nothing but its icon until hovered.
    m_smallButton->setIcon(ToolIcon(QStringLiteral("close")));
    m_smallButton->setIconSize(QSize(10, 10));
    column->addWidget(m_smallButton);
    column->addStretch(1);
    row->addWidget(small);
    // The button toggles the panel through the window, so the frame is notified just as it is for
    // the menu command.
    connect(m_smallButton, &QToolButton::clicked, this, [this] { m_form.ToggleMessagePanel(); });

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("MsgBox"));
    m_list->setModel(&m_lines);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    row->addWidget(m_list, 1);

    // Each action is kept in m_actions so that Action can find it by object name. The category
    // property groups it under the messages.
    auto action = [this](const char* name, const QString& caption, auto handler) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty("category", QStringLiteral("Сообщения"));
        connect(a, &QAction::triggered, this, handler);
        m_actions << a;
        return a;
    };
    QAction* source = action("actGotoSource", QStringLiteral("&Перейти к источнику"), [this] { GotoSource(); });
    QAction* schema = action("actGotoSchema", QStringLiteral("Перейти на с&хему"), [this] { GotoSchema(); });
    QAction* checks = action("actClearChecks", QStringLiteral("Очистить результаты &проверки"),
                             [this] { m_lines.ClearCheckMessages(); });
    QAction* free = action("actClearFreeNums", QStringLiteral("Очистить &свободные номера"),
                           [this] { m_lines.ClearFreeNumberMessages(); });
    QAction* all = action("actClearAll", QStringLiteral("Очистить &все"), [this] {
        m_lines.ClearCheckMessages();
        m_lines.ClearFreeNumberMessages();
    });
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("MessageMenu"));
    m_menu->addAction(source);
    m_menu->addAction(schema);
    m_menu->addSeparator();
    m_menu->addAction(checks);
    m_menu->addAction(free);
    m_menu->addSeparator();
    m_menu->addAction(all);
    // Recomputed just before the menu opens, so the go-to items match the current line.
    connect(m_menu, &QMenu::aboutToShow, this, &TChildMessagePanel::UpdateGotoActions);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_list->viewport()->mapToGlobal(at)); });

    // Enter goes to the source only while the list has the focus. The menu
    // names the key as the keyboard does: the toolkit would say "Return".
    source->setText(source->text() + QStringLiteral("\tEnter"));
    // A separate action carries the keys with WidgetShortcut, so Enter counts only while the list
    // has focus. The visible menu item only names the key.
    auto* enter = new QAction(this);
    enter->setObjectName(QStringLiteral("actGotoSourceKey"));
    enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    enter->setShortcutContext(Qt::WidgetShortcut);
    // Forwarded only while the go-to is enabled, because the key action has no enabled rule of its
    // own.
    connect(enter, &QAction::triggered, source, [source] {
        if (source->isEnabled())
            source->trigger();
    });
    m_list->addAction(enter);
    // A double click goes straight to GotoSource, which checks CanGoto again.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { GotoSource(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TChildMessagePanel::UpdateGotoActions);
    connect(&m_lines, &QAbstractItemModel::modelReset, this, &TChildMessagePanel::UpdateGotoActions);
    connect(&m_lines, &QAbstractItemModel::rowsRemoved, this, &TChildMessagePanel::UpdateGotoActions);
    // Sets the starting state before any line exists.
    UpdateGotoActions();
}

TChildMessagePanel::~TChildMessagePanel()
{
    // The view is detached from the model, and the checks that write into m_lines are freed here,
    // before the other members are destroyed.
    m_list->setModel(nullptr);
    m_checks.reset();
}

QAction* TChildMessagePanel::Action(const QString& name) const
{
    // A linear search by object name that returns nullptr for an unknown name.
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

int TChildMessagePanel::SelectedRow() const
{
    const QModelIndex current = m_list->currentIndex();
    // -1 when there is no current line.
    return current.isValid() ? current.row() : -1;
}

void TChildMessagePanel::UpdateGotoActions()
{
    const bool can = m_lines.CanGoto(SelectedRow());
    // Both names are created in the constructor, so both lookups find their action.
    for (const char* name : {"actGotoSource", "actGotoSchema"})
        Action(QString::fromLatin1(name))->setEnabled(can);
}

void TChildMessagePanel::GotoSource()
{
    const int row = SelectedRow();
    // Checked again because the command can arrive from the menu, a key or a double click.
    if (m_lines.CanGoto(row))
        m_lines.GotoSource(row, m_form.Mine(), *this, m_form.Messages());
}

void TChildMessagePanel::GotoSchema()
{
    const int row = SelectedRow();
    if (m_lines.CanGoto(row))
        m_lines.GotoSchema(row, m_form.Mine(), *this);
}

void TChildMessagePanel::PrepareRun()
{
    // Warnings are shown when there is no configuration.
    m_checks->Options().ShowWarnings = Config ? Config->ShowWarnings : true;
    m_checks->Options().UseProjectedPipes = m_form.UseProjectedPipes();
}

void TChildMessagePanel::CheckTopology()
{
    PrepareRun();
    m_checks->CheckTopology();
}

void TChildMessagePanel::CheckWaterPipes()
{
    PrepareRun();
    m_checks->CheckPipeline();
}

void TChildMessagePanel::FindFreeNumbers()
{
    PrepareRun();
    m_checks->FindFreeNumbers();
}

QString TChildMessagePanel::IsolatedDeviceNumbers() const
{
    return m_checks->IsolatedDeviceNumbers();
}

void TChildMessagePanel::ShowTopologyPage()
{
    m_form.TabSet()->setCurrentIndex(0);
}

bool TChildMessagePanel::MessagePanelVisible() const
{
    // Reads the panel's own hidden flag, so the answer holds while the window is off the screen.
    return !isHidden();
}

void TChildMessagePanel::ShowMessagePanel()
{
    // Only a hidden panel is toggled, so this call never hides the panel.
    if (isHidden())
        m_form.ToggleMessagePanel();
}

void TChildMessagePanel::SelectMessageLine(int row)
{
    const QModelIndex index = m_lines.index(row, 0);
    // An invalid index leaves the current line and the scroll position as they were.
    if (index.isValid()) {
        m_list->setCurrentIndex(index);
        m_list->scrollTo(index);
    }
}

bool TChildMessagePanel::GotoUzel(TUzel* node)
{
    return m_form.GotoUzel(node);
}

bool TChildMessagePanel::GotoBranch(TBranch* working)
{
    return m_form.GotoBranch(working, false);
}

void TChildMessagePanel::GotoDevice(TDevice* device)
{
    m_form.GotoDevice(device);
}

void TChildMessagePanel::ShowOnSchema(TMineObject* object, TMsgKind kind)
{
    // The lines find nodes, workings and devices of fire-fighting pipes only.
    switch (kind) {
    case mkUzel:
        m_form.ShowOnSchema(object, TSchemaObjectKind::Uzel);
        break;
    case mkBranch:
        m_form.ShowOnSchema(object, TSchemaObjectKind::Branch);
        break;
    case mkDevice:
        m_form.ShowOnSchema(object, TSchemaObjectKind::Device);
        break;
    case mkNone:
    // Lines without an object and gas-device lines have no place on the schema, so nothing happens
    // for them.
    case mkGasDevice:
        break;
    }
}

void TChildMessagePanel::StartProgress(const QString& text, int min, int step, int max)
{
    // Each progress call, here and below, is silently dropped when the window has no frame.
    if (TMainForm* frame = m_form.Frame())
        frame->StartProgress(text, min, step, max);
}

void TChildMessagePanel::SetStatusText(const QString& text)
{
    if (TMainForm* frame = m_form.Frame())
        frame->SetStatusText(text);
}

void TChildMessagePanel::SetProgress(int position)
{
    if (TMainForm* frame = m_form.Frame())
        frame->SetProgress(position);
}

void TChildMessagePanel::StepProgress(int delta)
{
    if (TMainForm* frame = m_form.Frame())
        frame->StepProgress(delta);
}

void TChildMessagePanel::EndProgress()
{
    if (TMainForm* frame = m_form.Frame())
        frame->EndProgress();
}

std::unique_ptr<IChildChecks> CreateMessagePanel(TChildForm& form)
{
    return std::make_unique<TChildMessagePanel>(form);
}
