/*
 * Shows the free numbers of a mine in a frameless popup list and returns the one the user picks.
 * TFreeNumListModel holds the TFreeNumEntry values and gives the QListView the text of each row.
 * TFreeNumForm wraps that view with the insert and cancel buttons. ChooseFreeNumber ties them
 * together: it collects the used numbers, places the popup, fills it and runs it modally. Pick is
 * the only path that accepts, and every case that finds no usable row rejects, so Chosen keeps -1.
 */
#include "app/dialogs/FreeNumUnit.h"

#include "app/common/Help.h"
#include "app/common/SelectColorUnit.h"
#include "app/common/WaitCursor.h"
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

// ---------------------------------------------------------------- the popup

class TFreeNumListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every entry inside one model reset, so the view drops its old rows and current
    // index together; the form selects a row again afterwards.
    void SetEntries(std::vector<TFreeNumEntry> entries)
    {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    const std::vector<TFreeNumEntry>& Entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent) const override
    {
        // The list is flat: only the invisible root has rows.
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Any role other than display, and any row outside the vector, gives an empty QVariant.
        if (role != Qt::DisplayRole || index.row() < 0 || size_t(index.row()) >= m_entries.size())
            return {};
        // Texts are made only for the rows on screen.
        return m_entries[size_t(index.row())].Text();
    }

private:
    std::vector<TFreeNumEntry> m_entries;
};

// Qt::Popup makes the window close when the user clicks outside it.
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
    // PlaceAt measures this starting size through frameGeometry, because it runs before the popup
    // is shown.
    resize(170, 210);

    connect(m_insert, &QPushButton::clicked, this, &TFreeNumForm::Pick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_box, &QListView::doubleClicked, this, &TFreeNumForm::Pick);
}

TFreeNumForm::~TFreeNumForm() = default;

void TFreeNumForm::SetEntries(std::vector<TFreeNumEntry> entries)
{
    m_model->SetEntries(std::move(entries));
    // Selects the first row so that a bare Enter or Insert picks the first free entry. An empty
    // list leaves no current row, and Pick then rejects.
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
    // screenAt gives null for a point that lies off every screen. The primary screen is used
    // instead, and with no screen at all the point is used unchanged.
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
        // With Cancel focused, the key goes on to QDialog's own handling instead of picking.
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
    // An entry whose number is below 1 closes the popup as a cancel, so Chosen stays -1.
    if (number < 1) {
        reject();
        return;
    }
    m_chosen = number;
    accept();
}

int ChooseFreeNumber(const QPoint& ScreenPoint, const TMine& Mine, int Kinds, bool AutoPick, bool WithTail,
                     const std::vector<int>& Extra)
{
    // No kinds to check means there is nothing to offer.
    if (Kinds == 0)
        return -1;
    // Auto-pick skips the popup and takes the first free number straight from the used ones.
    if (AutoPick)
        return FirstFreeNumber(CollectUsedNumbers(Mine, Kinds, Extra), WithTail);
    TFreeNumForm form(QApplication::activeWindow());
    // The popup is placed before it is filled, because the size set in the constructor is already
    // known.
    form.PlaceAt(ScreenPoint);
    // The wait cursor object lives until the function returns, so it covers both the collection of
    // numbers and the modal run.
    TWaitCursor wait;
    form.SetEntries(ListFreeNumbers(CollectUsedNumbers(Mine, Kinds, Extra), WithTail));
    if (form.exec() != QDialog::Accepted)
        return -1;
    return form.Chosen();
}
