/*
 * Picks one object of a mine (by kind, then by number or by remark) through a dialog with two
 * autocompleting find boxes. Each TFindBox pairs a line edit with a list view over a
 * case-insensitively sorted TFindListModel. Typing completes to the first item starting with the
 * typed text, Up/Down walk the list, and every change emits Edited. TGotoForm fills both boxes
 * from the mine for the chosen kind and keeps the radio buttons in step with the box last edited.
 * On OK it returns the object of the selected item. The single dialog lives behind GotoForm until
 * FreeGotoForm, and Execute empties the lists after exec so no object pointers stay listed.
 */
#include "app/dialogs/FindDialog.h"

#include "app/common/Application.h"
#include "app/common/Help.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------- the list

class TFindListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void SetItems(std::vector<TFindBox::TItem> items)
    {
        // A full reset makes the view drop its current index and reload every row.
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }
    const std::vector<TFindBox::TItem>& Items() const { return m_items; }

    // A flat list: only the invisible root has rows.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles, and rows beyond the vector from stale indexes, give an empty variant.
        if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= m_items.size())
            return {};
        return m_items[size_t(index.row())].Text;
    }

private:
    std::vector<TFindBox::TItem> m_items;
};

TFindBox::TFindBox(bool digitsOnly, QWidget* parent) : QWidget(parent), m_digitsOnly(digitsOnly)
{
    m_model = new TFindListModel(this);
    m_edit = new QLineEdit(this);
    m_list = new QListView(this);
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list never takes focus, so keys always reach the edit; the event filter moves the list
    // instead.
    m_list->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_list, 1);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textEdited, this, &TFindBox::Typed);
    // A click puts the item's text in the edit, selects the row and hands focus back to the edit.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& i) {
        SetItemIndex(i.row());
        m_edit->setFocus();
        Q_EMIT Edited();
    });
}

TFindBox::~TFindBox() = default;

void TFindBox::SetItems(std::vector<TItem> items)
{
    // Stable, so equal texts keep their given order; e.g. "b", "A", "a" become "A", "a", "b".
    std::stable_sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
        return QString::compare(a.Text, b.Text, Qt::CaseInsensitive) < 0;
    });
    m_model->SetItems(std::move(items));
    // Reapplies the current edit text so the selection matches the new items, or clears if the
    // text names none.
    SetText(m_edit->text());
}

int TFindBox::Count() const
{
    return int(m_model->Items().size());
}

const TFindBox::TItem& TFindBox::Item(int index) const
{
    // at() throws std::out_of_range for a bad index.
    return m_model->Items().at(size_t(index));
}

QStringList TFindBox::Texts() const
{
    QStringList t;
    for (const TItem& i : m_model->Items())
        t << i.Text;
    return t;
}

QString TFindBox::Text() const
{
    return m_edit->text();
}

void TFindBox::SetText(const QString& text)
{
    m_edit->setText(text);
    const auto& items = m_model->Items();
    int found = -1;
    // The first case-insensitive exact match wins; text "12" selects "12" but not "120". The edit
    // keeps the text either way.
    for (size_t i = 0; i < items.size() && found < 0; ++i)
        if (QString::compare(items[i].Text, text, Qt::CaseInsensitive) == 0)
            found = int(i);
    m_list->setCurrentIndex(found >= 0 ? m_model->index(found, 0) : QModelIndex());
    if (found >= 0)
        m_list->scrollTo(m_model->index(found, 0));
}

