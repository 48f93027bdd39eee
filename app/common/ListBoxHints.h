#pragma once
// Hints over the items of every list box of the program: an item whose text
// is wider than the list shows its whole text in a hint laid over the item
// itself; a fitting item, or the space below the last item, shows none.
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QListView;

struct TListItemHint {
    QString Text;
    QPoint ScreenPos; // one pixel up and left of the item's top-left corner
    int MaxWidth = 0; // the screen's width less the item's left edge
    QRect ItemRect;   // in viewport coordinates
};

// The hint for the point of the list's viewport, if the item there needs one.
std::optional<TListItemHint> ListItemHint(const QListView* list, const QPoint& viewportPos);

// Installs the hint handler for the whole application (once).
void InstallListBoxHints();

// How long a hint waits after another item's hint was hidden.
inline constexpr int ListHintReshowMs = 300;
