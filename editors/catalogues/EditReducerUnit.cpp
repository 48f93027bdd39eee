/*
 * Runs a modal dialog over reducer characteristics in one of three modes: mode 0 edits a whole
 * database loaded from a folder, mode 1 only picks a row by lock or inlet pressure, and mode 2
 * both edits and picks on a single character handed in by the caller. The entries live in m_items;
 * selecting one copies its character into m_work, which the table edits, and only OK while editing
 * writes m_work back into the list. The editing state drives the captions and enabling of the
 * buttons through UpdateControls. The two pressure fields keep m_selection, the marked table row
 * and the outlet row in step. ShowReducerDialog at the end runs the dialog and hands the result
 * back.
 */
#include "editors/catalogues/EditReducerUnit.h"

#include "app/common/Application.h"
#include "app/common/DialogMemory.h"
#include "app/common/Help.h"
#include "app/common/HelpPlaces.h"
#include "app/common/QtInputService.h"
#include "app/common/QtMessageService.h"
#include "app/common/WaitCursor.h"
#include "editors/catalogues/ReducerTable.h"
#include "model/base/InputService.h"
#include "model/base/MessageService.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/settings/Config.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One memory shared by every instance of this dialog in the process: the constructor restores the
// window's bounds from it and done() stores them back, so the next opening reappears where the
// last one closed.
TDialogMemory& Memory()
{
    static TDialogMemory memory;
    return memory;
}

const QString kItemCaption = QStringLiteral("Гидроредуктор");

// Every pressure shown in the two fields and in the outlet row goes through this one formatting.
QString OneDecimal(double value)
{
    return FormatNumber(value, 1);
}

} // namespace

// Mode numbers match the constructor's clamp: 1 and 2 have their own captions, and 0 or any other
// value gets the database caption.
QString TfrmEditReducer::ModeCaption(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("Установка гидроредуктора в сеть");
    case 2:
        return QStringLiteral("Изменение характеристики установленного гидроредуктора");
    default:
        return QStringLiteral("Редактирование БД гидроредукторов");
    }
}

