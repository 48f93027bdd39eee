/*
 * Runs the pump dialog. In editor mode it adds, renames, copies and deletes pumps and edits each
 * pump's ranges and points, both in the grid and by dragging on the graph. In select mode it takes
 * two flows from the scroll bars, reads the curve at those flows and fits A and B for
 * ShowPumpDialog to hand back. The constructor fills the global PumpList from the pump files and
 * the destructor empties it. Current() follows the list box row into that list, ShowPump loads the
 * pump into every control, and ComputeOperating refreshes the operating values. Throwing handlers
 * run inside Guard, and changes are saved only on closing with m_modified set.
 */
#include "editors/catalogues/PumpUnit.h"

#include "app/common/Application.h"
#include "app/common/Help.h"
#include "app/common/QtInputService.h"
#include "app/common/QtMessageService.h"
#include "model/base/InputService.h"
#include "model/base/MessageService.h"
#include "model/base/NumberText.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/catalogues/PumpList.h"
#include "model/document/ColumnValues.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Help context shared by SetHelpContext in the constructor and by the Help button.
constexpr int kHelpContext = 73;
// Caption of the input box that asks for a pump's name in AddPump.
const QString kPumpCaption = QStringLiteral("Насос");

// Characters a name may not hold: they would leave the database folder or
// could not be a file name on every system.
bool HasForbiddenChars(const QString& name, const QString& chars)
{
    // True as soon as any one of chars occurs in name. An empty chars string finds nothing.
    for (QChar c : chars)
        if (name.contains(c))
            return true;
    return false;
}

// Never returns: the EPumpError leaves the calling handler, and the Guard around it reports the
// message.
[[noreturn]] void RaiseForbiddenChars()
{
    throw EPumpError(
        QStringLiteral("Название модели не может содержать символы \":\", \"/\", \"\\\", \";\""));
}

// existing is the index of a pump that already carries the name, or -1 when there is none. The
// empty check comes first, so an empty answer is always reported as empty.
void CheckNewName(const QString& name, int existing)
{
    if (name.isEmpty())
        throw EPumpError(QStringLiteral("Название насоса не может быть пустым !"));
    if (existing >= 0)
        throw EPumpError(QStringLiteral("Насос с указанным названием уже существует!\r\n"
                                        "Для ввода нового насоса требуется ввести оригинальное название."));
}

// Used for H1, H2, A and B, which ComputeOperating fills and the user never types.
QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

} // namespace

// The grid's cell editor: the key filter of number edits, Enter commits
// through the dialog, leaving the cell drops what was typed.
class TPumpPointDelegate : public QStyledItemDelegate {
public:
    // Parented to the form, so it is destroyed with it. m_form gives access to the grid and to
    // CommitCell.
    TPumpPointDelegate(TEditPumpForm* form) : QStyledItemDelegate(form), m_form(form) { }

    // A plain line edit; the base delegate's setEditorData puts the cell's text into it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("PointEditor"));
        return e;
    }
    // Left empty so that Qt's own commit, on focus-out or Tab, writes nothing. Only CommitCell
    // changes the pump, and the grid is then rebuilt from it.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { }

protected:
    // The base delegate installs this filter on every editor it creates, so every key typed into a
    // cell passes through here first.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter commits through CommitCell under Guard. The editor closes only when the commit
            // succeeded; on a bad number or an out-of-range value the error is reported and the
            // text stays for correction. The key is consumed so the base delegate neither commits
            // nor closes.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                const QModelIndex index = m_form->m_grid->currentIndex();
                const QString text = editor->text();
                bool done = false;
                m_form->Guard([&] { return done = m_form->CommitCell(index.row(), index.column(), text); });
                if (done)
                    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
            // Escape is left to the base delegate, which closes the editor and drops the text.
            if (key->key() == Qt::Key_Escape)
                return QStyledItemDelegate::eventFilter(object, event);
            const QString t = key->text();
            // Printable characters and backspace (code 8) go through FilterNumberKey; a null
            // answer means the key is refused and swallowed. Accepted keys return false so the
            // line edit receives them.
            if (!t.isEmpty() && (t[0].isPrint() || t[0] == QChar(8))) {
                if (FilterNumberKey(t[0], true).isNull())
                    return true;
                return false;
            }
            // Cursor and deletion keys within the text reach the line edit.
            if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Left ||
                key->key() == Qt::Key_Right || key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                key->key() == Qt::Key_Delete)
                return false;
            // Tab and Backtab move to the neighbouring cell through the base delegate. Because
            // setModelData is empty, the text is not committed.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                return QStyledItemDelegate::eventFilter(object, event);
            // Every other key is swallowed, Up and Down among them, so they neither move the cell
            // nor close the editor.
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TEditPumpForm* m_form;
};