int TFindBox::ItemIndex() const
{
    const QModelIndex i = m_list->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TFindBox::SetItemIndex(int index)
{
    // An index out of range, -1 included, clears the selection but leaves the edit text alone.
    if (index < 0 || index >= Count()) {
        m_list->setCurrentIndex({});
        return;
    }
    m_edit->setText(Item(index).Text);
    m_list->setCurrentIndex(m_model->index(index, 0));
    m_list->scrollTo(m_model->index(index, 0));
}

bool TFindBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Read by Typed, which runs after the edit has applied the key. Without it a deleted tail
        // would at once be completed back.
        m_deleting = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // With no current row ItemIndex is -1, so Down lands on row 0 and Up is clamped to row
            // 0.
            const int next = std::clamp(ItemIndex() + (key->key() == Qt::Key_Up ? -1 : 1), 0, Count() - 1);
            if (Count() > 0) {
                SetItemIndex(next);
                Q_EMIT Edited();
            }
            // Arrows are consumed, so they never move the edit's cursor.
            return true;
        }
        const QString text = key->text();
        // In digits-only mode, a single printable character other than 0–9 without Ctrl or Alt is
        // swallowed. Control keys such as Backspace (below 0x20) and shortcuts pass through.
        if (m_digitsOnly && text.size() == 1 && text[0].unicode() >= 0x20 &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            !(text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFindBox::Typed(const QString& text)
{
    // Forward typing completes; a deletion or an emptied edit only looks for an exact match.
    if (!m_deleting && !text.isEmpty())
        Complete();
    else
        SetText(text);
    m_deleting = false;
    Q_EMIT Edited();
}

void TFindBox::Complete()
{
    const QString typed = m_edit->text();
    const auto& items = m_model->Items();
    // Scans in sorted order, so the first case-insensitive prefix match is chosen.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Text.startsWith(typed, Qt::CaseInsensitive)) {
            SetItemIndex(int(i));
            // SetItemIndex has already put the full item text in the edit. Typed "12" with item
            // "1250" selects "50", so the next key replaces it.
            m_edit->setSelection(int(typed.size()), int(items[i].Text.size() - typed.size()));
            return;
        }
    // Nothing starts with the typed text: it stays in the edit with no row selected, so Ok will
    // fail.
    m_list->setCurrentIndex({});
}

// ---------------------------------------------------------------- the dialog

TGotoForm::TGotoForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GotoForm"));
    setWindowTitle(QStringLiteral("Найти"));
    SetHelpContext(this, HelpContext);

    auto* kindGroup = new QGroupBox(QStringLiteral(" Найти ..."), this);
    m_kind = new QComboBox(kindGroup);
    m_kind->setObjectName(QStringLiteral("cbGoto"));
    m_kind->addItems({QStringLiteral("узел"), QStringLiteral("ветвь"), QStringLiteral("позиция ПЛА"),
                      QStringLiteral("устройство на пожарно-оросительном трубопроводе"),
                      QStringLiteral("устройство по номеру ППЗ")});
    auto* kindLayout = new QVBoxLayout(kindGroup);
    kindLayout->addWidget(m_kind);

    auto* criteria = new QGroupBox(QStringLiteral(" Критерии "), this);
    m_numberRadio = new QRadioButton(QStringLiteral("&Номер"), criteria);
    m_nameRadio = new QRadioButton(QStringLiteral("&Комментарий"), criteria);
    m_numBox = new TFindBox(true, criteria);
    m_numBox->setObjectName(QStringLiteral("NumBox"));
    m_nameBox = new TFindBox(false, criteria);
    m_nameBox->setObjectName(QStringLiteral("NameBox"));
    auto* grid = new QGridLayout(criteria);
    grid->addWidget(m_numberRadio, 0, 0);
    grid->addWidget(m_nameRadio, 0, 1);
    grid->addWidget(m_numBox, 1, 0);
    grid->addWidget(m_nameBox, 1, 1);
    grid->setColumnStretch(0, 1);
    // The remark column gets twice the stretch of the number column.
    grid->setColumnStretch(1, 2);

    m_ok = new QPushButton(QStringLiteral("&ОК"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kindGroup);
    layout->addWidget(criteria, 1);
    layout->addLayout(buttons);
    resize(420, 330);

    // activated fires only on a user choice, not on setCurrentIndex, so Execute fills the lists
    // itself.
    connect(m_kind, &QComboBox::activated, this, &TGotoForm::KindChanged);
    connect(m_numBox, &TFindBox::Edited, this, [this] { BoxEdited(m_numBox); });
    connect(m_nameBox, &TFindBox::Edited, this, [this] { BoxEdited(m_nameBox); });
    // toggled fires on both check and uncheck; passing nullptr only re-evaluates the OK button.
    connect(m_numberRadio, &QRadioButton::toggled, this, [this] { BoxEdited(nullptr); });
    // Ok reports a failed search by throwing, so it runs through GuardedCall.
    connect(m_ok, &QPushButton::clicked, this, [this] { GuardedCall([this] {
        Ok();
        return true;
    }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TGotoForm::~TGotoForm() = default;

TMineObject* TGotoForm::Execute(const TMine& mine)
{
    m_mine = &mine;
    m_result = nullptr;
    // Reopens on the kind last confirmed with OK.
    m_kind->setCurrentIndex(m_lastKind);
    FillLists(m_lastKind);
    exec();
    // The lists name objects of this mine only while it is shown.
    m_numBox->SetItems({});
    m_nameBox->SetItems({});
    m_mine = nullptr;
    return m_result;
}

void TGotoForm::KindChanged(int kind)
{
    FillLists(kind);
}

void TGotoForm::FillLists(int kind)
{
    // Only branches carry remarks, so the remark box is enabled only for them.
    const bool byName = kind == gkBranch;
    m_nameRadio->setEnabled(byName);
    m_nameBox->setEnabled(byName);
    std::vector<TFindBox::TItem> numbers;
    std::vector<TFindBox::TItem> names;
    if (m_mine) {
        const TMine& mine = *m_mine;
        switch (kind) {
        case gkUzel:
            numbers.reserve(size_t(mine.Uzels().Count()));
            for (TMineObject* o : mine.Uzels())
                numbers.push_back({QString::number(o->Number()), o});
            break;
        case gkBranch:
            numbers.reserve(size_t(mine.Branches().Count()));
            for (TMineObject* o : mine.Branches()) {
                numbers.push_back({QString::number(o->Number()), o});
                const QString& remark = static_cast<TBranch*>(o)->Remark();
                // Branches without a remark stay out of the remark list.
                if (!remark.isEmpty())
                    names.push_back({remark, o});
            }
            break;
        case gkPLF:
            // These positions are listed by name, yet in the number box.
            for (TMineObject* o : mine.PLFPositions())
                numbers.push_back({static_cast<TPLFPosition*>(o)->Name(), o});
            break;
        case gkFireDevice:
            for (TMineObject* o : mine.DeviceLists(pkFire))
                numbers.push_back({QString::number(o->Number()), o});
            break;
        case gkPPZ:
            // Same fire-device list as the case above, keyed by the PPZ number instead; devices
            // without one are skipped.
            for (TMineObject* o : mine.DeviceLists(pkFire)) {
                const QString& ppz = static_cast<TDevice*>(o)->PPZNumber();
                if (!ppz.isEmpty())
                    numbers.push_back({ppz, o});
            }
            break;
        default:
            break;
        }
    }
    if (numbers.empty()) {
        // A placeholder item with a null Object shows the list is empty; Ok rejects it because of
        // the null object.
        m_numBox->SetItems({{QStringLiteral("<номеров нет>"), nullptr}});
        m_numBox->SetItemIndex(0);
    } else {
        m_numBox->SetItems(std::move(numbers));
    }
    if (byName && names.empty()) {
        m_nameBox->SetItems({{QStringLiteral("<названий нет>"), nullptr}});
        m_nameBox->SetItemIndex(0);
    } else {
        // For other kinds, this is the empty list.
        m_nameBox->SetItems(std::move(names));
    }
    // Each refill returns to searching by number.
    m_numberRadio->setChecked(true);
    m_numBox->setFocus();
    // As a focused edit: typing replaces the kept text.
    m_numBox->Edit()->selectAll();
    BoxEdited(nullptr);
}

void TGotoForm::BoxEdited(TFindBox* box)
{
    if (box == m_numBox)
        m_numberRadio->setChecked(true);
    else if (box == m_nameBox)
        m_nameRadio->setChecked(true);
    const TFindBox* used = m_numberRadio->isChecked() ? m_numBox : m_nameBox;
    // Only the text decides whether OK is enabled; whether it names an object is checked in Ok.
    m_ok->setEnabled(!used->Text().isEmpty());
}

void TGotoForm::Ok()
{
    const TFindBox* box = m_numberRadio->isChecked() ? m_numBox : m_nameBox;
    const int i = box->ItemIndex();
    // Needs a selected row with an object; unmatched text or a placeholder fails.
    if (i >= 0 && box->Item(i).Object) {
        m_result = box->Item(i).Object;
        // The kind is remembered only on success.
        m_lastKind = m_kind->currentIndex();
        accept();
        return;
    }
    throw std::runtime_error(QStringLiteral("Объект не найден").toStdString());
}

namespace {
// QPointer becomes null if the dialog is destroyed elsewhere, and GotoForm then builds a new one.
QPointer<TGotoForm> gGotoForm;
}

TGotoForm& GotoForm()
{
    // Built without a parent on first use and kept between calls.
    if (!gGotoForm)
        gGotoForm = new TGotoForm(nullptr);
    return *gGotoForm;
}

void FreeGotoForm()
{
    // Deleting a null pointer does nothing, so a second call is harmless.
    delete gGotoForm.data();
    gGotoForm.clear();
}

TMineObject* ShowFindDialog(const TMine& mine)
{
    return GotoForm().Execute(mine);
}
