#include "app/dialogs/FreeNumUnit.h"

#include "app/common/Help.h"
#include "app/common/SelectColorUnit.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

std::vector<int> CollectUsedNumbers(const TMine& Mine, int Kinds, const std::vector<int>& Extra)
{
    std::vector<int> used;
    auto addList = [&used](const TMineObjectList& list) {
        for (const TMineObject* o : list)
            used.push_back(o->Number());
    };
    size_t size = Extra.size();
    if (Kinds & nkUzels)
        size += size_t(Mine.Uzels().Count());
    if (Kinds & nkBranches)
        size += size_t(Mine.Branches().Count());
    used.reserve(size);
    if (Kinds & nkUzels)
        addList(Mine.Uzels());
    if (Kinds & nkBranches)
        addList(Mine.Branches());
    if (Kinds & nkWaterDevices)
        for (int kind = 0; kind < 3; ++kind)
            addList(Mine.DeviceLists(kind));
    if (Kinds & nkGasDevices)
        addList(Mine.DeviceLists(3));
    used.insert(used.end(), Extra.begin(), Extra.end());
    return used;
}

QString TFreeNumEntry::Text() const
{
    if (Tail)
        return QString::number(First) + QStringLiteral(" и далее ...");
    if (Last > First)
        return QStringLiteral("%1 - %2").arg(First).arg(Last);
    return QString::number(First);
}

std::vector<TFreeNumEntry> ListFreeNumbers(std::vector<int> Used, bool WithTail)
{
    std::sort(Used.begin(), Used.end());
    std::vector<TFreeNumEntry> entries;
    // 64-bit: a used number of INT_MAX must not wrap the expected one.
    long long expected = 1;
    for (const int value : Used) {
        const long long v = value;
        if (v > expected) {
            if (v - expected < 4) {
                for (long long n = expected; n < v; ++n)
                    entries.push_back({int(n), int(n), false});
            } else {
                entries.push_back({int(expected), int(v - 1), false});
            }
        }
        // Numbers below 1 never move the expected number below 1.
        expected = std::max(expected, v + 1);
    }
    if (WithTail && expected <= std::numeric_limits<int>::max())
        entries.push_back({int(expected), int(expected), true});
    return entries;
}

int FirstFreeNumber(const std::vector<int>& Used, bool WithTail)
{
    // The smallest positive number not used is at most Used.size() + 1.
    const size_t n = Used.size();
    std::vector<bool> taken(n + 2, false);
    long long largest = 0;
    for (const int v : Used) {
        if (v >= 1 && size_t(v) <= n + 1)
            taken[size_t(v)] = true;
        largest = std::max<long long>(largest, v);
    }
    size_t first = 1;
    while (taken[first])
        ++first;
    if (static_cast<long long>(first) < largest)
        return int(first);
    // No gap below the largest number: only the tail is left.
    if (!WithTail || largest >= std::numeric_limits<int>::max())
        return -1;
    return int(largest + 1);
}

// ---------------------------------------------------------------- the popup

class TFreeNumListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void SetEntries(std::vector<TFreeNumEntry> entries)
    {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    const std::vector<TFreeNumEntry>& Entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() < 0 || size_t(index.row()) >= m_entries.size())
            return {};
        // Texts are made only for the rows on screen.
        return m_entries[size_t(index.row())].Text();
    }

private:
    std::vector<TFreeNumEntry> m_entries;
};

TFreeNumForm::TFreeNumForm(QWidget* parent) : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FreeNumForm"));
    SetHelpContext(this, HelpContext);
    m_model = new TFreeNumListModel(this);
    m_box = new QListView(this);
    m_box->setObjectName(QStringLiteral("FreeNumBox"));
    m_box->setModel(m_model);
    m_box->setUniformItemSizes(true);
    m_box->setSelectionMode(QAbstractItemView::SingleSelection);
    m_box->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_insert = new QPushButton(QStringLiteral("&Вставить"), this);
    m_insert->setObjectName(QStringLiteral("btnInsert"));
    m_insert->setDefault(true);
    m_insert->setAutoDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addWidget(m_box, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    buttons->addWidget(m_insert);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    resize(170, 210);

    connect(m_insert, &QPushButton::clicked, this, &TFreeNumForm::Pick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_box, &QListView::doubleClicked, this, &TFreeNumForm::Pick);
}

TFreeNumForm::~TFreeNumForm() = default;

void TFreeNumForm::SetEntries(std::vector<TFreeNumEntry> entries)
{
    m_model->SetEntries(std::move(entries));
    if (m_model->rowCount({}) > 0)
        m_box->setCurrentIndex(m_model->index(0, 0));
}

const std::vector<TFreeNumEntry>& TFreeNumForm::Entries() const
{
    return m_model->Entries();
}

int TFreeNumForm::SelectedIndex() const
{
    const QModelIndex i = m_box->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TFreeNumForm::PlaceAt(const QPoint& screenPoint)
{
    QScreen* screen = QGuiApplication::screenAt(screenPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    move(screen ? TSelectColorDialog::Placement(screenPoint, frameGeometry().size(), screen->geometry())
                : screenPoint);
}

void TFreeNumForm::keyPressEvent(QKeyEvent* event)
{
    // Enter picks from the list as well as from the buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!m_cancel->hasFocus()) {
            Pick();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TFreeNumForm::Pick()
{
    const int row = SelectedIndex();
    if (row < 0) {
        reject();
        return;
    }
    const int number = Entries()[size_t(row)].Number();
    if (number < 1) {
        reject();
        return;
    }
    m_chosen = number;
    accept();
}

namespace {
// The hourglass for the whole choice, also while the popup is open.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

int ChooseFreeNumber(const QPoint& ScreenPoint, const TMine& Mine, int Kinds, bool AutoPick, bool WithTail,
                     const std::vector<int>& Extra)
{
    if (Kinds == 0)
        return -1;
    if (AutoPick)
        return FirstFreeNumber(CollectUsedNumbers(Mine, Kinds, Extra), WithTail);
    TFreeNumForm form(QApplication::activeWindow());
    form.PlaceAt(ScreenPoint);
    TWaitCursor wait;
    form.SetEntries(ListFreeNumbers(CollectUsedNumbers(Mine, Kinds, Extra), WithTail));
    if (form.exec() != QDialog::Accepted)
        return -1;
    return form.Chosen();
}