// Both flags start from selectMode, but only m_selectMode changes later, when the editor check box
// is toggled. When no services are given, the program's message and input boxes are used.
TEditPumpForm::TEditPumpForm(bool selectMode, TPumpDialogServices services, QWidget* parent)
    : QDialog(parent), m_selectMode(selectMode), m_selectionDialog(selectMode),
      m_services(std::move(services))
{
    m_messages = &GivenMessages(m_services.Messages, "EditPumpForm");
    m_inputs = m_services.Inputs ? m_services.Inputs : &ProgramInputs();
    setObjectName(QStringLiteral("EditPumpForm"));
    setWindowTitle(QStringLiteral("Насосы"));
    SetHelpContext(this, kHelpContext);
    BuildForm();

    // The box is enabled only when the dialog was opened for selection. In that case the user can
    // switch to editing, while a dialog opened as an editor stays an editor.
    m_cbEditor->setChecked(!m_selectMode);
    m_cbEditor->setEnabled(m_selectMode);

    // The list is cleared before loading so that stores left from an earlier use are not doubled.
    // The first pump by name is shown, or none when the folder holds no pumps.
    TPumpList& list = PumpList();
    list.Clear();
    list.LoadAll(*m_messages);
    list.SortByName();
    FillPumpBox(list.Count() > 0 ? 0 : -1);
}

// Empties the shared list so that no store outlives the dialog.
TEditPumpForm::~TEditPumpForm()
{
    PumpList().Clear();
}

