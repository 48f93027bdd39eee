/*
 * Holds a dialog's last bounds and page between openings.
 */
#include "app/common/DialogMemory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

int TDialogMemory::Page(int pageCount) const
{
    // Example: a last page of 5 with 3 pages gives 2, and with no pages it gives 0.
    return std::clamp(m_page, 0, std::max(0, pageCount - 1));
}

void TDialogMemory::RestoreBounds(QWidget* dialog) const
{
    // Invalid bounds mean none have been kept yet.
    if (m_bounds.isValid()) {
        dialog->setGeometry(m_bounds);
        return;
    }
    dialog->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame geometry is used, so the title bar counts in the centring.
        QRect r = dialog->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        dialog->move(r.topLeft());
    }
}

void TDialogMemory::Keep(const QWidget* dialog, int page)
{
    m_bounds = dialog->geometry();
    m_page = page;
}
