/*
 * Shows the full text of a truncated list item in a frameless label laid over the item.
 * ListItemHint decides from the text's width whether a hint is needed and where it goes. One
 * application-wide event filter watches every list viewport: it shows the shared label on tooltip
 * events, hides it on leave, wheel, click or hide, and reshows it after a short delay when the
 * mouse moves to another item.
 */
#include "app/common/ListBoxHints.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

std::optional<TListItemHint> ListItemHint(const QListView* list, const QPoint& viewportPos)
{
    const QModelIndex index = list->indexAt(viewportPos);
    if (!index.isValid())
        return std::nullopt;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QWidget* viewport = list->viewport();
    // The text is measured in the list's font against the whole viewport width, so an item that
    // fits gets no hint.
    if (list->fontMetrics().horizontalAdvance(text) <= viewport->width())
        return std::nullopt;
    TListItemHint hint;
    hint.Text = text;
    hint.ItemRect = list->visualRect(index);
    const QPoint corner = viewport->mapToGlobal(hint.ItemRect.topLeft());
    hint.ScreenPos = corner - QPoint(1, 1);
    const QScreen* screen = viewport->screen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    // The width is at least one pixel: on a 1920-pixel screen with the corner at x 1800 the label
    // may be 120 wide; with no screen it gets 1.
    hint.MaxWidth = std::max(1, screenWidth - corner.x());
    return hint;
}

namespace {

class TListHintFilter : public QObject {
public:
    explicit TListHintFilter(QObject* parent) : QObject(parent)
    {
        m_reshow.setSingleShot(true);
        m_reshow.setInterval(ListHintReshowMs);
        connect(&m_reshow, &QTimer::timeout, this, [this] {
            if (m_list)
                Show(m_list, m_list->viewport()->mapFromGlobal(QCursor::pos()));
        });
    }

    // The label is a top-level window with no parent, so nothing else deletes it.
    ~TListHintFilter() override
    {
        // Widgets may only go while the application object still exists.
        if (QCoreApplication::instance())
            delete m_label;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* viewport = qobject_cast<QWidget*>(watched);
        auto* list = viewport ? qobject_cast<QListView*>(viewport->parentWidget()) : nullptr;
        // Only events of a list's own viewport matter; all others pass on untouched.
        if (!list || list->viewport() != viewport)
            return false;
        switch (event->type()) {
        case QEvent::ToolTip:
            Show(list, static_cast<QHelpEvent*>(event)->pos());
            // Consuming the tooltip event keeps the toolkit's own tooltip from showing as well.
            return true;
        case QEvent::MouseMove:
            // Leaving the hinted item's rectangle hides the hint and, after ListHintReshowMs,
            // shows it again for whatever item is then under the cursor.
            if (m_label && m_label->isVisible() && m_list == list
                && !m_item.contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                Hide();
                m_reshow.start();
            }
            return false;
        case QEvent::Leave:
        case QEvent::Wheel:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
            Hide();
            m_reshow.stop();
            return false;
        default:
            return false;
        }
    }

private:
    void Show(QListView* list, const QPoint& pos)
    {
        const std::optional<TListItemHint> hint = ListItemHint(list, pos);
        if (!hint) {
            Hide();
            return;
        }
        if (!m_label) {
            m_label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
            m_label->setPalette(QToolTip::palette());
            m_label->setFont(QToolTip::font());
            m_label->setWordWrap(true);
            m_label->setMargin(1);
            m_label->setFrameStyle(QFrame::Box | QFrame::Plain);
        }
        m_list = list;
        m_item = hint->ItemRect;
        m_label->setText(hint->Text);
        m_label->setMaximumWidth(hint->MaxWidth);
        m_label->adjustSize();
        m_label->move(hint->ScreenPos);
        m_label->show();
    }

    void Hide()
    {
        if (m_label)
            m_label->hide();
    }

    QPointer<QLabel> m_label;
    // These pointers go null when the label or list is destroyed, so the reshow timer never
    // reaches a deleted list.
    QPointer<QListView> m_list;
    QRect m_item;
    QTimer m_reshow;
};

} // namespace

void InstallListBoxHints()
{
    // A flag on the application object stops a second call from installing a second filter; the
    // filter is parented to the application and is destroyed with it.
    if (!qApp || qApp->property("tnvListHints").toBool())
        return;
    qApp->setProperty("tnvListHints", true);
    qApp->installEventFilter(new TListHintFilter(qApp));
}