// Builds every control and then connects the signals. The connections come last because handlers
// such as ApplyEnabling touch widgets created further down.
void TEditPumpForm::BuildForm()
{
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);

    auto* pumps = new QGroupBox(QStringLiteral("Насосы"), this);
    auto* pumpsLayout = new QVBoxLayout(pumps);
    m_pumpBox = new QListWidget(pumps);
    m_pumpBox->setObjectName(QStringLiteral("PumpBox"));
    m_pumpBox->setMinimumWidth(170);
    pumpsLayout->addWidget(m_pumpBox, 1);
    auto* buttons = new QGridLayout;
    // autoDefault is off so that Enter in an edit does not press a button.
    auto button = [&](const char* name, const QString& text, int row, int col) {
        auto* b = new QPushButton(text, pumps);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b, row, col);
        return b;
    };
    m_addBtn = button("AddPumpBtn", QStringLiteral("Добавить"), 0, 0);
    m_nameBtn = button("NameBtn", QStringLiteral("Изменить"), 0, 1);
    m_delBtn = button("DelPumpBtn", QStringLiteral("Удалить"), 1, 0);
    m_copyBtn = button("CopyPumpBtn", QStringLiteral("Копировать"), 1, 1);
    pumpsLayout->addLayout(buttons);
    left->addWidget(pumps, 1);

    // Starts with one row; FillGrid resizes it for each pump. ApplyEnabling later replaces these
    // edit triggers.
    m_grid = new QTableWidget(1, 2, this);
    m_grid->setObjectName(QStringLiteral("PointGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Q"), QStringLiteral("H")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setItemDelegate(new TPumpPointDelegate(this));
    m_grid->setMinimumHeight(160);
    // The dialog filters the grid's keys to catch Delete; see eventFilter.
    m_grid->installEventFilter(this);
    left->addWidget(m_grid, 1);

    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    auto* chars = new QGroupBox(QStringLiteral("Характеристики"), this);
    auto* grid = new QGridLayout(chars);
    auto label = [&](const QString& text, int row, int col) {
        auto* l = new QLabel(text, chars);
        grid->addWidget(l, row, col);
        return l;
    };
    // With keyboard tracking on, valueChanged fires on every keystroke, so each digit typed goes
    // straight into the pump's range and repaints.
    auto spin = [&](const char* name, int row, int col) {
        auto* s = new QSpinBox(chars);
        s->setObjectName(QLatin1String(name));
        s->setRange(-999999, 999999);
        s->setKeyboardTracking(true);
        grid->addWidget(s, row, col);
        connect(s, &QSpinBox::valueChanged, this, [this, s] {
            Guard([&] {
                RangeChanged(s);
                return true;
            });
        });
        return s;
    };
    m_rangeLabels << label(QStringLiteral("Min Q"), 0, 0);
    m_minQ = spin("MinQEdit", 0, 1);
    m_rangeLabels << label(QStringLiteral("Max Q"), 0, 2);
    m_maxQ = spin("MaxQEdit", 0, 3);
    m_rangeLabels << label(QStringLiteral("Min H "), 1, 0);
    m_minH = spin("MinHEdit", 1, 1);
    m_rangeLabels << label(QStringLiteral("Max H "), 1, 2);
    m_maxH = spin("MaxHEdit", 1, 3);
    auto pointEdit = [&](QLineEdit* e, int row, int col) {
        grid->addWidget(e, row, col);
        return e;
    };
    m_pointLabels << label(QStringLiteral("Q1"), 2, 0);
    m_q1 = pointEdit(new QLineEdit(chars), 2, 1);
    m_q1->setObjectName(QStringLiteral("Q1Edit"));
    m_pointLabels << label(QStringLiteral("Q2"), 2, 2);
    m_q2 = pointEdit(new QLineEdit(chars), 2, 3);
    m_q2->setObjectName(QStringLiteral("Q2Edit"));
    m_pointLabels << label(QStringLiteral("H1"), 3, 0);
    m_h1 = pointEdit(ReadOnlyEdit(chars, "H1Edit"), 3, 1);
    m_pointLabels << label(QStringLiteral("H2"), 3, 2);
    m_h2 = pointEdit(ReadOnlyEdit(chars, "H2Edit"), 3, 3);
    m_pointLabels << label(QStringLiteral("A"), 4, 0);
    m_a = pointEdit(ReadOnlyEdit(chars, "AEdit"), 4, 1);
    m_pointLabels << label(QStringLiteral("B"), 4, 2);
    m_b = pointEdit(ReadOnlyEdit(chars, "BEdit"), 4, 3);
    // These two edits take the number key filter, and leaving either one applies the flow; see
    // eventFilter and QEditLeft.
    for (QLineEdit* e : {m_q1, m_q2})
        e->installEventFilter(this);
    right->addWidget(chars);

    // The panel takes focus on click. GraphPressed moves focus here, so a Q1 or Q2 edit loses
    // focus and applies its value before the drag starts.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("GraphPanel"));
    panel->setFocusPolicy(Qt::ClickFocus);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    // The left bar drives operating point 0 and the right bar point 1. Bar values are flows times
    // 100.
    m_bar1 = new QScrollBar(Qt::Vertical, panel);
    m_bar1->setObjectName(QStringLiteral("Point1Bar"));
    m_bar2 = new QScrollBar(Qt::Vertical, panel);
    m_bar2->setObjectName(QStringLiteral("Point2Bar"));
    m_graph = new TPumpGraphBox(panel);
    m_graph->setMinimumSize(420, 320);
    panelLayout->addWidget(m_bar1);
    panelLayout->addWidget(m_graph, 1);
    panelLayout->addWidget(m_bar2);
    right->addWidget(panel, 1);
    m_graph->View = [this] { return View(); };
    m_graph->Pressed = [this](QMouseEvent* e) {
        Guard([&] {
            GraphPressed(e);
            return true;
        });
    };
    m_graph->Moved = [this](QMouseEvent* e) {
        Guard([&] {
            GraphMoved(e);
            return true;
        });
    };
    m_graph->Released = [this](QMouseEvent* e) { GraphReleased(e); };
    m_graph->MenuAsked = [this](QContextMenuEvent* e) { GraphMenuAsked(e); };
    // A pressed slider marks its point as dragged, so the painter draws its crosshair until the
    // slider is released.
    for (QScrollBar* bar : {m_bar1, m_bar2}) {
        const int tag = bar == m_bar1 ? 0 : 1;
        connect(bar, &QScrollBar::valueChanged, this, [this] { ComputeOperating(); });
        connect(bar, &QScrollBar::sliderPressed, this, [this, tag] {
            m_barDragged = tag;
            Repaint();
        });
        connect(bar, &QScrollBar::sliderReleased, this, [this] {
            m_barDragged = -1;
            Repaint();
        });
    }

    auto* bottom = new QHBoxLayout;
    m_coord = new QLabel(this);
    m_coord->setObjectName(QStringLiteral("CoordLabel"));
    m_coord->setMinimumWidth(220);
    bottom->addWidget(m_coord);
    m_cbEditor = new QCheckBox(QStringLiteral("Редактор"), this);
    m_cbEditor->setObjectName(QStringLiteral("cbEditor"));
    bottom->addWidget(m_cbEditor);
    bottom->addStretch(1);
    auto dialogButton = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    m_closeBtn = dialogButton("CloseBtn", QStringLiteral("&Закрыть"));
    m_insertBtn = dialogButton("InsertBtn", QStringLiteral("&Вставить"));
    m_cancelBtn = dialogButton("CancelBtn", QStringLiteral("Отмена"));
    m_helpBtn = dialogButton("BtnHelp", QStringLiteral("&Справка"));
    right->addLayout(bottom);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("GraphMenu"));
    m_addPoint = m_menu->addAction(QStringLiteral("&Добавить точку"));
    m_delPoint = m_menu->addAction(QStringLiteral("&Удалить точку"));
    connect(m_addPoint, &QAction::triggered, this, [this] { AddPointAtMouse(); });
    connect(m_delPoint, &QAction::triggered, this, [this] { DeleteActivePoint(); });

    // Any change of row reloads the enabling and the shown pump.
    connect(m_pumpBox, &QListWidget::currentRowChanged, this, [this] {
        ApplyEnabling();
        ShowPump();
    });
    connect(m_addBtn, &QPushButton::clicked, this, [this] {
        Guard([&] {
            AddPump(false);
            return true;
        });
    });
    connect(m_nameBtn, &QPushButton::clicked, this, [this] {
        Guard([&] {
            AddPump(true);
            return true;
        });
    });
    connect(m_copyBtn, &QPushButton::clicked, this, [this] {
        Guard([&] {
            CopyPump();
            return true;
        });
    });
    connect(m_delBtn, &QPushButton::clicked, this, [this] { DeletePump(); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { Repaint(); });
    // Switching mode drops the hovered point, since an index means a base point in one mode and an
    // operating point in the other.
    connect(m_cbEditor, &QCheckBox::clicked, this, [this] {
        m_selectMode = !m_cbEditor->isChecked();
        m_active = -1;
        ApplyEnabling();
        ShowPump();
    });
    // Close and Insert both go through CloseWith, which saves when needed. Cancel rejects without
    // saving.
    connect(m_closeBtn, &QPushButton::clicked, this, [this] { CloseWith(CloseResult); });
    connect(m_insertBtn, &QPushButton::clicked, this, [this] { CloseWith(InsertResult); });
    connect(m_cancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_helpBtn, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });
}

