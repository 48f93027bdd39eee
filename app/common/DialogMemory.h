#pragma once
// What a dialog remembers of its last closing, for the rest of the run only:
// its bounds and the page it was on. Each kind of dialog keeps one, a static
// of its source; nothing of it goes to the settings.
#include <QRect>

class QWidget;

class TDialogMemory {
public:
    // The page to open on: the one last closed on, held to 0 .. pageCount - 1.
    int Page(int pageCount) const;
    // Back to the bounds it had when last closed, or, the first time, its
    // natural size centred on the primary screen.
    void RestoreBounds(QWidget* dialog) const;
    // Called on closing, from the dialog's done().
    void Keep(const QWidget* dialog, int page);

    const QRect& Bounds() const { return m_bounds; }

private:
    QRect m_bounds;
    int m_page = 0;
};
