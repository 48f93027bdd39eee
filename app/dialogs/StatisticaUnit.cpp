/*
 * Shows counts and lengths for the document's mine in a modal window. On each show, `Rebuild` asks
 * `BuildMineStatistics` for rows built from the document's mine, file name and format version, and
 * puts them into a read-only two-column table, with bold fonts on flagged rows. `FitToTexts` then
 * widens the window so that no caption or value wraps, up to nine tenths of the screen width.
 * `ShowStatistics` builds the form on the stack and runs it modally.
 */
#include "app/dialogs/StatisticaUnit.h"

#include "app/common/Help.h"
#include "app/common/HelpPlaces.h"
#include "app/ports/DocumentWindow.h"
#include "model/checks/MineStatistics.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Only the empty table and the button are set up here; the rows come later, from `showEvent`.
TStatisticaForm::TStatisticaForm(IDocumentWindow& document, QWidget* parent)
    : QDialog(parent), m_document(document)
{
    setWindowTitle(QStringLiteral("Информация о шахте"));
    SetHelpContext(this, HelpContexts::Statistics);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(0, 2, this);
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Starting width of the caption column; `FitToTexts` never makes it narrower than this.
    m_list->setColumnWidth(0, 200);
    // Captions and values keep one line each; the window widens instead.
    m_list->setWordWrap(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("&ОК"));
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Escape rejects the dialog, which closes it like OK.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Starting size only; `FitToTexts` may widen the window but never shrinks it or changes its
    // height.
    resize(420, 560);
}

void TStatisticaForm::showEvent(QShowEvent* event)
{
    // Rebuilding before the base `showEvent` fills the rows and sets the width before the window
    // appears, so every show reflects the document as it is now.
    Rebuild();
    QDialog::showEvent(event);
}

void TStatisticaForm::Rebuild()
{
    const QList<TStatisticsRow> rows =
        BuildMineStatistics(m_document.Mine(), m_document.FileName(), m_document.FormatVersion());
    // `clearContents` deletes the old items; `setRowCount` then sets the exact count for the new
    // ones.
    m_list->clearContents();
    m_list->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const TStatisticsRow& r = rows[i];
        auto* caption = new QTableWidgetItem(r.Caption);
        auto* value = new QTableWidgetItem(r.Value);
        // The bold font is derived from the table's own font, so bold rows keep its family and
        // size.
        if (r.Bold) {
            for (QTableWidgetItem* it : {caption, value}) {
                QFont f = m_list->font();
                f.setBold(true);
                it->setFont(f);
            }
        }
        m_list->setItem(i, 0, caption);
        m_list->setItem(i, 1, value);
    }
    FitToTexts();
}

void TStatisticaForm::FitToTexts()
{
    // The item's text margins on both sides, as the view paints them.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 2;
    // Measures each item in its own font, so bold rows count wider. An empty column gives just the
    // margins.
    auto widest = [&](int column) {
        int w = 0;
        for (int row = 0; row < m_list->rowCount(); ++row)
            if (const QTableWidgetItem* it = m_list->item(row, column))
                w = std::max(w, QFontMetrics(it->font()).horizontalAdvance(it->text()));
        return w + margins;
    };
    // For example, a widest caption of 150 px keeps 200, while one of 260 px makes the column 260.
    const int captions = std::max(200, widest(0));
    m_list->setColumnWidth(0, captions);
    // The last column stretches: its own width says nothing of its texts.
    const int values = widest(1);
    // What the window keeps around the list's viewport, a scroll bar that
    // is still to come included.
    int chrome = width() - m_list->viewport()->width();
    // Adds the scroll bar width in advance, so a vertical bar that appears later does not squeeze
    // the values.
    if (!m_list->verticalScrollBar()->isVisible())
        chrome += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    // For example, with captions 200, values 180 and chrome 40, the wanted width is 422, and a
    // window 420 px wide grows to 422.
    int wanted = captions + values + chrome + 2;
    if (const QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().width() * 9 / 10);
    if (width() < wanted)
        resize(wanted, height());
}

void ShowStatistics(IDocumentWindow& document, QWidget* parent)
{
    TStatisticaForm form(document, parent);
    form.exec();
}