// Returns what step returns, or false after reporting an EPumpError, EConvertError or
// std::exception. Other exception types pass through.
template<class F> bool TEditPumpForm::Guard(F&& step)
{
    try {
        return step();
    } catch (const EPumpError& e) {
        Report(e.Message());
    } catch (const EConvertError& e) {
        Report(e.Message());
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
    return false;
}

// The services' ReportError is used when set; otherwise the application's error box reports the
// text.
void TEditPumpForm::Report(const QString& text)
{
    if (m_services.ReportError)
        m_services.ReportError(text);
    else
        ReportException(text);
}

// A row of -1, or a row past the list's end, gives nullptr.
TPumpStore* TEditPumpForm::Current() const
{
    const int row = m_pumpBox->currentRow();
    return row >= 0 && row < PumpList().Count() ? PumpList().GetItem(row) : nullptr;
}

// Without a pump all ranges are 0, so both scales are 0 and ToData answers 0 for both values.
TPumpGraphScale TEditPumpForm::Scale() const
{
    if (!Current())
        return TPumpGraphScale::For(m_graph->size(), 0, 0, 0, 0);
    return TPumpGraphScale::For(m_graph->size(), m_minQ->value(), m_maxQ->value(), m_minH->value(),
                                m_maxH->value());
}

// A fit exists only in select mode, for a pump with points, when the two flows differ and both
// coefficients are finite.
bool TEditPumpForm::HasCharacteristic() const
{
    TPumpStore* pump = Current();
    return m_selectMode && pump && pump->Points.Count() > 0 && m_op.Q1 != m_op.Q2 && std::isfinite(m_op.A) &&
           std::isfinite(m_op.B);
}

// The ranges are read from the spin boxes only when a pump is shown; otherwise the view keeps its
// defaults. A pressed scroll bar takes precedence over a mouse drag for Dragged, and a mouse drag
// counts only in select mode.
TPumpGraphView TEditPumpForm::View() const
{
    TPumpGraphView v;
    v.Pump = Current();
    v.HasPumps = PumpList().Count() > 0;
    if (v.Pump) {
        v.MinQ = m_minQ->value();
        v.MaxQ = m_maxQ->value();
        v.MinH = m_minH->value();
        v.MaxH = m_maxH->value();
    }
    v.SelectMode = m_selectMode;
    v.CurrentPoint = m_grid->isEnabled() ? m_grid->currentRow() : -1;
    v.HasOperating = m_selectMode && v.Pump && v.Pump->Points.Count() > 0;
    v.Operating = m_op;
    v.Dragged = m_barDragged >= 0 ? m_barDragged : (m_dragging && m_selectMode ? m_active : -1);
    v.Panel = palette().color(QPalette::Window);
    return v;
}

// Suppressed while ShowPump loads, which repaints once at the end.
void TEditPumpForm::Repaint()
{
    if (!m_loading)
        m_graph->update();
}

// Signals are blocked so that clear and addItems do not fire currentRowChanged for each step. The
// enabling and ShowPump then run once, explicitly.
void TEditPumpForm::FillPumpBox(int select)
{
    QStringList names;
    PumpList().FillNames(names);
    const QSignalBlocker block(m_pumpBox);
    m_pumpBox->clear();
    m_pumpBox->addItems(names);
    m_pumpBox->setCurrentRow(select);
    ApplyEnabling();
    ShowPump();
}

// Pump editing controls need a pump and editor mode. The operating point edits and the bars need a
// pump and select mode. Insert is always disabled here and only ComputeOperating enables it again.
void TEditPumpForm::ApplyEnabling()
{
    const bool has = Current() != nullptr;
    const bool editor = !m_selectMode;
    m_addBtn->setEnabled(editor);
    for (QWidget* w :
         {static_cast<QWidget*>(m_delBtn), static_cast<QWidget*>(m_copyBtn), static_cast<QWidget*>(m_nameBtn),
          static_cast<QWidget*>(m_minQ), static_cast<QWidget*>(m_maxQ), static_cast<QWidget*>(m_minH),
          static_cast<QWidget*>(m_maxH)})
        w->setEnabled(has && editor);
    for (QWidget* w : m_rangeLabels)
        w->setEnabled(has && editor);
    for (QWidget* w : m_pointLabels)
        w->setEnabled(has && m_selectMode);
    for (QLineEdit* e : {m_q1, m_q2, m_h1, m_h2, m_a, m_b})
        e->setEnabled(has && m_selectMode);
    // The grid is editable exactly when the delete button is, that is with a pump in editor mode.
    m_grid->setEditTriggers(m_delBtn->isEnabled()
                                ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    m_bar1->setEnabled(has && m_selectMode);
    m_bar2->setEnabled(has && m_selectMode);
    m_insertBtn->setEnabled(false);
}

// m_loading keeps RangeChanged from marking the pump modified and holds back repaints until the
// end.
void TEditPumpForm::ShowPump()
{
    m_loading = true;
    m_active = -1;
    TPumpStore* pump = Current();
    if (pump) {
        // The ranges are whole numbers from here on.
        pump->MinH = RoundInt(pump->MinH);
        pump->MaxH = RoundInt(pump->MaxH);
        pump->MinQ = RoundInt(pump->MinQ);
        pump->MaxQ = RoundInt(pump->MaxQ);
        // Values are set with signals blocked. The two RangeChanged calls then store the values
        // and widen any range whose minimum equals its maximum.
        for (auto [edit, value] : {std::pair{m_minH, pump->MinH}, std::pair{m_maxH, pump->MaxH},
                                   std::pair{m_minQ, pump->MinQ}, std::pair{m_maxQ, pump->MaxQ}}) {
            const QSignalBlocker block(edit);
            edit->setValue(int(value));
        }
        RangeChanged(m_maxH);
        RangeChanged(m_maxQ);
    } else {
        // Without a pump the range boxes are left blank.
        for (QSpinBox* edit : {m_minH, m_maxH, m_minQ, m_maxQ}) {
            const QSignalBlocker block(edit);
            edit->clear();
        }
    }
    // OnePerPoint drops any rows that an earlier pump left behind.
    FillGrid(TGridRows::OnePerPoint);
    const bool points = pump && pump->Points.Count() > 0;
    m_bar1->setEnabled(points && m_selectMode);
    m_bar2->setEnabled(points && m_selectMode);
    m_graph->setContextMenuPolicy(pump && !m_selectMode ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    // The bar range runs from the first point's flow times 100 minus 1 to the last point's. Points
    // from Q 0 to 250 give -1..24999, a single step of 250 and a page of 5000; the bars start at
    // either end, that is Q1 = -0.01 and Q2 = 249.99.
    if (points && m_selectMode) {
        const auto& pts = pump->Points.Points();
        const double l = pts.front().Q * 100 - 1, u = pts.back().Q * 100 - 1;
        for (QScrollBar* bar : {m_bar1, m_bar2}) {
            const QSignalBlocker block(bar);
            bar->setRange(TruncInt(l), TruncInt(u));
            bar->setValue(bar == m_bar1 ? TruncInt(l) : TruncInt(u));
            bar->setSingleStep(std::max(1, TruncInt((u - l) / 100)));
            bar->setPageStep(std::max(1, TruncInt((u - l) / 5)));
        }
    }
    // Loading is cleared first so that the repaint in ComputeOperating goes through.
    m_loading = false;
    ComputeOperating();
    Repaint();
}

// Items are rebuilt from the pump each time: Q with two decimals, H with one. The current column
// is kept and the current row goes back to 0. The grid is disabled when the pump has no points.
void TEditPumpForm::FillGrid(TGridRows rows)
{
    TPumpStore* pump = Current();
    const int n = pump ? pump->Points.Count() : 0;
    const QSignalBlocker block(m_grid);
    const int column = std::max(0, m_grid->currentColumn());
    // Only showing a pump sizes the grid; a deleted point leaves its row
    // empty until then.
    const int count = rows == TGridRows::OnePerPoint ? std::max(1, n) : std::max({1, n, m_grid->rowCount()});
    m_grid->setRowCount(count);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < 2; ++c) {
            QString text;
            if (r < n) {
                const TBasePoint p = pump->Points.GetPoint(r);
                text = c == 0 ? FormatNumber(p.Q, 2) : FormatNumber(p.H, 1);
            }
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    m_grid->setEnabled(n > 0);
    m_grid->setCurrentCell(0, column);
}

void TEditPumpForm::SetCurrentRow(int row)
{
    m_grid->setCurrentCell(row, std::max(0, m_grid->currentColumn()));
}

// Stores the edit's value in the matching range field; any edit other than the first three counts
// as MaxQ.
void TEditPumpForm::RangeChanged(QSpinBox* edit)
{
    TPumpStore* pump = Current();
    if (PumpList().Count() == 0 || !pump)
        return;
    const double value = edit->value();
    if (edit == m_minH)
        pump->MinH = value;
    else if (edit == m_maxH)
        pump->MaxH = value;
    else if (edit == m_minQ)
        pump->MinQ = value;
    else
        pump->MaxQ = value;
    // Keeps each range non-empty: MinQ 100 with MaxQ typed as 100 makes MaxQ 110. The signal is
    // blocked so that the edit does not re-enter here.
    auto widen = [](double min, double& max, QSpinBox* maxEdit) {
        if (min != max)
            return;
        max = min + 10;
        const QSignalBlocker block(maxEdit);
        maxEdit->setValue(int(max));
    };
    widen(pump->MinH, pump->MaxH, m_maxH);
    widen(pump->MinQ, pump->MaxQ, m_maxQ);
    // Only a change the user makes in editor mode marks the database modified.
    if (!m_loading) {
        if (!m_selectMode)
            m_modified = true;
        Repaint();
    }
}

// Flows are the bar values over 100. Heads are read off the curve at those flows, and A and B come
// from ComputePumpCoefs. Equal flows set the coefficients to NaN, which the edits and the painter
// treat as no fit.
void TEditPumpForm::ComputeOperating()
{
    TPumpStore* pump = Current();
    if (!m_selectMode || !pump || pump->Points.Count() == 0) {
        for (QLineEdit* e : {m_q1, m_q2, m_h1, m_h2, m_a, m_b})
            e->clear();
        m_insertBtn->setEnabled(false);
        Repaint();
        return;
    }
    m_op.Q1 = m_bar1->value() / 100.0;
    m_op.Q2 = m_bar2->value() / 100.0;
    m_op.H1 = EvaluatePumpCurve(pump->Points, m_op.Q1);
    m_op.H2 = EvaluatePumpCurve(pump->Points, m_op.Q2);
    if (m_op.Q1 != m_op.Q2) {
        const TPumpCoefs c = ComputePumpCoefs(m_op.Q1, m_op.H1, m_op.Q2, m_op.H2);
        m_op.A = c.A;
        m_op.B = c.B;
    } else {
        m_op.A = m_op.B = std::numeric_limits<double>::quiet_NaN();
    }
    ShowOperating();
    // Insert is enabled only with a fit whose B is positive.
    m_insertBtn->setEnabled(HasCharacteristic() && m_op.B > 0);
    Repaint();
}

void TEditPumpForm::ShowOperating()
{
    m_q1->setText(FormatNumber(m_op.Q1, 2));
    m_q2->setText(FormatNumber(m_op.Q2, 2));
    m_h1->setText(FormatNumber(m_op.H1, 2));
    m_h2->setText(FormatNumber(m_op.H2, 2));
    // A and B are left blank when there is no fit, while both flows and heads are still shown.
    const bool fit = m_op.Q1 != m_op.Q2 && std::isfinite(m_op.A) && std::isfinite(m_op.B);
    m_a->setText(fit ? FormatNumber(m_op.A, 2) : QString());
    m_b->setText(fit ? FormatNumber(m_op.B, 3) : QString());
}

// A disabled edit is ignored. An unreadable number puts focus back in the edit and rethrows, so
// Guard reports it and CloseWith stops. The value goes to the bar times 100: 12.34 becomes 1234,
// and the bar clamps it to its range. ComputeOperating is called directly because setValue emits
// nothing when the value is unchanged.
void TEditPumpForm::QEditLeft(QLineEdit* edit)
{
    if (!edit->isEnabled())
        return;
    QScrollBar* bar = edit == m_q1 ? m_bar1 : m_bar2;
    double value = 0;
    try {
        value = ReadNumber(edit->text());
    } catch (...) {
        edit->setFocus();
        throw;
    }
    bar->setValue(RoundInt(value * 100));
    ComputeOperating();
}

// Refused number keys are swallowed. Leaving Q1 or Q2 applies the value, but the focus-out event
// itself still reaches the edit.
bool TEditPumpForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_q1 || watched == m_q2) && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        if (!t.isEmpty() && t[0].isPrint() && FilterNumberKey(t[0], true).isNull())
            return true;
    }
    if ((watched == m_q1 || watched == m_q2) && event->type() == QEvent::FocusOut) {
        auto* edit = static_cast<QLineEdit*>(watched);
        Guard([&] {
            QEditLeft(edit);
            return true;
        });
    }
    // Delete on the grid asks to remove the current point. The key is consumed even when
    // DeletePoint does nothing.
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeletePoint();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Adds a pump, or renames the current one when rename is set. The input box starts with the old
// name. An unchanged name does nothing. An empty name when renaming is refused by CheckNewName.
void TEditPumpForm::AddPump(bool rename)
{
    TPumpList& list = PumpList();
    TPumpStore* pump = Current();
    if (rename && !pump)
        return;
    const QString old = rename ? pump->Name : QString();
    QString answer = old;
    if (!m_inputs->InputQuery(kPumpCaption, QStringLiteral("Введите модель насоса"), answer))
        return;
    const QString name = answer.trimmed();
    // A new pump needs a name: an empty answer adds nothing.
    if ((!rename && name.isEmpty()) || (!name.isEmpty() && name == old))
        return;
    if (HasForbiddenChars(name, QStringLiteral(":/\\;")))
        RaiseForbiddenChars();
    // A second store of one name would be written to the same file.
    CheckNewName(name, list.IndexOfName(name));
    // A new store goes in through list.Add, and FillPumpBox reloads the names and selects it at
    // the index Add returns.
    if (!rename) {
        const int at = list.Add(std::make_unique<TPumpStore>(name));
        FillPumpBox(at);
    } else {
        // A failed rename shows an error and leaves the pump unmodified. On success only the list
        // box text changes, and the names are not re-sorted.
        if (!pump->Rename(name)) {
            m_messages->Error(ProgramCaption(), QStringLiteral("Ошибка при переименовании файла"));
            return;
        }
        m_pumpBox->currentItem()->setText(name);
    }
    m_modified = true;
}

// The copy takes the current pump's ranges and points under a name that must be new and non-empty.
void TEditPumpForm::CopyPump()
{
    TPumpStore* pump = Current();
    if (!pump)
        return;
    QString answer = pump->Name;
    if (!m_inputs->InputQuery(QStringLiteral("Копирование"), QStringLiteral("Введите название нового насоса"),
                              answer))
        return;
    const QString name = answer.trimmed();
    TPumpList& list = PumpList();
    CheckNewName(name, list.IndexOfName(name));
    // Separators would send the file out of the database folder.
    if (HasForbiddenChars(name, QStringLiteral("/\\")))
        RaiseForbiddenChars();
    auto copy = std::make_unique<TPumpStore>(name);
    copy->MinQ = pump->MinQ;
    copy->MaxQ = pump->MaxQ;
    copy->MinH = pump->MinH;
    copy->MaxH = pump->MaxH;
    copy->Points.BeginUpdate();
    for (const TBasePoint& p : pump->Points.Points())
        copy->Points.Add(p);
    copy->Points.EndUpdate();
    const int at = list.Add(std::move(copy));
    FillPumpBox(at);
    m_modified = true;
}

// After deletion the first pump is shown, or none when the list is empty.
void TEditPumpForm::DeletePump()
{
    TPumpStore* pump = Current();
    if (!pump)
        return;
    if (!m_messages->AskYesNo(ProgramCaption(), QStringLiteral("Удалить насос \"%1\"?").arg(pump->Name)))
        return;
    PumpList().DeletePump(m_pumpBox->currentRow());
    FillPumpBox(PumpList().Count() > 0 ? 0 : -1);
}

// Works only with a pump in editor mode (the delete button is enabled) and a current row that
// holds a point, and asks first. Kept leaves the grid's row count as it is, so the last row stays
// empty.
void TEditPumpForm::DeletePoint()
{
    TPumpStore* pump = Current();
    const int row = m_grid->currentRow();
    if (!pump || !m_delBtn->isEnabled() || row < 0 || row >= pump->Points.Count())
        return;
    if (!m_messages->AskYesNo(ProgramCaption(), QStringLiteral("Удалить указанную точку ?")))
        return;
    pump->Points.Delete(row);
    m_modified = true;
    FillGrid(TGridRows::Kept);
    Repaint();
}

// Rows past the points, such as the empty ones that Kept leaves, return true with no change, so
// the editor just closes. ReadNumber and the range checks throw, which makes Guard return false
// and keeps the editor open.
bool TEditPumpForm::CommitCell(int row, int column, const QString& text)
{
    TPumpStore* pump = Current();
    if (!pump || row < 0 || row >= pump->Points.Count())
        return true;
    const double value = ReadNumber(text);
    TBasePoint p = pump->Points.GetPoint(row);
    if (column == 0) {
        if (value < m_minQ->value() || value > m_maxQ->value())
            throw EPumpError(QStringLiteral("Величина расхода должна лежать в пределах от ") +
                             m_minQ->text() + QStringLiteral(" до ") + m_maxQ->text() + QStringLiteral("."));
        p.Q = value;
    } else {
        if (value < m_minH->value() || value > m_maxH->value())
            throw EPumpError(QStringLiteral("Величина депрессии должна лежать в пределах от ") +
                             m_minH->text() + QStringLiteral(" до ") + m_maxH->text() + QStringLiteral("."));
        p.H = value;
    }
    // Follow the point itself through the sort: mark it by its place.
    std::vector<TBasePoint> pts = pump->Points.Points();
    pts[std::size_t(row)] = p;
    std::vector<int> order(pts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return pts[a].Q < pts[b].Q; });
    pump->Points.BeginUpdate();
    pump->Points.Clear();
    int newRow = row;
    for (std::size_t i = 0; i < order.size(); ++i) {
        pump->Points.Add(pts[std::size_t(order[i])]);
        if (order[i] == row)
            newRow = int(i);
    }
    pump->Points.EndUpdate();
    m_modified = true;
    // The grid is rebuilt only after the key handler has returned and closeEditor has run, since
    // FillGrid replaces the item under the open editor.
    QMetaObject::invokeMethod(
        this,
        [this, newRow, column] {
            FillGrid(TGridRows::Kept);
            m_grid->setCurrentCell(newRow, column);
            Repaint();
        },
        Qt::QueuedConnection);
    return true;
}