// The mode is clamped to 0..2, so 5 acts as 2 and -1 acts as 0. Caller-given services come first:
// missing inputs fall back to ProgramInputs, and an empty folder falls back to the configured
// database folder when Config exists.
TfrmEditReducer::TfrmEditReducer(int mode, const TReducerCharacter& character, double lockPressure,
                                 TReducerDialogServices services, QWidget* parent)
    : QDialog(parent), m_mode(std::clamp(mode, 0, 2)), m_services(std::move(services))
{
    m_messages = &GivenMessages(m_services.Messages, "frmEditReducer");
    m_inputs = m_services.Inputs ? m_services.Inputs : &ProgramInputs();
    m_folder = m_services.Folder;
    if (m_folder.isEmpty() && Config)
        m_folder = Config->DatabaseFolder();
    setObjectName(QStringLiteral("frmEditReducer"));
    setWindowTitle(ModeCaption(m_mode));
    SetHelpContext(this, HelpContexts::ReducerDatabase);

    auto* layout = new QVBoxLayout(this);
    m_reducerBox = new QGroupBox(QStringLiteral(" Редуктор  "), this);
    auto* items = new QHBoxLayout(m_reducerBox);
    m_models = new QComboBox(m_reducerBox);
    m_models->setObjectName(QStringLiteral("cbModels"));
    m_models->setMinimumWidth(160);
    items->addWidget(m_models, 1);
    // Auto-default is turned off so that a focused button never becomes the dialog's default for
    // Enter.
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, m_reducerBox);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        items->addWidget(b);
        return b;
    };
    m_add = button("btnAddRed", QStringLiteral("&Добавить"));
    m_name = button("btnName", QStringLiteral("&Имя"));
    m_copy = button("btnCopy", QStringLiteral("&Копировать"));
    m_delete = button("btnDelRed", QStringLiteral("&Удалить"));
    layout->addWidget(m_reducerBox);

    m_characterBox = new QGroupBox(QStringLiteral(" Характеристики  "), this);
    auto* character_ = new QVBoxLayout(m_characterBox);
    m_table = new TReducerTable(m_characterBox);
    m_table->setMinimumSize(440, 200);
    character_->addWidget(m_table, 1);

    m_editorPanel = new QWidget(m_characterBox);
    m_editorPanel->setObjectName(QStringLiteral("pnlEditor"));
    auto* editor = new QHBoxLayout(m_editorPanel);
    editor->setContentsMargins(0, 0, 0, 0);
    auto spin = [&](const char* name) {
        auto* s = new QSpinBox(m_editorPanel);
        s->setObjectName(QLatin1String(name));
        // Both range counts run from 2 to 20, and ApplyRanges reads them only when the apply
        // button is pressed.
        s->setRange(2, 20);
        return s;
    };
    editor->addWidget(new QLabel(QStringLiteral("Диапазоны:  по давлению"), m_editorPanel));
    m_edP = spin("edP");
    editor->addWidget(m_edP);
    editor->addWidget(new QLabel(QStringLiteral("по расходу"), m_editorPanel));
    m_edQ = spin("edQ");
    editor->addWidget(m_edQ);
    m_apply = new QPushButton(QStringLiteral("&Установить"), m_editorPanel);
    m_apply->setObjectName(QStringLiteral("btnApply"));
    m_apply->setAutoDefault(false);
    editor->addWidget(m_apply);
    editor->addStretch(1);
    character_->addWidget(m_editorPanel);

    m_selectorPanel = new QWidget(m_characterBox);
    m_selectorPanel->setObjectName(QStringLiteral("pnlSelector"));
    auto* selector = new QHBoxLayout(m_selectorPanel);
    selector->setContentsMargins(0, 0, 0, 0);
    auto edit = [&](const char* name, const QString& label) {
        selector->addWidget(new QLabel(label, m_selectorPanel));
        auto* e = new QLineEdit(m_selectorPanel);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(60);
        // Key presses on both pressure fields pass through eventFilter first, which limits them to
        // number input.
        e->installEventFilter(this);
        selector->addWidget(e);
        return e;
    };
    m_edPin = edit("edPin", QStringLiteral("P на вх., атм"));
    m_edCustomP = edit("edCustomP", QStringLiteral("P зап., атм."));
    selector->addWidget(new QLabel(QStringLiteral("P на вых."), m_selectorPanel));
    m_customChar = new QTableWidget(1, 0, m_selectorPanel);
    m_customChar->setObjectName(QStringLiteral("dgCustomChar"));
    m_customChar->horizontalHeader()->hide();
    m_customChar->verticalHeader()->hide();
    m_customChar->horizontalHeader()->setDefaultSectionSize(35 + 1);
    m_customChar->horizontalHeader()->setMinimumSectionSize(1);
    // The row takes TReducerTable's default height plus one pixel, the same figure the fixed
    // height below is built from.
    m_customChar->verticalHeader()->setDefaultSectionSize(TReducerTable::DefaultHeight + 1);
    m_customChar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_customChar->setSelectionMode(QAbstractItemView::NoSelection);
    m_customChar->setFocusPolicy(Qt::NoFocus);
    m_customChar->setFont(m_table->TableFont());
    m_customChar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed height fits exactly one row, both frame borders and the horizontal scroll bar.
    // With the vertical bar turned off, the single row always shows in full while many columns
    // scroll sideways.
    m_customChar->setFixedHeight(TReducerTable::DefaultHeight + 1 + 2 * m_customChar->frameWidth() +
                                 m_customChar->horizontalScrollBar()->sizeHint().height());
    selector->addWidget(m_customChar, 1);
    character_->addWidget(m_selectorPanel);
    layout->addWidget(m_characterBox, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("&ОК"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // Panels by mode: the ranges editor shows in modes 0 and 2, the pressure selector in modes 1
    // and 2, and in mode 1 the table only chooses.
    m_editorPanel->setVisible(m_mode != 1);
    m_selectorPanel->setVisible(m_mode != 0);
    m_table->SetChooseOnly(m_mode == 1);
    // Editing can start while already editing, for example after ApplyRanges, so the previous
    // state is saved and a cancelled cell edit returns to it rather than always leaving editing.
    m_table->EditStarted = [this] {
        m_editingBefore = m_editing;
        SetEditing(true);
    };
    m_table->EditCancelled = [this] { SetEditing(m_editingBefore); };
    m_table->ReportError = [this](const QString& text) { Report(text); };
    // A beep given by the caller replaces the program's own.
    m_table->RefusedBeep = [this] {
        if (m_services.Beep)
            m_services.Beep();
        else
            Beep();
    };

    connect(m_models, &QComboBox::activated, this, [this](int index) { SelectItem(index); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddItem(false); });
    connect(m_copy, &QPushButton::clicked, this, [this] { AddItem(true); });
    connect(m_name, &QPushButton::clicked, this, [this] { RenameItem(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteItem(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { ApplyRanges(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
    // These use textEdited rather than textChanged: the two handlers fill each other's field with
    // setText, which does not emit textEdited, so typing in one field never loops back through the
    // other.
    connect(m_edCustomP, &QLineEdit::textEdited, this, [this](const QString& t) { CustomPTyped(t); });
    connect(m_edPin, &QLineEdit::textEdited, this, [this](const QString& t) { PinTyped(t); });

    // In mode 2 the list holds just the caller's character, so index 0 is the only item; a
    // negative lock pressure leaves the field empty while m_wanted keeps the negative value.
    if (m_mode == 2) {
        TReducerEntry entry;
        entry.Character = character;
        m_items.push_back(std::move(entry));
        // The value itself, not its one-decimal text, is the starting choice.
        m_wanted = lockPressure;
        if (lockPressure >= 0)
            m_edCustomP->setText(OneDecimal(lockPressure));
    } else {
        LoadItems();
    }
    // Selects the first entry, or none when the list is empty, which also fills the table and the
    // selection.
    ShowItems(m_items.empty() ? -1 : 0);
    Memory().RestoreBounds(this);
}

TfrmEditReducer::~TfrmEditReducer() = default;

// Errors go to the caller's handler when one was given and to ReportException otherwise; the
// table's errors and load errors come here too.
void TfrmEditReducer::Report(const QString& text)
{
    if (m_services.ReportError)
        m_services.ReportError(text);
    else
        ReportException(text);
}

void TfrmEditReducer::LoadItems()
{
    // The wait cursor lasts for the whole load, and every error met while loading goes through
    // Report.
    TWaitCursor wait;
    m_items = LoadReducerDatabase(m_folder, [this](const QString& text) { Report(text); });
}

// Rebuilds the combo from m_items in list order, so combo indices and list indices agree; current
// may be -1 for no selection.
void TfrmEditReducer::ShowItems(int current)
{
    m_models->clear();
    for (const TReducerEntry& e : m_items)
        m_models->addItem(e.Character.Model());
    // setCurrentIndex does not emit activated, so the selection is made explicitly on the next
    // line.
    m_models->setCurrentIndex(current);
    SelectItem(current);
}

void TfrmEditReducer::SelectItem(int index)
{
    // Any open cell editor is dropped first, because m_work is about to be replaced under it.
    m_table->DropEditor();
    // An out-of-range index, such as -1 after a delete or on an empty list, leaves nothing
    // selected and a default character in m_work.
    m_current = index >= 0 && index < int(m_items.size()) ? index : -1;
    m_work = m_current >= 0 ? m_items[m_current].Character : TReducerCharacter();
    m_edP->setValue(m_work.NP());
    m_edQ->setValue(m_work.NQ());
    // Resizing first gives the outlet row one cell per flow range of the new character, and
    // ShowSelection then fills those cells.
    ResizeTable();
    Recompute();
    UpdateControls();
}

void TfrmEditReducer::ResizeTable()
{
    m_table->SetCharacter(m_current >= 0 ? &m_work : nullptr);
    m_customChar->setColumnCount(m_work.NQ());
    // Only new columns get items; existing ones are kept, and shrinking drops the extra items
    // together with their columns.
    for (int j = 0; j < m_work.NQ(); ++j)
        if (!m_customChar->item(0, j)) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_customChar->setItem(0, j, item);
        }
}

// Enabling follows mode, selection and editing. List buttons show only in mode 0 and lock while
// editing. Range controls need a selection outside mode 1. The selector is off in mode 2 while
// editing, because the lock pressure is looked up again only once editing ends. The model list is
// locked in mode 2 and while editing.
void TfrmEditReducer::UpdateControls()
{
    const bool mode0 = m_mode == 0;
    const bool has = m_current >= 0;
    for (QPushButton* b : {m_add, m_name, m_copy, m_delete})
        b->setVisible(mode0);
    m_add->setEnabled(mode0 && !m_editing);
    for (QPushButton* b : {m_name, m_copy, m_delete})
        b->setEnabled(mode0 && has && !m_editing);
    m_table->setEnabled(has);
    for (QWidget* w :
         {static_cast<QWidget*>(m_edP), static_cast<QWidget*>(m_edQ), static_cast<QWidget*>(m_apply)})
        w->setEnabled(m_mode != 1 && has);
    m_selectorPanel->setEnabled(m_mode != 0 && has && !(m_editing && m_mode == 2));
    m_models->setEnabled(m_mode != 2 && !m_editing);
    QFont f = m_ok->font();
    f.setBold(m_editing);
    m_ok->setFont(f);
    m_cancel->setFont(f);
    // While editing, OK and Cancel act on the work copy as apply and reset and are shown bold;
    // afterwards OK reads as a save once anything has been edited.
    if (m_editing) {
        m_ok->setText(QStringLiteral("&Применить"));
        m_cancel->setText(QStringLiteral("&Сброс"));
    } else {
        m_ok->setText(m_edited ? QStringLiteral("&Записать") : QStringLiteral("&ОК"));
        m_cancel->setText(QStringLiteral("Отмена"));
    }
}

// Only a change from editing to not editing counts as an ended edit; it marks the dialog as
// edited, which turns OK's caption into a save.
void TfrmEditReducer::SetEditing(bool editing)
{
    const bool ended = m_editing && !editing;
    m_editing = editing;
    if (ended)
        m_edited = true;
    UpdateControls();
    // In mode 2 the changed character may put m_wanted in another row, so the selection is looked
    // up again; otherwise the marks are only redrawn, since they depend on the editing state.
    if (ended && m_mode == 2)
        Recompute();
    else
        ShowSelection();
}

// Surrounding spaces are cut, so an answer made only of spaces counts as empty.
QString TfrmEditReducer::AskModel(const QString& start)
{
    return m_inputs->InputBox(kItemCaption, QStringLiteral("Введите модель гидроредуктора"), start).trimmed();
}

// A new entry goes in at the index ReducerInsertIndex gives for its model and is then shown
// selected. A copy takes the stored character of the current entry, not the work copy.
void TfrmEditReducer::AddItem(bool copy)
{
    if (copy && m_current < 0)
        return;
    const QString model = AskModel(QString());
    if (model.isEmpty())
        return;
    // Duplicates are judged by FindReducerModel, the same lookup RenameItem uses.
    if (FindReducerModel(m_items, model) >= 0) {
        Report(QStringLiteral("Гидроредуктор %1 в базе данных уже существует").arg(model));
        return;
    }
    TReducerEntry entry;
    if (copy)
        entry.Character = m_items[m_current].Character;
    else
        entry.Character.SetDefaults();
    entry.Character.SetModel(model);
    const int at = ReducerInsertIndex(m_items, model);
    m_items.insert(m_items.begin() + at, std::move(entry));
    ShowItems(at);
}

void TfrmEditReducer::RenameItem()
{
    if (m_current < 0)
        return;
    const QString old = m_items[m_current].Character.Model();
    const QString model = AskModel(old);
    if (model.isEmpty() || model == old)
        return;
    const int same = FindReducerModel(m_items, model);
    // A change of case only is no duplicate of itself.
    if (same >= 0 && same != m_current) {
        Report(QStringLiteral("Гидроредуктор %1 в базе данных уже существует").arg(model));
        return;
    }
    // The entry is taken out before its new place is found, so ReducerInsertIndex sees the list
    // without it and the index fits the list it goes back into.
    TReducerEntry entry = std::move(m_items[m_current]);
    m_items.erase(m_items.begin() + m_current);
    entry.Character.SetModel(model);
    const int at = ReducerInsertIndex(m_items, model);
    m_items.insert(m_items.begin() + at, std::move(entry));
    ShowItems(at);
}

void TfrmEditReducer::DeleteItem()
{
    if (m_current < 0)
        return;
    const QString model = m_items[m_current].Character.Model();
    if (!m_messages->AskYesNo(kItemCaption,
                              QStringLiteral("Удалить гидроредуктор %1 из базы данных?").arg(model)))
        return;
    // Entries with a file name are queued in m_deleted, which is handed over only when OK saves;
    // entries without one are just dropped from the list.
    if (!m_items[m_current].FileName.isEmpty())
        m_deleted << m_items[m_current].FileName;
    m_items.erase(m_items.begin() + m_current);
    ShowItems(-1);
}

void TfrmEditReducer::ApplyRanges()
{
    if (m_current < 0 || m_mode == 1)
        return;
    const int np = m_edP->value(), nq = m_edQ->value();
    const bool fewerP = np < m_work.NP(), fewerQ = nq < m_work.NQ();
    // Only fewer ranges can lose values, so only shrinking on either axis asks first, and the
    // question names that axis or both.
    if (fewerP || fewerQ) {
        const QString what = fewerP && fewerQ ? QStringLiteral("расходу и давлению")
                             : fewerP         ? QStringLiteral("давлению")
                                              : QStringLiteral("расходу");
        if (!m_messages->AskYesNo(
                QStringLiteral("Характеристики гидроредуктора"),
                QStringLiteral("Количество диапазонов по %1 будет уменьшено.\r\nПродолжить?").arg(what)))
            return;
    }
    // The work copy is resized, the table and outlet row follow, and editing starts, so Cancel can
    // still restore the stored character.
    m_table->DropEditor();
    m_work.SetSize(np, nq);
    ResizeTable();
    SetEditing(true);
}

// Uses the lock pressure held in m_selection, which either pressure field or Recompute last set.
bool TfrmEditReducer::CheckLockPressure()
{
    if (LockPressureInTable(m_work, m_selection.LockPressure))
        return true;
    Report(QStringLiteral("Указанное давление запирания выходит за границы, указанные в характеристике"));
    return false;
}

bool TfrmEditReducer::ValidateWorkCopy()
{
    // On a fault, focus goes to the faulty cell, its message is reported, and the caller stays in
    // editing.
    const auto fault = FindReducerTableFault(m_work);
    if (!fault)
        return true;
    m_table->FocusCell(fault->Row, fault->Col);
    Report(fault->Message);
    return false;
}

// A cell still being edited must commit first; if it cannot, nothing else happens.
void TfrmEditReducer::OkClicked()
{
    if (!m_table->CommitEdit())
        return;
    // Cases are checked in order: mode 1 only picks; while editing, OK applies the work copy to
    // the list and keeps the dialog open; mode 2 then accepts; mode 0 saves the whole database.
    if (m_mode == 1) {
        if (CheckLockPressure())
            accept();
        return;
    }
    if (m_editing) {
        if (m_current < 0 || !ValidateWorkCopy())
            return;
        m_items[m_current].Character = m_work;
        SetEditing(false);
        return;
    }
    if (m_mode == 2) {
        if (CheckLockPressure())
            accept();
        return;
    }
    // A failed save is reported, and the dialog stays open with every change still in the list.
    try {
        SaveReducerDatabase(m_folder, m_items, m_deleted);
    } catch (...) {
        Report(CurrentExceptionText());
        return;
    }
    accept();
}

// While editing in modes 0 and 2, Cancel is a reset: reselecting the current entry reloads m_work
// from the stored character before editing ends. Otherwise it closes the dialog.
void TfrmEditReducer::CancelClicked()
{
    m_table->DropEditor();
    if (m_editing && m_mode != 1) {
        SelectItem(m_current);
        SetEditing(false);
        return;
    }
    QDialog::reject();
}

void TfrmEditReducer::reject()
{
    // Escape is the Cancel button; closing the window just closes it.
    if (m_closingWindow)
        QDialog::reject();
    else
        CancelClicked();
}

// QDialog::closeEvent calls reject(), so the flag tells reject that the window itself is closing
// and must not be turned into a reset.
void TfrmEditReducer::closeEvent(QCloseEvent* event)
{
    m_closingWindow = true;
    QDialog::closeEvent(event);
    m_closingWindow = false;
}

// Every way out, accept or reject, passes through done, so the bounds are kept on each close.
void TfrmEditReducer::done(int result)
{
    Memory().Keep(this, 0);
    QDialog::done(result);
}

// Only printable keys on the two pressure fields are filtered; others, such as Backspace and the
// arrows, pass on.
bool TfrmEditReducer::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_edPin || watched == m_edCustomP) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QChar c = text.at(0);
            // Either a point or a comma types the locale's decimal sign.
            if (c == u'.' || c == u',') {
                auto* edit = static_cast<QLineEdit*>(watched);
                edit->insert(QString(NumberDecimalSign()));
                // insert() does not tell textEdited.
                Q_EMIT edit->textEdited(edit->text());
                return true;
            }
            // Other keys are swallowed when FilterNumberKey gives a null character and passed to
            // the field otherwise.
            return FilterNumberKey(c, true).isNull();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Unreadable text sets m_wanted to -1 and clears the selection; a found row fills the inlet field
// with its pressure, and no row clears that field.
void TfrmEditReducer::CustomPTyped(const QString& text)
{
    try {
        m_wanted = ReadNumber(text);
        m_selection = SelectByLockPressure(m_work, m_wanted);
    } catch (const EConvertError&) {
        m_wanted = -1;
        m_selection = {};
    }
    if (m_selection.HasRow())
        m_edPin->setText(OneDecimal(m_selection.InletPressure));
    else
        m_edPin->clear();
    ShowSelection();
}

// The inlet pressure picks the row, and m_wanted takes that row's lock pressure so that Recompute
// after an edit in mode 2 keeps this choice.
void TfrmEditReducer::PinTyped(const QString& text)
{
    try {
        m_selection = SelectByInletPressure(m_work, ReadNumber(text));
    } catch (const EConvertError&) {
        m_selection = {};
    }
    m_wanted = m_selection.LockPressure;
    if (m_selection.HasRow())
        m_edCustomP->setText(OneDecimal(m_selection.LockPressure));
    else
        m_edCustomP->clear();
    ShowSelection();
}

void TfrmEditReducer::Recompute()
{
    // Mode 0 never selects, so the marks and the outlet row stay empty.
    if (m_mode == 0) {
        m_selection = {};
    } else {
        m_selection = SelectByLockPressure(m_work, m_wanted);
        if (m_selection.HasRow())
            m_edPin->setText(OneDecimal(m_selection.InletPressure));
        else
            m_edPin->clear();
    }
    ShowSelection();
}

void TfrmEditReducer::ShowSelection()
{
    for (int j = 0; j < m_customChar->columnCount(); ++j) {
        // Outlet values show only for a positive lock pressure and only in columns the selected
        // row has; the rest of the row is blanked.
        const bool shown = m_selection.LockPressure > 0 && j < int(m_selection.OutletRow.size());
        if (QTableWidgetItem* item = m_customChar->item(0, j))
            item->setText(shown ? OneDecimal(m_selection.OutletRow[size_t(j)]) : QString());
    }
    // Row marks are hidden while editing and when no row is selected, by passing -1.
    if (!m_editing && m_selection.RowIndex >= 0)
        m_table->SetMarks(m_selection.RowIndex, m_selection.Exact);
    else
        m_table->SetMarks(-1, true);
}

// Cancel returns false and leaves both of the caller's values as they were. On accept, mode 0
// returns true without touching them, while the other modes write back the work copy and the
// chosen lock pressure. The mode read back is the clamped one, so a Mode of 5 writes back as mode
// 2 would.
bool ShowReducerDialog(int Mode, TReducerCharacter& Character, double& LockPressure,
                       TReducerDialogServices Services, QWidget* Parent)
{
    TfrmEditReducer dialog(Mode, Character, LockPressure, std::move(Services), Parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (dialog.Mode() != 0) {
        Character = dialog.WorkCopy();
        LockPressure = dialog.LockPressure();
    }
    return true;
}