// Focus moves to the panel so that a Q edit applies its value first. A press that is not over a
// point does nothing. In editor mode the hovered point's row becomes current.
void TEditPumpForm::GraphPressed(QMouseEvent* event)
{
    m_graph->parentWidget()->setFocus();
    TPumpStore* pump = Current();
    if (!pump || m_active == -1)
        return;
    if (!m_selectMode)
        SetCurrentRow(m_active);
    // A right press, or the first left press after the graph menu, starts no drag.
    if (event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && m_popup)) {
        m_popup = false;
        return;
    }
    m_mouseDown = true;
    m_dragging = false;
    Repaint();
}

// The coordinate label follows the mouse whenever it moves. Hit-testing and dragging need points
// in select mode, or an enabled grid in editor mode.
void TEditPumpForm::GraphMoved(QMouseEvent* event)
{
    m_mouse = event->position().toPoint();
    const TPumpGraphScale s = Scale();
    m_mouseData = s.ToData(m_mouse);
    const double q = m_mouseData.x(), h = m_mouseData.y();
    m_coord->setText(QStringLiteral("Q = ") + FormatNumber(q, 1) + QStringLiteral("     H = ") +
                     FormatNumber(h, 1) + QStringLiteral("  "));
    TPumpStore* pump = Current();
    if (!pump)
        return;
    if (m_selectMode ? pump->Points.Count() == 0 : !m_grid->isEnabled())
        return;
    if (m_mouseDown) {
        if (m_active < 0)
            return;
        m_dragging = true;
        // In select mode, dragging moves the point's bar: q = 123.456 sets 12345. ComputeOperating
        // then reads the heads off the curve.
        if (m_selectMode) {
            (m_active == 0 ? m_bar1 : m_bar2)->setValue(TruncInt(q * 100));
            ComputeOperating();
            return;
        }
        // In editor mode the point follows the mouse and swaps with one neighbour when it passes
        // it. With points at Q 10, 20 and 30, dragging point 1 to 35 swaps it into place 2. The
        // coefficients are then recomputed.
        TBasePointList& list = pump->Points;
        int i = m_active;
        list.SetPoint(i, {q, h});
        if (i > 0 && list.GetPoint(i - 1).Q > q) {
            list.Exchange(i, i - 1);
            --i;
        } else if (i + 1 < list.Count() && list.GetPoint(i + 1).Q < q) {
            list.Exchange(i, i + 1);
            ++i;
        }
        m_active = i;
        list.Recalc();
        m_modified = true;
        FillGrid(TGridRows::Kept);
        SetCurrentRow(i);
        Repaint();
        return;
    }
    // With no button held, only hovering is tested: an operating point within three pixels each
    // way in select mode, or the nearest base point in editor mode.
    if (m_selectMode) {
        auto near = [&](double pq, double ph) {
            return std::fabs(pq - q) < s.TolQ() && std::fabs(ph - h) < s.TolH();
        };
        m_active = near(m_op.Q1, m_op.H1) ? 0 : near(m_op.Q2, m_op.H2) ? 1 : -1;
    } else {
        m_active = pump->Points.FindNear(s.TolH(), s.TolQ(), h, q);
    }
    m_graph->setCursor(m_active != -1 ? Qt::DragMoveCursor : Qt::ArrowCursor);
}

void TEditPumpForm::GraphReleased(QMouseEvent*)
{
    m_mouseDown = false;
    m_dragging = false;
    Repaint();
}

// The menu exists only with a pump in editor mode. Over a point it offers deletion, elsewhere it
// offers adding; deletion is disabled while the pump has no points.
bool TEditPumpForm::PrepareGraphMenu()
{
    TPumpStore* pump = Current();
    if (!pump || m_selectMode)
        return false;
    const bool onPoint = m_active != -1;
    m_delPoint->setVisible(onPoint);
    m_delPoint->setEnabled(pump->Points.Count() > 0);
    m_addPoint->setVisible(!onPoint);
    m_graph->setCursor(Qt::ArrowCursor);
    return true;
}

void TEditPumpForm::GraphMenuAsked(QContextMenuEvent* event)
{
    if (!PrepareGraphMenu())
        return;
    // m_popup stops the next left press in GraphPressed from starting a drag.
    m_popup = true;
    m_menu->exec(event->globalPos());
}

// The point goes where the mouse last was before the menu opened. ShowPump resizes the grid and
// resets the hovered point, and the new row is then made current.
void TEditPumpForm::AddPointAtMouse()
{
    TPumpStore* pump = Current();
    if (!pump)
        return;
    const int at = pump->Points.Add({m_mouseData.x(), m_mouseData.y()});
    ShowPump();
    SetCurrentRow(at);
    m_modified = true;
    Repaint();
}

// Deletes the hovered point without asking. The grid keeps its row count, as it does for
// DeletePoint.
void TEditPumpForm::DeleteActivePoint()
{
    TPumpStore* pump = Current();
    if (!pump || m_active < 0 || m_active >= pump->Points.Count())
        return;
    pump->Points.Delete(m_active);
    m_active = -1;
    m_modified = true;
    FillGrid(TGridRows::Kept);
    Repaint();
}

void TEditPumpForm::CloseWith(int result)
{
    // A flow typed but not yet applied is applied first, as leaving its
    // edit would.
    if (QWidget* f = focusWidget(); (f == m_q1 || f == m_q2) && !Guard([&] {
                                        QEditLeft(static_cast<QLineEdit*>(f));
                                        return true;
                                    }))
        return;
    (result == InsertResult ? m_insertBtn : m_closeBtn)->setFocus();
    if (result == InsertResult && !m_insertBtn->isEnabled())
        return;
    // The database is saved only after changes. A failed save reports the error and keeps the
    // dialog open.
    if (m_modified && !Guard([] {
            PumpList().SaveAll();
            return true;
        }))
        return;
    done(result);
}

// Passing Result opens the dialog in select mode. True only when the dialog closes through Insert
// with a Result; Model then gets the current pump's name. Closing returns false even if edits were
// saved.
bool ShowPumpDialog(QString& Model, TPumpCharacteristic* Result, TPumpDialogServices Services,
                    QWidget* Parent)
{
    TEditPumpForm dialog(Result != nullptr, std::move(Services), Parent);
    if (dialog.exec() != TEditPumpForm::InsertResult || !Result)
        return false;
    Model = dialog.Current() ? dialog.Current()->Name : QString();
    *Result = dialog.Operating();
    return true;
}
